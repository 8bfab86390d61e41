// The offline web app and the version badge on builds made for this test:
// the maker's web host is a manifest server on 127.0.0.1, named through the
// build's host record. Two builds of the same sources under two versions
// stand for a release and the next one; they live in a temporary folder, so
// dist/ is left alone.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { cp, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, newContext, newPage, screenshot } from '../lib/browser.mjs';
import { serveDist } from '../../scripts/serve.mjs';
import { waitFor } from '../lib/wait.mjs';
import { ON_DEMAND } from '../../tools/web/service-worker.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const OLD = '1.6.0';
const NEW = '1.7.0';

let tmp;
let remote;
let site;
/** The paths the site server was asked for, in order. */
const sitePaths = [];
let browser;

/** The maker's web host: the version manifest (answer and delay set by each test) and one plain text file. */
function startRemote() {
  const state = { answer: { version: OLD }, delayMs: 0, asked: 0 };
  const server = createServer((req, res) => {
    const headers = { 'access-control-allow-origin': '*', 'cache-control': 'no-store' };
    if (req.url === '/downloads/version.json') {
      state.asked++;
      const body = JSON.stringify(state.answer);
      const timer = setTimeout(() => res.writeHead(200, { ...headers, 'content-type': 'application/json' }).end(body), state.delayMs);
      res.on('close', () => clearTimeout(timer));
    } else if (req.url === '/echo') {
      res.writeHead(200, { ...headers, 'content-type': 'text/plain' }).end('from the network');
    } else {
      res.writeHead(404, headers).end();
    }
  });
  return new Promise((ok) =>
    server.listen(0, '127.0.0.1', () => ok({ state, origin: `http://127.0.0.1:${server.address().port}`, server })),
  );
}

/** Builds the page into `outDir` with the given host record and version. */
function build(outDir, hostsFile, version) {
  return new Promise((ok, fail) => {
    const env = { ...process.env, KORVAN_HOSTS: hostsFile, KORVAN_VERSION: version };
    const p = spawn(
      process.execPath,
      [join(root, 'node_modules/vite/bin/vite.js'), 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'error'],
      {
        cwd: root,
        env,
        stdio: ['ignore', 'inherit', 'inherit'],
      },
    );
    p.on('exit', (code) => (code === 0 ? ok() : fail(new Error(`build of ${version} failed (${code})`))));
  });
}

/** Puts one build's files where the site server reads them. */
async function publish(build) {
  await rm(join(tmp, 'site'), { recursive: true, force: true });
  await cp(join(tmp, build), join(tmp, 'site'), { recursive: true });
}

before(async () => {
  tmp = await mkdtemp(join(tmpdir(), 'korvan-pwa-'));
  remote = await startRemote();
  const hosts = JSON.parse(await readFile(join(root, 'config/hosts.json'), 'utf8'));
  const hostsFile = join(tmp, 'hosts.json');
  await writeFile(hostsFile, JSON.stringify({ ...hosts, web: remote.origin }));
  // one build at a time: the build tool allows one build of a project at once
  const built = build(join(tmp, OLD), hostsFile, OLD).then(() => build(join(tmp, NEW), hostsFile, NEW));
  [, browser] = await Promise.all([built, launchBrowser()]);
  await publish(OLD);
  site = await serveDist({ root: join(tmp, 'site'), port: 0 });
  site.server.on('request', (req) => sitePaths.push(req.url));
});
after(async () => {
  await browser?.close();
  for (const s of [site?.server, remote?.server]) {
    s?.closeAllConnections();
    await new Promise((ok) => (s ? s.close(ok) : ok()));
  }
  if (tmp) await rm(tmp, { recursive: true, force: true });
});

const badge = (page) =>
  page.evaluate(() => {
    const a = document.getElementById('hud-update');
    return { hidden: a.hidden, text: a.textContent, href: a.getAttribute('href') };
  });

describe('the version badge against the manifest server', () => {
  async function visit(answer, delayMs = 0) {
    Object.assign(remote.state, { answer, delayMs, asked: 0 });
    const context = await newContext(browser);
    const opened = await newPage(context, site.url);
    return { context, ...opened };
  }

  it('shows a newer version linked to its page, and a reload within the day asks nothing', async () => {
    const { context, page, errors, cspViolations } = await visit({ version: '9.9.9', url: 'https://korvan.example/get' });
    await page.waitForFunction(() => !document.getElementById('hud-update').hidden);
    assert.deepEqual(await badge(page), { hidden: false, text: '↑ 9.9.9', href: 'https://korvan.example/get' });
    assert.equal(remote.state.asked, 1);
    await screenshot(page, 'pwa-version-badge');
    // the page decides at its start; every request it made then has been answered once the network is quiet
    await page.reload({ waitUntil: 'networkidle' });
    assert.equal(remote.state.asked, 1, 'checked once a day');
    assert.equal((await badge(page)).hidden, true, 'the badge lasts until the page is loaded again');
    assert.deepEqual([errors, cspViolations], [[], []]);
    await context.close();
  });

  it('an address on the plain web gives the badge without a link', async () => {
    const { context, page } = await visit({ version: '9.9.9', url: 'http://korvan.example/get' });
    await page.waitForFunction(() => !document.getElementById('hud-update').hidden);
    assert.deepEqual(await badge(page), { hidden: false, text: '↑ 9.9.9', href: null });
    await context.close();
  });

  it('a server answering after 7 seconds gives no badge and no error', async () => {
    const { context, page, errors, cspViolations } = await visit({ version: '9.9.9' }, 7_000);
    // the check has ended (given up): its time is stored after it, whatever its outcome
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('korvan.settings.v1') ?? '{}').updateLastCheck > 0, null, {
      timeout: 60_000,
    });
    assert.equal(remote.state.asked, 1);
    assert.equal((await badge(page)).hidden, true);
    assert.deepEqual([errors, cspViolations], [[], []]);
    await context.close();
  });
});

