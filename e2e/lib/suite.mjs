// One browser for a whole test file, with the servers the file asks for:
// started before its first test and closed after its last.
import { after, before } from 'node:test';
import { launchBrowser, openPage, startDevServer, startServer } from './browser.mjs';
import { settingsSeed } from './fixtures.mjs';

/**
 * Registers the file's before and after hooks. server: the built page (on by
 * default), or the folder to serve instead; dev: the dev server of the sources. setUp runs first and tearDown
 * last (for a file's own servers); ready(web) once the browser runs. They are
 * steps of the one hook, as the runner does not wait for one file-level before
 * hook to end before it starts the next. plainHost: see launchBrowser. The answer's fields are read in the
 * tests, once the before hook has filled them.
 */
export function useBrowser({ server = true, dev = false, plainHost = false, setUp, ready, tearDown } = {}) {
  let built;
  let sources;
  let browser;
  const web = {
    get browser() {
      return browser;
    },
    get server() {
      return built;
    },
    get dev() {
      return sources;
    },
  };
  before(async () => {
    await setUp?.();
    [built, sources, browser] = await Promise.all([
      server ? startServer(server === true ? undefined : server) : undefined,
      dev ? startDevServer() : undefined,
      launchBrowser({ plainHost }),
    ]);
    await ready?.(web);
  });
  after(async () => {
    await browser?.close();
    await Promise.all([built?.close(), sources?.close()]);
    await tearDown?.();
  });
  return web;
}

/**
 * openPage with a stored settings record that opens `tab`, beside any other
 * stored keys. zone: a time zone name, or null for the machine's.
 */
export function openTab(browser, url, { tab, settings = {}, storage = {}, zone = 'Asia/Kolkata', ...opts } = {}) {
  return openPage(browser, url, {
    ...(zone ? { timezoneId: zone } : {}),
    ...opts,
    storage: { ...settingsSeed(tab === undefined ? settings : { tab, ...settings }), ...storage },
  });
}
