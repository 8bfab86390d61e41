// The learn window with the desktop program: a term clicked in the panel opens
// it docked beside the panel with that topic while the panel keeps the focus,
// a second term replaces the topic, a click outside any term hides it; and an
// event sent before a page listens reaches its first listener unless stale.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { programWindows, screenshot, trayIcon, waitFor, xdotool, windowGeometry } from '../lib/desktop.mjs';
import { closeDesktop, openDesktop } from '../lib/desktopFixture.mjs';

let display;
let home;
let driver;

before(async () => {
  ({ display, home, driver } = await openDesktop({ display: { tray: true }, windows: ['panel', 'main', 'learn'] }));
});

after(() => closeDesktop({ display, home, driver }));

const visible = async (label) => (await driver.windows()).find((w) => w.label === label)?.visible;
const waitVisible = (label, want) =>
  waitFor(async () => (await visible(label)) === want, { what: `${label} ${want ? 'shown' : 'hidden'}` });
const learnTitle = () => driver.eval('learn', `return document.querySelector('#lp-scroll .lp-topic h1')?.textContent ?? null;`);

async function xWindow(pick) {
  return waitFor(async () => (await programWindows(display, driver.pid)).find(pick), { what: 'the X window' });
}

/** Clicks with the real pointer at the centre of the first element matching `selector` in the panel. */
async function clickInPanel(panelId, selector) {
  const r = await driver.eval(
    'panel',
    `const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`,
  );
  const g = await windowGeometry(display, panelId);
  await xdotool(display, 'mousemove', Math.round(g.x + r.x), Math.round(g.y + r.y), 'click', 1);
}

test('a term clicked in the panel opens the learn window docked beside it; another replaces it; an outside click hides it', async () => {
  const icon = await trayIcon(display, driver.pid);
  const ig = await windowGeometry(display, icon.id);
  await xdotool(display, 'mousemove', ig.x + Math.floor(ig.width / 2), ig.y + Math.floor(ig.height / 2), 'click', 1);
  await waitVisible('panel', true);
  const panel = await xWindow((w) => w.name === 'KORVAN' && w.width === 400 && w.mapped);
  await waitFor(() => driver.eval('panel', `return !!document.querySelector('#hud-live [data-learn="time:hora"]');`), {
    what: 'the header chips',
  });
  assert.equal(await visible('learn'), false);

  await clickInPanel(panel.id, '#hud-live [data-learn="time:hora"]');
  await waitVisible('learn', true);
  await waitFor(async () => (await learnTitle()) === 'Hora', { what: 'the hora topic in the learn window' });
  const learn = await xWindow((w) => w.name === 'KORVAN — Learn' && w.mapped);
  const [p, l] = [await windowGeometry(display, panel.id), await windowGeometry(display, learn.id)];
  const beside = Math.abs(l.x - (p.x + p.width)) <= 16 || Math.abs(l.x + l.width - p.x) <= 16;
  assert.ok(beside, `learn ${JSON.stringify(l)} beside panel ${JSON.stringify(p)}`);
  assert.ok(l.y < p.y + p.height && p.y < l.y + l.height, 'the two overlap vertically');
  assert.equal(await visible('panel'), true, 'the panel stays');
  await waitFor(async () => (await xdotool(display, 'getactivewindow')) === panel.id, { what: 'the focus back on the panel' });
  // a just-shown web view paints a moment later: wait for two frames of each page
  for (const label of ['learn', 'panel']) await driver.painted(label);
  await screenshot(display, 'desktop-learn-docked');

  await clickInPanel(panel.id, '#hud-live [data-learn="time:choghadiya"]');
  await waitFor(async () => (await learnTitle()) === 'Choghadiya', { what: 'the choghadiya topic' });
  assert.equal(await visible('learn'), true);

  await clickInPanel(panel.id, '#st-place');
  await waitVisible('learn', false);
  assert.equal(await visible('panel'), true);
});

test('an event sent before a page listens reaches its first listener, the latest one only and not once stale', async () => {
  await driver.eval(
    'main',
    `await window.__KORVAN__.emit('korvan:test-held', { n: 1 }, 'learn'); await window.__KORVAN__.emit('korvan:test-held', { n: 2 }, 'learn'); return null;`,
  );
  const got = await driver.eval(
    'learn',
    `const seen = [];
     window.__KORVAN__.listen('korvan:test-held', (e) => seen.push(e.payload));
     for (const end = Date.now() + 10000; seen.length === 0 && Date.now() < end; ) await new Promise((ok) => setTimeout(ok, 10));
     window.__KORVAN__.listen('korvan:test-held', (e) => seen.push(['late', e.payload]));
     // a held event reaches a listener in a microtask of its listen(): one task later it would be here
     await new Promise((ok) => setTimeout(ok));
     return seen;`,
  );
  assert.deepEqual(got, [{ n: 2 }]);
  // held longer than 10 s, it is stale and dropped
  await driver.eval('main', `await window.__KORVAN__.emit('korvan:test-stale', { n: 3 }, 'learn'); return null;`);
  const stale = await driver.eval(
    'learn',
    `const real = performance.now.bind(performance);
     performance.now = () => real() + 10500;
     const seen = [];
     try {
       window.__KORVAN__.listen('korvan:test-stale', (e) => seen.push(e.payload));
       await new Promise((ok) => setTimeout(ok));
     } finally {
       delete performance.now;
     }
     return seen;`,
  );
  assert.deepEqual(stale, []);
});
