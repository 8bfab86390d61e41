// The panel and the tray at GDK_SCALE=2 on a 1920 × 1080 screen, whose
// monitor is 960 × 540 logical pixels: smaller than the panel's defined size.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { programWindows, runX, screenshot, trayIcon, waitFor, xdotool, windowGeometry } from '../lib/desktop.mjs';
import { closeDesktop, openDesktop } from '../lib/desktopFixture.mjs';

const SCREEN = { width: 1920, height: 1080 };

let display;
let home;
let driver;

before(async () => {
  ({ display, home, driver } = await openDesktop({
    display: { tray: true, ...SCREEN },
    env: { GDK_SCALE: '2' },
    windows: ['panel', 'main'],
  }));
});

after(() => closeDesktop({ display, home, driver }));

const visible = async (label) => (await driver.windows()).find((w) => w.label === label)?.visible;
const waitVisible = (label, want) =>
  waitFor(async () => (await visible(label)) === want, { what: `${label} ${want ? 'shown' : 'hidden'}` });

/** The root window's work area of the first desktop, in device pixels. */
async function workArea() {
  const { stdout } = await runX('xprop', ['-root', '_NET_WORKAREA'], display.env);
  const [x, y, width, height] = (stdout.split('=')[1] ?? '').split(',').map(Number);
  return Number.isFinite(height) ? { x, y, width, height } : { x: 0, y: 0, ...SCREEN };
}

async function iconGeometry() {
  const icon = await trayIcon(display, driver.pid);
  return windowGeometry(display, icon.id);
}

async function clickIcon(button) {
  const g = await iconGeometry();
  await xdotool(display, 'mousemove', g.x + Math.floor(g.width / 2), g.y + Math.floor(g.height / 2), 'click', button);
  return g;
}

const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

test('at scale 2 the panel is sized and placed inside the work area, clear of the tray icon, and its page fits it', async () => {
  const icon = await clickIcon(1);
  await waitVisible('panel', true);
  const area = await workArea();
  const inside = (g) => g.x >= area.x && g.y >= area.y && g.x + g.width <= area.x + area.width && g.y + g.height <= area.y + area.height;
  let last;
  const g = await waitFor(
    async () => {
      // The full window is hidden: the one mapped window titled KORVAN is the panel.
      const panel = (await programWindows(display, driver.pid)).find((w) => w.name === 'KORVAN' && w.mapped);
      if (!panel) return null;
      last = await windowGeometry(display, panel.id);
      return inside(last) && !overlaps(last, icon) ? last : null;
    },
    { what: `the panel inside ${JSON.stringify(area)} and clear of the icon ${JSON.stringify(icon)}` },
  ).catch(async (e) => {
    await screenshot(display, 'desktop-scale2-panel-misplaced');
    throw new Error(`${e.message}; the panel at ${JSON.stringify(last)}`, { cause: e });
  });
  // The defined width still fits; the height gives way, 8 px from the top and above the icon.
  assert.equal(g.width, 800);
  assert.ok(g.height < 1280 && g.height >= 900, JSON.stringify(g));
  assert.ok(Math.abs(g.y + g.height + 8 - icon.y) <= 2, `bottom ${g.y + g.height}, icon at ${icon.y}`);
  // The page lays out in the window it has (and scrolls), in logical pixels.
  await waitFor(async () => (await driver.eval('panel', 'return [innerWidth, innerHeight]')).join() === `${g.width / 2},${g.height / 2}`, {
    what: 'the page laid out in the fitted panel',
  });
  await driver.painted('panel');
  await screenshot(display, 'desktop-scale2-panel');
});

test('at scale 2 a right click on the icon with the panel up opens the tray menu', async () => {
  if (!(await visible('panel'))) {
    await clickIcon(1);
    await waitVisible('panel', true);
  }
  assert.equal(await visible('main'), false);
  const shown = async () =>
    (await xdotool(display, 'search', '--onlyvisible', '--pid', driver.pid, '--name', '').catch(() => '')).split('\n');
  const before = new Set(await shown());
  await clickIcon(3);
  await waitFor(async () => (await shown()).some((id) => id && !before.has(id)), { what: 'a menu' });
  // The tray menu's second item opens the full window; the page's own menu has none that does.
  for (let i = 0; i < 2; i++) await xdotool(display, 'key', 'Down');
  await xdotool(display, 'key', 'Return');
  await waitVisible('main', true);
});

test('at scale 2 a widget stored at a place past the screen edges comes back inside them', async () => {
  await driver.eval('main', `await window.__KORVAN__.window('hide', 'main'); return null;`);
  await waitVisible('main', false);
  const call = (cmd, args) =>
    driver.eval('panel', `return await window.__KORVAN__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)});`);
  assert.equal(await call('set_widget_mode', { on: true }), null);
  // A place stored at scale 1, where the widget's 400 × 640 fitted: 800 × 1280 device pixels here.
  assert.equal(await call('set_widget_position', { x: 1480, y: 440 }), null);
  const area = await workArea();
  let last;
  await waitFor(
    async () => {
      const panel = (await programWindows(display, driver.pid)).find((w) => w.name === 'KORVAN' && w.mapped);
      if (!panel) return false;
      last = await windowGeometry(display, panel.id);
      return last.x + last.width <= area.x + area.width && last.y + last.height <= area.y + area.height && last.x >= 0 && last.y >= 0;
    },
    { what: `the widget inside ${JSON.stringify(area)}` },
  ).catch(async (e) => {
    await screenshot(display, 'desktop-scale2-widget-outside');
    throw new Error(`${e.message}; the widget at ${JSON.stringify(last)}`, { cause: e });
  });
  assert.equal(last.width, 800, JSON.stringify(last));
  assert.equal(await call('set_widget_mode', { on: false }), null);
});
