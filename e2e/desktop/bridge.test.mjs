// The command bridge, the asset protocol and the origin rules, driven through
// the test driver (the program's start-up plus a control channel).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { screenshot, waitFor } from '../lib/desktop.mjs';
import { closeDesktop, openDesktop } from '../lib/desktopFixture.mjs';

let display;
let home;
let driver;
let server;
let port;
const hits = [];

before(async () => {
  server = http.createServer((req, res) => {
    hits.push(req.url);
    res.setHeader('content-type', 'text/html');
    res.end('<!doctype html><title>elsewhere</title>');
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  port = server.address().port;
  ({ display, home, driver } = await openDesktop());
});

after(async () => {
  await closeDesktop({ display, home, driver });
  server?.close();
});

test('an unknown command gets the not-found answer; a mistyped argument is refused', async () => {
  const answer = await driver.eval(
    'main',
    `const out = [];
     for (const [cmd, args] of [['no_such_command', {}], ['set_widget_mode', { on: 'yes' }]]) {
       try { out.push(['resolved', await window.__KORVAN__.invoke(cmd, args)]); } catch (e) { out.push(['rejected', String(e)]); }
     }
     return out;`,
  );
  assert.deepEqual(answer[0], ['rejected', 'command no_such_command not found']);
  assert.equal(answer[1][0], 'rejected');
});

test('a deep link serves the page, with the policy header, and the page draws there', async () => {
  const [status, policy, body] = await driver.eval(
    'main',
    `const r = await fetch('/journal/2026-01-01'); return [r.status, r.headers.get('content-security-policy'), await r.text()];`,
  );
  assert.equal(status, 200);
  assert.match(
    policy,
    /^default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: korvan: korvan:\/\/localhost; font-src 'self'; connect-src 'self' /,
  );
  assert.match(body, /<title>KORVAN<\/title>/);
  await driver.navigate('learn', '/some/deep/link?tab=kaala');
  assert.deepEqual(await driver.eval('learn', 'return [location.pathname, document.title, window.__KORVAN__.label]'), [
    '/some/deep/link',
    'KORVAN',
    'learn',
  ]);
  // and the page draws there: its script and stylesheet are found from any path
  await waitFor(
    () =>
      driver.eval(
        'learn',
        `return document.getElementById('hud-live')?.children.length > 0 && getComputedStyle(document.body).fontFamily.includes('Inter')`,
      ),
    { what: 'the page drawn at a deep link' },
  );
  await driver.navigate('learn', '/a/b');
  await waitFor(
    () => driver.eval('learn', `return location.pathname === '/a/b' && document.querySelector('.pane.is-active')?.children.length > 0`),
    {
      what: 'the page drawn at /a/b',
    },
  );
});

test('the zone boundaries are fetched from the embedded files', async () => {
  const dist = join(import.meta.dirname, '..', '..', 'dist');
  const [key] = readdirSync(join(dist, 'zones'));
  const chunk = readdirSync(join(dist, 'zones', key)).find((f) => f !== 'index.bin');
  for (const file of [`zones/${key}/index.bin`, `zones/${key}/${chunk}`]) {
    const [status, head, size] = await driver.eval(
      'main',
      `const r = await fetch('/${file}'); const b = new Uint8Array(await r.arrayBuffer());
       return [r.status, String.fromCharCode(...b.subarray(0, 4)), b.length];`,
    );
    const bytes = readFileSync(join(dist, file));
    assert.deepEqual([status, head, size], [200, bytes.subarray(0, 4).toString('latin1'), bytes.length], file);
  }
});

test('pages may list, show, hide and focus windows but not resize them', async () => {
  const out = await driver.eval(
    'profiles',
    `const b = window.__KORVAN__;
     const list = await b.window('list');
     await b.window('show', 'learn');
     const shown = await b.window('is_visible', 'learn');
     await b.window('set_focus', 'learn');
     await b.window('hide', 'learn');
     const hidden = await b.window('is_visible', 'learn');
     let resize;
     try { await b.window('set_size', 'learn', { width: 10, height: 10 }); resize = 'resized'; } catch (e) { resize = String(e); }
     return { list, shown, hidden, resize };`,
  );
  assert.deepEqual(out, {
    list: ['panel', 'main', 'learn', 'profiles'],
    shown: true,
    hidden: false,
    resize: 'the window operation set_size is not allowed for the window profiles',
  });
});

test('events reach the window they are sent to', async () => {
  await driver.eval('learn', `window.got = []; window.__KORVAN__.listen('learn:topic', (e) => window.got.push(e.payload)); return null;`);
  await driver.eval(
    'profiles',
    `window.got = []; window.__KORVAN__.listen('learn:topic', (e) => window.got.push(e.payload)); return null;`,
  );
  await driver.eval('main', `await window.__KORVAN__.emit('learn:topic', { key: 'graha:sun' }, 'learn'); return null;`);
  await waitFor(async () => (await driver.eval('learn', 'return window.got.length')) === 1, { what: 'the event' });
  assert.deepEqual(await driver.eval('learn', 'return window.got'), [{ key: 'graha:sun' }]);
  assert.deepEqual(await driver.eval('profiles', 'return window.got'), []);
});

test('other origins are refused: navigation, new windows and frames; the raw handler answers no frame', async () => {
  await driver.eval('panel', `location.href = 'http://127.0.0.1:${port}/top'; return null;`);
  const opened = await driver.eval('panel', `return String(window.open('http://127.0.0.1:${port}/popup'));`);
  // A frame of our own origin, asked for after the refused ones, is decided
  // after them: once it has loaded, every earlier decision has been made.
  await driver.eval(
    'panel',
    `window.__e2eSettled = false;
     const f = document.createElement('iframe');
     f.src = 'http://127.0.0.1:${port}/frame';
     const own = document.createElement('iframe');
     own.onload = () => (window.__e2eSettled = true);
     own.src = '/e2e/probe.html';
     document.body.append(f, own);
     return null;`,
  );
  await waitFor(() => driver.eval('panel', 'return window.__e2eSettled'), { what: 'a frame of our own origin after the refused ones' });
  assert.equal(await driver.eval('panel', 'return location.href'), 'korvan://localhost/index.html');
  assert.equal(opened, 'null');
  assert.deepEqual(hits, [], 'nothing reached the other origin');

  // Foreign documents never load, so the last way in is the raw message
  // handler, which every frame can see: only the window's own top document,
  // through the injected bridge, is answered.
  await driver.navigate('main', '/e2e/probe.html');
  await driver.eval(
    'main',
    `window.probe = null;
     addEventListener('message', (e) => { if (e.data && e.data.probe) window.probe = e.data.probe; });
     const f = document.createElement('iframe');
     f.src = '/e2e/foreign.html';
     document.body.append(f);
     return null;`,
  );
  const probe = await waitFor(() => driver.eval('main', 'return window.probe'), { what: 'the framed page' });
  assert.equal(probe.bridge, 'undefined', 'no bridge object outside the top document');
  assert.equal(probe.raw, 'refused: the bridge answers only pages of this application');
});

test('a shown window draws the page', async () => {
  await driver.navigate('main', '/index.html');
  await driver.eval('main', `await window.__KORVAN__.window('show'); await window.__KORVAN__.window('set_focus'); return null;`);
  await driver.painted('main');
  const file = await screenshot(display, 'desktop-main-window');
  assert.ok(file.endsWith('.png'));
});
