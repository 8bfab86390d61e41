// Shared harness for the browser end-to-end tests: a server for the built
// page, Debian's Chromium through playwright-core, and pages that collect
// console errors and security policy violations.
import { existsSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveDist } from '../../scripts/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const dist = join(root, 'dist');
const outDir = join(root, 'e2e', 'out');
/** A name of this machine that is no secure origin: pages served there get no Web Locks (see launchBrowser). */
export const PLAIN_HOST = 'korvan.test';
const LOCAL_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]', PLAIN_HOST]);

/** Serves dist/ (or another folder) on 127.0.0.1 at a free port; resolves to {url, close()}. */
export async function startServer(folder = dist) {
  if (folder === dist && !existsSync(join(dist, 'index.html'))) {
    throw new Error('e2e: dist/index.html is missing; build the page first (make web)');
  }
  const { server, url } = await serveDist({ root: folder, port: 0 });
  return {
    url,
    close: () =>
      new Promise((ok) => {
        server.closeAllConnections?.();
        server.close(() => ok());
      }),
  };
}

/**
 * Headless Chromium from Debian's package. plainHost: PLAIN_HOST resolves to
 * 127.0.0.1, so a page of the test server is reached as a plain-http page of
 * another host (plainUrl).
 */
export function launchBrowser({ plainHost = false } = {}) {
  const args = ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update'];
  if (plainHost) args.push(`--host-resolver-rules=MAP ${PLAIN_HOST} 127.0.0.1`);
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
}

/** The address `url` of 127.0.0.1 as reached through PLAIN_HOST. */
export const plainUrl = (url) => url.replace('127.0.0.1', PLAIN_HOST);

/**
 * A browser context that reaches only this machine.
 * storage: localStorage key -> string, written before any page script of the
 * first page runs (once: a reload or a second page sees what the page stored).
 * clockAt: Date or ms; installs the fake clock at that instant.
 * coarse: emulates a touch screen (pointer: coarse).
 * reducedMotion: true, 'reduce' or 'no-preference'.
 */
export async function newContext(
  browser,
  { viewport = { width: 1080, height: 780 }, timezoneId, locale = 'en-GB', storage = {}, clockAt, coarse = false, reducedMotion } = {},
) {
  const options = { viewport, locale, hasTouch: coarse, isMobile: false };
  if (timezoneId) options.timezoneId = timezoneId;
  if (reducedMotion !== undefined) {
    options.reducedMotion = reducedMotion === true ? 'reduce' : reducedMotion === false ? 'no-preference' : reducedMotion;
  }
  const context = await browser.newContext(options);
  // Ceilings for a loaded machine, where the dev server compiles a page's modules
  // on their first visit and several browsers run at once; reached only on a fault.
  context.setDefaultNavigationTimeout(120_000);
  context.setDefaultTimeout(60_000);
  await context.route('**/*', (route) => {
    let host = '';
    try {
      host = new URL(route.request().url()).hostname;
    } catch {
      // an unparsable address is not ours either
    }
    if (LOCAL_HOSTS.has(host)) return route.continue();
    context.__korvanBlocked.push(route.request().url());
    return route.abort('blockedbyclient');
  });
  // Requests to other hosts that the harness itself refused (the daily version
  // check, for one); Chromium reports each as a console error, which is not the page's.
  context.__korvanBlocked = [];
  const entries = Object.entries(storage);
  if (entries.length) {
    const seed = await context.addInitScript((pairs) => {
      try {
        for (const [k, v] of pairs) localStorage.setItem(k, v);
      } catch {
        // about:blank and opaque origins have no storage
      }
    }, entries);
    context.__korvanSeed = seed;
  }
  if (clockAt !== undefined) {
    await context.clock.install({ time: clockAt instanceof Date ? clockAt.getTime() : clockAt });
  }
  return context;
}

/** Opens url in a new page of context; resolves to {page, errors, cspViolations} after load. */
export async function newPage(context, url) {
  const page = await context.newPage();
  const errors = [];
  const cspViolations = [];
  page.on('console', (msg) => {
    if (msg.type() !== 'error') return;
    const blockedHere = (context.__korvanBlocked ?? []).includes(msg.location()?.url);
    if (!(blockedHere && /ERR_BLOCKED_BY_CLIENT/.test(msg.text()))) errors.push(msg.text());
  });
  page.on('pageerror', (err) => errors.push(String(err?.message ?? err)));
  await page.exposeFunction('__korvanCspViolation', (v) => cspViolations.push(v));
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      window.__korvanCspViolation({
        directive: e.effectiveDirective || e.violatedDirective,
        blockedURI: e.blockedURI,
        sourceFile: e.sourceFile,
        line: e.lineNumber,
        sample: e.sample,
      });
    });
  });
  await page.goto(url, { waitUntil: 'load' });
  if (context.__korvanSeed) {
    await context.__korvanSeed.dispose();
    context.__korvanSeed = undefined;
  }
  return { page, errors, cspViolations };
}

