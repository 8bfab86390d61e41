// The tray icon and its menu, the panel beside the icon, widget mode,
// save_text into a new file of the download folder, and Quit — under a window manager with a
// notification area.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, readFile, readlink, symlink, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { startDriver, programWindows, screenshot, waitFor, within, xdotool, windowGeometry, netWmState } from '../lib/desktop.mjs';
import { closeDesktop, openDesktop } from '../lib/desktopFixture.mjs';

const SCREEN = { width: 1920, height: 1080 };
const ICON_NAME = 'KORVAN — Vedic sky & time';
const SETTINGS_KEY = 'korvan.settings.v1';

let display;
let home;
let driver;

before(async () => {
  ({ display, home, driver } = await openDesktop({ display: { tray: true, ...SCREEN }, windows: ['panel', 'main'] }));
});

// The last test quits from the tray: the teardown quits only a driver that still runs.
after(() => closeDesktop({ display, home, driver }));

/** X windows of the running driver: the tray icon, the panel and the main window. */
async function xWindows(pid = driver.pid) {
  const all = await programWindows(display, pid);
  return {
    icon: all.find((w) => w.name === ICON_NAME && w.mapped),
    panel: all.find((w) => w.name === 'KORVAN' && w.width === 400),
    main: all.find((w) => w.name === 'KORVAN' && w.width > 400),
  };
}

const visible = async (label, d = driver) => (await d.windows()).find((w) => w.label === label)?.visible;
const waitVisible = (label, want, d = driver) =>
  waitFor(async () => (await visible(label, d)) === want, { what: `${label} ${want ? 'shown' : 'hidden'}` });

async function clickIcon(button, pid) {
  const { icon } = await waitFor(async () => ((await xWindows(pid)).icon ? xWindows(pid) : null), { what: 'the tray icon' });
  const g = await windowGeometry(display, icon.id);
  await xdotool(display, 'mousemove', g.x + Math.floor(g.width / 2), g.y + Math.floor(g.height / 2), 'click', button);
  return g;
}

/** Picks the tray menu's item at `position` (1-based) by keyboard. */
async function menuItem(position, pid = driver.pid) {
  const shown = async () => (await xdotool(display, 'search', '--onlyvisible', '--pid', pid, '--name', '').catch(() => '')).split('\n');
  const before = new Set(await shown());
  await clickIcon(3, pid);
  // the menu grabs the keyboard as it is mapped: a window of the program's that was not shown before
  await waitFor(async () => (await shown()).some((id) => id && !before.has(id)), { what: 'the tray menu' });
  for (let i = 0; i < position; i++) await xdotool(display, 'key', 'Down');
  await xdotool(display, 'key', 'Return');
}

const invoke = (label, cmd, args, d = driver) =>
  d.eval(label, `return await window.__KORVAN__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)});`);

test('a left click on the tray icon shows the panel above the icon; a click on the desktop hides it', async () => {
  const icon = await clickIcon(1);
  await waitVisible('panel', true);
  const { panel } = await xWindows();
  const g = await waitFor(
    async () => {
      const now = await windowGeometry(display, panel.id);
      return now.y + now.height <= icon.y ? now : null;
    },
    { what: 'the panel placed above the icon' },
  );
  const want = Math.min(Math.max(icon.x + icon.width / 2 - 200, 8), SCREEN.width - 400 - 8);
  assert.ok(Math.abs(g.x - want) <= 2, `x ${g.x}, expected ${want}`);
  assert.ok(Math.abs(g.y + g.height + 8 - icon.y) <= 2, `bottom ${g.y + g.height}, icon at ${icon.y}`);
  assert.ok(g.x >= 0 && g.y >= 0 && g.x + g.width <= SCREEN.width && g.y + g.height <= SCREEN.height, JSON.stringify(g));
  await driver.painted('panel');
  await screenshot(display, 'desktop-panel');

  await xdotool(display, 'mousemove', 300, 300, 'click', 1);
  await waitVisible('panel', false);
});

test('"Open full window" from the tray menu shows the main window', async () => {
  await menuItem(2);
  await waitVisible('main', true);
  const { main } = await xWindows();
  await waitFor(async () => (await xWindows()).main.mapped, { what: 'main mapped' });
  assert.ok(main);
  await driver.painted('main');
  await screenshot(display, 'desktop-full');
});

