// A notification area that starts after the desktop program, or that is there at
// the start but busy: the icon appears in it once it takes it, once only, and behaves
// as it does in an area that takes it at once.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startDisplay,
  tempHome,
  startDriver,
  startProgram,
  programWindows,
  trayIcon,
  TRAY_ICON_NAME,
  waitFor,
  xdotool,
  windowGeometry,
} from '../lib/desktop.mjs';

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

const icons = async () => (await programWindows(display, driver.pid)).filter((w) => w.name === TRAY_ICON_NAME && w.mapped);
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

test('a tray that is the notification area at the start but busy shows the icon once it takes it', async () => {
  const busy = await startDisplay({ tray: true });
  const busyHome = await tempHome();
  const trayer = busy.tray.pid;
  let program;
  try {
    // Held still, trayer owns the tray selection but embeds nothing, as a loaded host does for a while.
    process.kill(trayer, 'SIGSTOP');
    program = startProgram(busy, busyHome.path);
    const waiting = await waitFor(async () => (await programWindows(busy, program.pid)).find((w) => w.name === TRAY_ICON_NAME), {
      what: 'the icon window',
    });
    assert.equal(waiting.mapped, false, 'not shown before the tray takes it');
    process.kill(trayer, 'SIGCONT');
    const icon = await trayIcon(busy, program.pid);
    assert.equal(icon.id, waiting.id, 'the same window, now in the tray');
    assert.equal((await programWindows(busy, program.pid)).filter((w) => w.name === TRAY_ICON_NAME).length, 1, 'one icon window');
  } finally {
    process.kill(trayer, 'SIGCONT');
    await program?.stop();
    await busyHome.remove();
    await busy.close();
  }
});
