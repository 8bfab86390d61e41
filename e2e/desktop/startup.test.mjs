// The desktop program itself: it starts into the tray with four hidden
// windows, and a second start hands over to the running copy, or says that
// the running copy does not answer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram, programWindows, screenshot, trayIcon, TRAY_ICON_NAME, waitFor, within, xdotool } from '../lib/desktop.mjs';
import { closeDesktop, openDesktop } from '../lib/desktopFixture.mjs';

// The program itself is started here, not the driver: what is tested is its own start.
let display;
let home;
const running = [];

before(async () => {
  ({ display, home } = await openDesktop({ display: { tray: true }, driver: false }));
});

after(async () => {
  for (const p of running) await p.stop();
  await closeDesktop({ display, home });
});

const WINDOW_TITLES = ['KORVAN', 'KORVAN', 'KORVAN — Learn', 'KORVAN — Profiles'];

/** The program's own windows: not the tray icon, nor the toolkit's tiny group-leader window. */
async function appWindows(pid) {
  const all = await programWindows(display, pid);
  return all.filter((w) => w.name !== TRAY_ICON_NAME && w.width >= 100);
}

async function startedCopy() {
  const p = startProgram(display, home.path);
  running.push(p);
  // Four windows, plus the tray icon once the setup hook has run and the tray has taken it.
  await trayIcon(display, p.pid);
  return p;
}

test("starts into the tray with four windows, none mapped, and a second start shows the running copy's panel", async () => {
  const first = await startedCopy();
  const windows = await appWindows(first.pid);
  assert.deepEqual(windows.map((w) => w.name).sort(), [...WINDOW_TITLES].sort());
  assert.ok(
    windows.every((w) => !w.mapped),
    JSON.stringify(windows),
  );
  const icons = (await programWindows(display, first.pid)).filter((w) => w.name === TRAY_ICON_NAME);
  assert.equal(icons.length, 1, `one tray icon window: ${JSON.stringify(icons)}`);

  const second = startProgram(display, home.path);
  running.push(second);
  assert.deepEqual(await within(second.exited, 20000, 'still running'), { code: 0, signal: null }, second.stderr());
  await waitFor(async () => (await appWindows(first.pid)).some((w) => w.mapped && w.name === 'KORVAN'), {
    what: 'the first copy showing its panel',
  });
  assert.equal(first.child.exitCode, null, 'the first copy keeps running');
  assert.equal(first.stderr().includes('Failed'), false, first.stderr());
});

/** How long a second copy may take to show its dialog: 40 s was passed beside two busy loops a core. */
const DIALOG_CEILING_MS = 120_000;

test('a second start while the running copy does not answer says so in a dialog and ends', async () => {
  const first = running.find((p) => p.child.exitCode === null) ?? (await startedCopy());
  process.kill(first.pid, 'SIGSTOP');
  try {
    const second = startProgram(display, home.path);
    running.push(second);
    // A ceiling, not a wait: the copy waits its hand-over limit, then starts its toolkit, slow on a busy machine.
    const dialog = await waitFor(async () => (await programWindows(display, second.pid)).find((w) => w.mapped && w.name === 'KORVAN'), {
      what: "the second copy's dialog",
      timeoutMs: DIALOG_CEILING_MS,
    });
    await screenshot(display, 'desktop-copy-not-answering');
    assert.equal(second.child.exitCode, null, 'the second copy waits for the dialog');
    await xdotool(display, 'windowactivate', '--sync', dialog.id);
    await xdotool(display, 'key', '--clearmodifiers', 'Return');
    assert.deepEqual(await within(second.exited, 20000, 'still running'), { code: 1, signal: null });
    assert.match(second.stderr(), /already running but does not answer/);
  } finally {
    process.kill(first.pid, 'SIGCONT');
  }
});

test("a second start's notice goes, and that start ends as handed over, once the running copy answers again", async () => {
  const first = running.find((p) => p.child.exitCode === null) ?? (await startedCopy());
  process.kill(first.pid, 'SIGSTOP');
  let second;
  try {
    second = startProgram(display, home.path);
    running.push(second);
    await waitFor(async () => (await programWindows(display, second.pid)).some((w) => w.mapped && w.name === 'KORVAN'), {
      what: "the second copy's dialog",
      timeoutMs: DIALOG_CEILING_MS,
    });
  } finally {
    process.kill(first.pid, 'SIGCONT');
  }
  assert.deepEqual(await within(second.exited, 20000, 'the notice still up'), { code: 0, signal: null }, second.stderr());
  assert.equal(first.child.exitCode, null, 'the first copy keeps running');
});