test('widget mode keeps the panel below other windows and shown after a focus loss', async () => {
  assert.equal(await invoke('panel', 'set_widget_mode', { on: true }), null);
  await waitVisible('panel', true);
  const { panel, main } = await xWindows();
  await waitFor(async () => (await netWmState(display, panel.id)).includes('_NET_WM_STATE_BELOW'), { what: 'the panel below' });
  // A tray click lifts the widget above other windows; losing the focus drops it back below, still shown.
  await clickIcon(1);
  await waitFor(async () => !(await netWmState(display, panel.id)).includes('_NET_WM_STATE_BELOW'), { what: 'the widget lifted' });
  await waitFor(async () => (await xdotool(display, 'getactivewindow')) === panel.id, { what: 'the focus on the panel' });
  await xdotool(display, 'windowactivate', '--sync', main.id);
  await waitFor(async () => (await netWmState(display, panel.id)).includes('_NET_WM_STATE_BELOW'), { what: 'the widget below again' });
  assert.equal(await visible('panel'), true);
  assert.equal(await invoke('panel', 'set_widget_mode', { on: false }), null);
});

const storedWidgetPos = (d = driver) =>
  d.eval('panel', `return JSON.parse(localStorage.getItem(${JSON.stringify(SETTINGS_KEY)}) || '{}').widgetPos ?? null`);
const near = (g, pos) => Math.abs(g.x - pos.x) <= 2 && Math.abs(g.y - pos.y) <= 2;

/** Flips "Keep on the desktop" in the panel's Settings tab, as a user does. */
async function toggleWidget(d = driver) {
  await d.eval('panel', `document.getElementById('btn-setup').click(); return null;`);
  await waitFor(() => d.eval('panel', `return !!document.getElementById('widget-tgl')`), { what: 'the widget switch' });
  await d.eval('panel', `document.getElementById('widget-tgl').click(); return null;`);
}

test('a widget hidden by its close button, Alt+F4 or "Open full window" comes back where it was left, then and at the next start', async () => {
  await toggleWidget();
  await waitVisible('panel', true);
  const { panel } = await xWindows();
  // The user drags it to a place of their own; the page stores that place.
  const place = { x: 640, y: 300 };
  await xdotool(display, 'windowmove', '--sync', panel.id, place.x, place.y);
  await waitFor(
    async () => {
      const pos = await storedWidgetPos();
      return pos && near(pos, place);
    },
    { what: 'the place stored' },
  );
  const ways = {
    'its close button': () => driver.eval('panel', `document.getElementById('btn-close').click(); return null;`),
    'Alt+F4': async () => {
      await xdotool(display, 'windowactivate', '--sync', panel.id);
      await xdotool(display, 'key', '--clearmodifiers', 'alt+F4');
    },
    '"Open full window"': () => menuItem(2),
  };
  for (const [way, hide] of Object.entries(ways)) {
    await hide();
    await waitVisible('panel', false);
    await clickIcon(1);
    await waitVisible('panel', true);
    await waitFor(async () => near(await windowGeometry(display, panel.id), place), { what: `the widget back at its place after ${way}` });
    assert.ok(near(await storedWidgetPos(), place), `the stored place after ${way}`);
  }
  await driver.eval('main', `await window.__KORVAN__.window('hide', 'main'); return null;`);
  await driver.quit();
  driver = await startDriver(display, home.path);
  await driver.waitLoaded('panel');
  await waitVisible('panel', true);
  const again = (await xWindows()).panel;
  await waitFor(async () => near(await windowGeometry(display, again.id), place), { what: 'the widget at its place after a restart' });
  await toggleWidget();
  await waitFor(async () => !(await netWmState(display, again.id)).includes('_NET_WM_STATE_BELOW'), { what: 'the widget released' });
  await driver.eval('panel', `await window.__KORVAN__.window('hide', 'panel'); return null;`);
});

test('a widget move the program ends straight after is kept, by Quit and by SIGTERM', async () => {
  const ends = {
    Quit: (d) => d.quit(),
    SIGTERM: async (d) => {
      process.kill(d.pid, 'SIGTERM');
      assert.deepEqual(await within(d.exited, 30000, 'still running'), { code: 0, signal: null });
    },
  };
  let place = { x: 520, y: 260 };
  for (const [way, end] of Object.entries(ends)) {
    assert.equal(await invoke('panel', 'set_widget_mode', { on: true }), null);
    const { panel } = await xWindows();
    await driver.eval(
      'panel',
      `window.__e2eMoves = []; window.__KORVAN__.onWindow('moved', (p) => window.__e2eMoves.push(p)); return null;`,
    );
    place = { x: place.x + 40, y: place.y + 30 };
    await xdotool(display, 'windowmove', '--sync', panel.id, place.x, place.y);
    // The end comes as soon as the page has heard of the move, well before the move settles.
    await waitFor(
      () =>
        driver.eval('panel', `return window.__e2eMoves.some((p) => Math.abs(p.x - ${place.x}) <= 2 && Math.abs(p.y - ${place.y}) <= 2)`),
      {
        what: 'the page told of the move',
        stepMs: 10,
      },
    );
    await end(driver);
    driver = await startDriver(display, home.path);
    await driver.waitLoaded('panel');
    // Kept in the ended window's log, it reaches the record once the new start's writer folds that log.
    await waitFor(async () => near((await storedWidgetPos()) ?? { x: NaN }, place), { what: `the place kept after ${way}` }).catch(
      async (e) => {
        throw new Error(`${e.message}; stored ${JSON.stringify(await storedWidgetPos())}`, { cause: e });
      },
    );
  }
  assert.equal(await invoke('panel', 'set_widget_mode', { on: false }), null);
  await driver.eval('panel', `await window.__KORVAN__.window('hide', 'panel'); return null;`);
});

