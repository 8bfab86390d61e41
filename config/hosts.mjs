// The network hosts of the whole system, resolved once at build time.
// The page's security policy, the desktop program's policy and the version
// check all read this one record, so their host lists cannot disagree.
// KORVAN_HOSTS may name another JSON file of the same shape (tests point the
// hosts at servers on 127.0.0.1 that way).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dirname, resolve } from 'node:path';

const here = dirname(fileURLToPath(import.meta.url));
const KEYS = ['web', 'api', 'raw', 'gist', 'geocoder'];

/** Loads and checks the host record: five origins, each scheme://host[:port]. */
export function loadHosts(file = process.env.KORVAN_HOSTS || resolve(here, 'hosts.json')) {
  const raw = JSON.parse(readFileSync(file, 'utf8'));
  const out = {};
  for (const key of KEYS) {
    const url = new URL(String(raw[key] ?? ''));
    if (url.origin === 'null' || url.pathname !== '/' || url.search || url.hash) {
      throw new Error(`hosts: "${key}" must be a bare origin, got ${raw[key]}`);
    }
    out[key] = url.origin;
  }
  return out;
}

/** The connect-src origins in the order both policies list them. */
export function connectOrigins(hosts) {
  return [hosts.web, hosts.api, hosts.raw, hosts.gist, hosts.geocoder];
}

/** The page's own content security policy. */
export function pagePolicy(hosts) {
  return (
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; font-src 'self'; " +
    "media-src 'self' blob:; worker-src 'self'; manifest-src 'self'; connect-src 'self' " +
    connectOrigins(hosts).join(' ')
  );
}

// `node config/hosts.mjs` prints the resolved record for the native build.
if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.stdout.write(JSON.stringify(loadHosts(), null, 2) + '\n');
}
