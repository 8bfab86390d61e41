// A notification area that starts after the desktop program, or that is there at
// the start but busy: the icon appears in it once it takes it, once only, and behaves
// as it does in an area that takes it at once. Taken after the program's check, the
// pages' no-tray notice goes again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startDisplay,
  tempHome,
  startDriver,
  programWindows,
  trayIcon,
  TRAY_ICON_NAME,
  waitFor,
  xdotool,
  windowGeometry,
} from '../lib/desktop.mjs';
import { closeDesktop, openDesktop } from '../lib/desktopFixture.mjs';

/** The program checks, as it does outside tests, whether a tray shows its icon a few seconds after the start. */
const TRAY_CHECK = { KORVAN_E2E_TRAY_CHECK: '1' };

let display;
let home;
let driver;

before(async () => {
  ({ display, home, driver } = await openDesktop({ display: { tray: false }, env: TRAY_CHECK, windows: ['panel', 'main'] }));
});

after(() => closeDesktop({ display, home, driver }));

/** Whether the page of `label` shows the no-tray notice. */
const saysNoTray = (on, label) =>
  on.eval(
    label,
    `const el = document.getElementById('host-notice'); return !!el && !el.hidden && /No notification area/.test(el.textContent);`,
  );

/** Waits until the pages of the panel and the main window say there is no tray, or (`says` false) no longer say it. */
async function noTrayNotice(on, says, what) {
  for (const label of ['panel', 'main']) await waitFor(async () => (await saysNoTray(on, label)) === says, { what: `${what} in ${label}` });
}

const icons = async () => (await programWindows(display, driver.pid)).filter((w) => w.name === TRAY_ICON_NAME && w.mapped);
const visible = async (label) => (await driver.windows()).find((w) => w.label === label)?.visible;

test('a tray started after the program shows its one icon, which clears the no-tray notice and whose left click toggles the panel', async () => {
  await noTrayNotice(driver, true, 'the no-tray notice');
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
  await noTrayNotice(driver, false, 'the no-tray notice gone');
  // The panel the missing tray showed stays: the user may be using it.
  assert.equal(await visible('panel'), true);

  const g = await windowGeometry(display, icon.id);
  const click = () => xdotool(display, 'mousemove', g.x + Math.floor(g.width / 2), g.y + Math.floor(g.height / 2), 'click', 1);
  await click();
  await waitFor(async () => (await visible('panel')) === false, { what: 'the panel hidden by the icon' });
  // Hidden, the panel lost the focus, and a click a moment after that counts as the one that took the focus away.
  let clicks = 0;
  await waitFor(
    async () => {
      clicks++;
      await click();
      return waitFor(async () => (await visible('panel')) === true, { what: 'the panel', timeoutMs: 10000 }).catch(() => false);
    },
    { what: 'the panel shown by the icon' },
  );
  assert.ok(clicks <= 2, `shown after ${clicks} clicks`);
});

test('a tray that is the notification area at the start but busy shows the icon once it takes it, and the no-tray notice goes', async () => {
  const busy = await startDisplay({ tray: true });
  const busyHome = await tempHome();
  const trayer = busy.tray.pid;
  let program;
  try {
    // Held still, trayer owns the tray selection but embeds nothing, as a loaded host does for a while.
    process.kill(trayer, 'SIGSTOP');
    program = await startDriver(busy, busyHome.path, { env: TRAY_CHECK });
    const waiting = await waitFor(async () => (await programWindows(busy, program.pid)).find((w) => w.name === TRAY_ICON_NAME), {
      what: 'the icon window',
    });
    for (const label of ['panel', 'main']) await program.waitLoaded(label);
    // Held past the program's check: the pages say there is no tray.
    await noTrayNotice(program, true, 'the no-tray notice');
    const still = (await programWindows(busy, program.pid)).find((w) => w.id === waiting.id);
    assert.equal(still?.mapped, false, 'not shown before the tray takes it');
    process.kill(trayer, 'SIGCONT');
    const icon = await trayIcon(busy, program.pid);
    assert.equal(icon.id, waiting.id, 'the same window, now in the tray');
    assert.equal((await programWindows(busy, program.pid)).filter((w) => w.name === TRAY_ICON_NAME).length, 1, 'one icon window');
    await noTrayNotice(program, false, 'the no-tray notice gone');
  } finally {
    process.kill(trayer, 'SIGCONT');
    await program?.quit();
    await busyHome.remove();
    await busy.close();
  }
});