/** newContext + newPage in one step. */
export async function openPage(browser, url, opts = {}) {
  const context = await newContext(browser, opts);
  const { page, errors, cspViolations } = await newPage(context, url);
  return { context, page, errors, cspViolations };
}

/** Writes e2e/out/<name>.png of the viewport and returns its path. */
export async function screenshot(page, name) {
  await mkdir(outDir, { recursive: true });
  const path = join(outDir, `${name}.png`);
  await page.screenshot({ path });
  return path;
}

/**
 * Serves the source tree through Vite's dev server on 127.0.0.1 at a free port,
 * so a test page can import a module by its path (import('/src/...')) and drive
 * functions that no control reaches yet. Resolves to {url, close()}.
 */
export async function startDevServer() {
  const { createServer } = await import('vite');
  const server = await createServer({
    root,
    logLevel: 'error',
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, watch: null },
  });
  await server.listen();
  const { port } = server.httpServer.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => server.close() };
}

/**
 * Opens `name`.html of the dev server in context: the page's own markup and
 * stylesheet without the page script, so that only the code under test draws
 * into it. Resolves as newPage.
 */
export async function openWithoutScript(context, devUrl, name) {
  const url = `${devUrl}${name}.html`;
  await context.route(url, async (route) => {
    const res = await route.fetch({ url: devUrl });
    const body = (await res.text()).replace(/<script type="module" src="\/src\/main.ts"><\/script>/, '');
    await route.fulfill({ body, contentType: 'text/html' });
  });
  return newPage(context, url);
}

/**
 * The text stored under `key` once the record is folded: every window's log
 * of it folded by the writer and trimmed (a log's key goes when it is empty).
 * After ten seconds the text is answered as it is, so a test of a fold that
 * cannot happen (a full disk) fails on what it finds, not on a timeout.
 */
export async function storedText(page, key) {
  // Polled from here, not by the page's timers: a test may hold the page's clock.
  const read = () =>
    page.evaluate((k) => {
      // A window's log, or an earlier version's list (a copy kept aside, `<log>.corrupt`, is none).
      const logged = Object.keys(localStorage).some((name) =>
        [`${k}.log.`, `${k}.waiting.`].some((prefix) => name.startsWith(prefix) && !name.slice(prefix.length).includes('.')),
      );
      return { logged, text: localStorage.getItem(k) };
    }, key);
  let seen = await read();
  for (const until = Date.now() + 10_000; seen.logged && Date.now() < until; seen = await read())
    await new Promise((done) => setTimeout(done, 20));
  return seen.text;
}

/**
 * Crashes the renderer of page, as a killed browser or a power cut would end
 * it, without its pagehide; resolves once the page has crashed. (The answer
 * to the command never comes: the page is gone before it.)
 */
export async function crashPage(context, page) {
  const cdp = await context.newCDPSession(page);
  const crashed = new Promise((done) => page.once('crash', done));
  cdp.send('Page.crash').catch(() => {});
  await crashed;
}

/** Sets a read-only (date-picker) or any input's value and fires "change". */
export const setValue = (page, selector, value) =>
  page.evaluate(
    ([sel, v]) => {
      const el = document.querySelector(sel);
      el.value = v;
      el.dispatchEvent(new Event('change', { bubbles: true }));
    },
    [selector, value],
  );

/**
 * Runs `act` (a click, a key press) and resolves once its event of `type` has
 * gone through the page's handlers: a listener on the window, where the event's
 * path ends, has seen it (with the promise work those handlers started at once).
 * The positive sign a test waits for before it asserts that the act changed nothing.
 */
export async function handled(page, type, act) {
  await page.evaluate((t) => {
    window.__e2eHandled = new Promise((ok) => addEventListener(t, () => ok(), { once: true }));
  }, type);
  await act();
  await page.evaluate(() => window.__e2eHandled);
}

/**
 * Waits until the page's CSS transitions and finite animations have ended (a
 * drawer slid in, a colour faded), as a screenshot or a measured box needs.
 * They run on the page's real clock, not on a fake one a test installed.
 */
export const animationsDone = (page) =>
  page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity),
  );