describe('offline and the update hand-over', () => {
  it('installs on the first visit, works with the network cut, and moves to the next build with one reload', async () => {
    remote.state.answer = { version: OLD };
    const context = await newContext(browser);
    // Requests of the page's own that have not been answered yet: one sent before the
    // network is cut can reach a loaded machine's server after it.
    const open = new Set();
    context.on('request', (r) => open.add(r));
    for (const ended of ['requestfinished', 'requestfailed']) context.on(ended, (r) => open.delete(r));
    const { page, errors, cspViolations } = await newPage(context, site.url);
    let loads = 0;
    page.on('load', () => loads++);

    // First visit: the worker installs and takes the page, with no badge.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    // activated: the page has heard every state change of its first worker, and the claim
    await page.waitForFunction(() => navigator.serviceWorker.controller.state === 'activated');
    assert.equal((await badge(page)).hidden, true, 'a first install is no update');
    assert.equal(loads, 0, 'taking control does not reload');
    const built = (await readdir(join(tmp, OLD), { recursive: true, withFileTypes: true }))
      .filter((e) => e.isFile() && e.name !== 'sw.js')
      .map((e) => join(e.parentPath ?? e.path, e.name).slice(join(tmp, OLD).length + 1));
    const oldFiles = built.filter((f) => !ON_DEMAND.test(f));
    const zoneChunk = built.find((f) => ON_DEMAND.test(f));
    assert.ok(zoneChunk, 'the zone chunks are built');
    const cached = await page.evaluate(async () => {
      const names = await caches.keys();
      return { names, keys: (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) };
    });
    assert.deepEqual(cached.names, [`korvan-v${OLD}`]);
    assert.equal(cached.keys.length, oldFiles.length + 1, 'every built file but the worker and the zone chunks, and "./"');
    assert.ok(cached.keys.some((k) => k.endsWith('/index.bin')) && !cached.keys.includes(`/${zoneChunk}`), 'the zone index only');
    console.log(`precache: ${cached.keys.length} files`);

    // Another origin is never answered from the cache, even with an entry stored for it.
    const echo = `${remote.origin}/echo`;
    const ask = (url) =>
      page.evaluate(
        (u) =>
          fetch(u).then(
            (r) => r.text(),
            () => 'failed',
          ),
        url,
      );
    await page.evaluate(async ([name, u]) => (await caches.open(name)).put(u, new Response('from the cache')), [`korvan-v${OLD}`, echo]);
    assert.equal(await ask(echo), 'from the network');

    // Offline: the page, a tab from the query, a note filed and there after a reload.
    await page.evaluate(() => document.fonts.ready);
    await waitFor(() => open.size === 0, { what: "the page's requests answered" });
    await context.setOffline(true);
    const before = sitePaths.length;
    await page.goto(`${site.url}?tab=journal`, { waitUntil: 'load' });
    assert.equal(await page.getAttribute('.tab[data-tab="journal"]', 'class'), 'tab is-active');
    assert.ok(await page.locator('#pane-journal.is-active').isVisible());
    const box = page.locator('#pane-journal .jr.is-now textarea.jr-input');
    await box.fill('written offline');
    await box.press('Enter');
    await page.reload({ waitUntil: 'load' });
    assert.deepEqual(await page.locator('#pane-journal .jr-entry .jr-text').allTextContents(), ['written offline']);
    // a deep link is the same page, drawn with its files from the cache
    await page.goto(`${site.url}journal/2026-01-01`, { waitUntil: 'load' });
    assert.ok(await page.locator('#pane-journal.is-active .jr').first().isVisible());
    await page.goto(`${site.url}?tab=journal`, { waitUntil: 'load' });
    const seen = errors.length;
    // the browser's own report of that refused request may come a moment after the answer
    const reported = page.waitForEvent('console', { predicate: (m) => m.type() === 'error', timeout: 60_000 });
    assert.equal(await ask(echo), 'failed');
    await reported;
    assert.match(errors.splice(seen).join('\n'), /^Failed to load resource: net::ERR_INTERNET_DISCONNECTED$/);
    // A zone chunk never fetched is not at hand offline; fetched once online, it stays.
    const refused = page.waitForEvent('console', { predicate: (m) => m.type() === 'error', timeout: 60_000 });
    assert.equal(await ask(`${site.url}${zoneChunk}`), 'failed');
    await refused;
    assert.match(errors.splice(seen).join('\n'), /^Failed to load resource: net::ERR_FAILED$/, 'the worker found no copy');
    // The browser's own check for a newer worker after a navigation is not held by the
    // emulated offline state and may reach the server; what the page asks for never does.
    assert.deepEqual(
      sitePaths.slice(before).filter((p) => p !== '/sw.js'),
      [],
      'nothing reached the server while offline',
    );
    await context.setOffline(false);
    assert.notEqual(await ask(`${site.url}${zoneChunk}`), 'failed');
    await context.setOffline(true);
    assert.notEqual(await ask(`${site.url}${zoneChunk}`), 'failed', 'kept by the worker');
    await context.setOffline(false);

    // The next build: offered through the badge; one click, one reload, one cache.
    await publish(NEW);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('hud-update').textContent === '↑ update', null, { timeout: 60_000 });
    assert.deepEqual(await badge(page), { hidden: false, text: '↑ update', href: null });
    assert.equal(await page.getAttribute('#hud-update', 'title'), 'A new version has been downloaded. Click to reload into it.');
    await screenshot(page, 'pwa-update-badge');
    loads = 0;
    await Promise.all([page.waitForEvent('load'), page.click('#hud-update')]);
    // the reloaded page under the new worker, activated, with its requests answered: a second reload would have begun
    await page.waitForFunction(() => navigator.serviceWorker.controller?.state === 'activated');
    await page.waitForLoadState('networkidle');
    assert.equal(loads, 1, 'reloaded exactly once');
    assert.equal(page.url(), `${site.url}?tab=journal`, 'stays on the page');
    const newEntry = (await readFile(join(tmp, NEW, 'index.html'), 'utf8')).match(/src="\/(assets\/index-[^"]+\.js)"/)[1];
    assert.equal(await page.evaluate(() => new URL(document.querySelector('script[type=module]').src).pathname.slice(1)), newEntry);
    assert.deepEqual(await page.evaluate(() => caches.keys()), [`korvan-v${NEW}`]);
    assert.deepEqual(await page.locator('#pane-journal .jr-entry .jr-text').allTextContents(), ['written offline']);
    // Reports of requests refused while the network was cut may arrive late; any other error counts.
    const offline = /^Failed to load resource: net::ERR_INTERNET_DISCONNECTED$/;
    assert.deepEqual([errors.filter((e) => !offline.test(e)), cspViolations], [[], []]);
    await context.close();
  });
});

