/** The running version, fixed at build time from package.json. */
declare const __KORVAN_VERSION__: string;

export const VERSION: string = __KORVAN_VERSION__;