test('save_text writes a new file into the download folder, else the home folder, never over a dotfile, a file or a link', async () => {
  const text = 'Nakshatra: Rohiṇī\n— line two\n';
  const downloads = join(home.path, 'Downloads');
  await writeFile(join(home.path, '.bashrc'), 'the user’s own');
  // No Downloads folder: the home folder takes the reading, and no folder is made.
  const first = await invoke('main', 'save_text', { name: '../x/reading.txt', text });
  assert.equal(first, join(home.path, 'reading.txt'));
  assert.equal(existsSync(downloads), false, 'no Downloads folder is made');
  const dot = await invoke('main', 'save_text', { name: '.bashrc', text: 'not yours' });
  assert.equal(dot, join(home.path, 'bashrc'));
  assert.deepEqual(await readFile(first), Buffer.from(text, 'utf8'));
  await mkdir(downloads);
  await writeFile(join(home.path, 'target.txt'), 'link target');
  await symlink(join(home.path, 'target.txt'), join(downloads, 'linked.txt'));
  await writeFile(join(downloads, 'reading.txt'), 'older');
  const second = await invoke('main', 'save_text', { name: 'reading.txt', text: 'second' });
  const linked = await invoke('main', 'save_text', { name: 'linked.txt', text: 'through?' });
  assert.deepEqual([second, linked], [join(downloads, 'reading (2).txt'), join(downloads, 'linked (2).txt')]);
  assert.equal(await readFile(second, 'utf8'), 'second');
  assert.equal(await readFile(join(downloads, 'reading.txt'), 'utf8'), 'older');
  assert.equal(await readFile(join(home.path, '.bashrc'), 'utf8'), 'the user’s own');
  assert.equal(await readFile(join(home.path, 'target.txt'), 'utf8'), 'link target');
  assert.equal(await readlink(join(downloads, 'linked.txt')), join(home.path, 'target.txt'));
  // A download folder named in user-dirs.dirs is the one used, once it exists.
  await mkdir(join(home.path, '.config'), { recursive: true });
  await writeFile(join(home.path, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Saved readings"\n');
  assert.equal(await invoke('main', 'save_text', { name: 'r.txt', text }), join(home.path, 'r.txt'));
  await mkdir(join(home.path, 'Saved readings'));
  assert.equal(await invoke('main', 'save_text', { name: 'r.txt', text }), join(home.path, 'Saved readings', 'r.txt'));
});

test('a stored widget setting pins the panel again at its place after a restart, and Quit ends with 0', async () => {
  const pos = { x: 300, y: 200 };
  // Stored as an earlier start left it: once the windows' logs are folded, so no fold writes over it.
  await waitFor(
    () => driver.eval('panel', `return !Object.keys(localStorage).some((k) => k.includes('.log.') || k.includes('.waiting.'))`),
    {
      what: 'the logs folded',
    },
  );
  await driver.eval(
    'panel',
    `const s = JSON.parse(localStorage.getItem(${JSON.stringify(SETTINGS_KEY)}) || '{}');
     localStorage.setItem(${JSON.stringify(SETTINGS_KEY)}, JSON.stringify({ ...s, widget: true, widgetPos: ${JSON.stringify(pos)} }));
     return null;`,
  );
  await driver.quit(); // Quit puts the write on disk
  driver = await startDriver(display, home.path);
  await driver.waitLoaded('panel');
  await waitVisible('panel', true);
  const { panel } = await xWindows();
  await waitFor(async () => (await netWmState(display, panel.id)).includes('_NET_WM_STATE_BELOW'), { what: 'the panel below' });
  const g = await waitFor(
    async () => {
      const now = await windowGeometry(display, panel.id);
      return Math.abs(now.x - pos.x) <= 2 && Math.abs(now.y - pos.y) <= 2 ? now : null;
    },
    { what: 'the panel at its stored place' },
  );
  assert.ok(g);

  await menuItem(3);
  const exit = await within(driver.exited, 30000, 'still running');
  assert.deepEqual(exit, { code: 0, signal: null });
});
