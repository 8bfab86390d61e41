/**
 * The network origins the page may reach, fixed at build time from
 * config/hosts.json (the same record feeds both security policies).
 */
declare const __KORVAN_HOSTS__: {
  web: string;
  api: string;
  raw: string;
  gist: string;
  geocoder: string;
};

export const HOSTS = Object.freeze({ ...__KORVAN_HOSTS__ });
