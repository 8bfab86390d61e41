/** The offline web app's page side: the service worker and installing. */
export * from './worker';
export * from './install';
