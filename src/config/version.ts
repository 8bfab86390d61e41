/**
 * The running version text, fixed at build time from package.json (the one
 * place the version is written; the native build reads it there too).
 */
declare const __KORVAN_VERSION__: string;

export const APP_VERSION: string = __KORVAN_VERSION__;