describe('the install offer', () => {
  /** Dispatches a browser install offer whose prompt is answered `outcome`; answers whether the page suppressed the browser's own prompt. */
  const offer = (page, outcome) =>
    page.evaluate((o) => {
      const e = new Event('beforeinstallprompt', { cancelable: true });
      window.prompted = 0;
      e.prompt = async () => void window.prompted++;
      e.userChoice = Promise.resolve({ outcome: o });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    }, outcome);

  it('shows the install button while an offer is held; a click shows the offer once', async () => {
    const context = await newContext(browser);
    const { page, errors } = await newPage(context, site.url);
    assert.equal(await page.isHidden('#btn-install'), true);
    assert.equal(await offer(page, 'accepted'), true);
    assert.equal(await page.isVisible('#btn-install'), true);
    await page.click('#btn-install');
    await page.waitForSelector('#btn-install', { state: 'hidden' });
    assert.equal(await page.evaluate(() => window.prompted), 1);
    await offer(page, 'dismissed');
    await page.evaluate(() => window.dispatchEvent(new Event('appinstalled')));
    assert.equal(await page.isHidden('#btn-install'), true);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('inside the desktop program: no worker and no offer captured', async () => {
    const context = await newContext(browser);
    // the desktop program's bridge object, present before any page script runs
    await context.addInitScript(() => {
      window.__KORVAN__ = {
        label: 'main',
        invoke: () => new Promise(() => {}),
        window: () => new Promise(() => {}),
        onWindow: () => () => true,
        listen: () => () => true,
        emit: async () => null,
      };
    });
    const { page } = await newPage(context, site.url);
    // started: a registration would have fetched the worker's script by the time the network is quiet
    await page.waitForLoadState('networkidle');
    assert.deepEqual(await page.evaluate(() => navigator.serviceWorker.getRegistrations().then((r) => r.length)), 0);
    assert.equal(await offer(page, 'accepted'), false);
    assert.equal(await page.isHidden('#btn-install'), true);
    await context.close();
  });
});
