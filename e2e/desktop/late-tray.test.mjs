// A notification area that starts after the desktop program: the icon appears in
// it once it does, once only, and behaves as it does in an area found at the start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDisplay, tempHome, startDriver, programWindows, waitFor, xdotool, windowGeometry } from '../lib/desktop.mjs';

const ICON_NAME = 'KORVAN — Vedic sky & time';

let display;
let home;
let driver;

before(async () => {
  display = await startDisplay({ tray: false });
  home = await tempHome();
  driver = await startDriver(display, home.path);
  for (const label of ['panel', 'main']) await driver.waitLoaded(label);
});

after(async () => {
  await driver?.quit();
  await home?.remove();
  await display?.close();
});

const icons = async () => (await programWindows(display, driver.pid)).filter((w) => w.name === ICON_NAME && w.mapped);
const visible = async (label) => (await driver.windows()).find((w) => w.label === label)?.visible;

test('a tray started after the program shows its one icon, whose left click toggles the panel', async () => {
  assert.deepEqual(await icons(), [], 'no icon before there is an area');
  await display.startTray();
  const [icon] = await waitFor(
    async () => {
      const found = await icons();
      return found.length > 0 && found;
    },
    { what: 'the icon in the tray started late' },
  );
  assert.equal((await icons()).length, 1, 'one icon');

  const g = await windowGeometry(display, icon.id);
  const click = () => xdotool(display, 'mousemove', g.x + Math.floor(g.width / 2), g.y + Math.floor(g.height / 2), 'click', 1);
  assert.equal(await visible('panel'), false);
  await click();
  await waitFor(async () => (await visible('panel')) === true, { what: 'the panel shown by the icon' });
  await click();
  await waitFor(async () => (await visible('panel')) === false, { what: 'the panel hidden by the icon' });
});
