// The setup program under a private X display with a notification area: the
// program itself starts and closes like a window, the card installs the
// desktop program into a temporary home (clicks by the pointer), the
// installed program starts into the tray, and the installed uninstaller,
// started with --uninstall, removes it again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, readlinkSync, statSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import {
  startDisplay,
  tempHome,
  startProgram,
  startDriver,
  programWindows,
  windowGeometry,
  xdotool,
  screenshot,
  waitFor,
  within,
  setupPath,
  setupDriverPath,
  payloadPath,
} from '../lib/desktop.mjs';

const VERSION = JSON.parse(readFileSync(new URL('../../package.json', import.meta.url), 'utf8')).version;

let display;
let home;
let tmp;
const running = [];
const strays = new Set();

before(async () => {
  display = await startDisplay({ tray: true });
  home = await tempHome();
  tmp = join(home.path, 'tmp');
  await mkdir(tmp);
});

after(async () => {
  for (const p of running) await p.stop();
  // The installed program is started by the setup program, not by us: end it by its pid.
  for (const pid of strays) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      /* already gone */
    }
  }
  await home?.remove();
  await display?.close();
});

const env = () => ({ TMPDIR: tmp });
const installDir = () => join(home.path, '.local', 'share', 'KORVAN');
/** The temporary folder's files named `prefix` + six characters + `suffix`, oldest first. */
const scratch = (prefix, suffix) =>
  readdirSync(tmp)
    .filter((f) => f.startsWith(prefix) && f.endsWith(suffix) && f.length === prefix.length + 6 + suffix.length)
    .map((f) => join(tmp, f))
    .sort((a, b) => statSync(a).mtimeMs - statSync(b).mtimeMs);
/** Each run's own setup log, oldest first. */
const logs = () => scratch('korvan-setup-', '.log').map((f) => readFileSync(f, 'utf8'));
const log = () => logs().join('');

/** Pids of processes running the file `path`. */
function processesOf(path) {
  const out = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const exe = readlinkSync(`/proc/${name}/exe`).replace(/ \(deleted\)$/, '');
      if (exe === path) out.push(Number(name));
    } catch {
      /* gone, or not ours to read */
    }
  }
  return out;
}

/** The card's X window of process `pid`. */
async function cardWindow(pid) {
  return waitFor(async () => (await programWindows(display, pid)).find((w) => w.name === 'KORVAN Setup' && w.mapped && w.width === 560), {
    timeoutMs: 60000,
    what: 'the card window',
  });
}

/** Clicks the element `id` of the card with the real pointer. */
async function clickCard(driver, win, id) {
  const box = await driver.eval(
    'main',
    `const r = document.getElementById(${JSON.stringify(id)}).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
  );
  const at = await windowGeometry(display, win.id);
  await xdotool(display, 'mousemove', '--sync', Math.round(at.x + box.x), Math.round(at.y + box.y));
  await xdotool(display, 'click', '1');
}

/** The card's CSS transitions and finite animations have ended (its check mark drawn), in the driver's page. */
const ANIMATIONS_DONE = `return document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity)`;
const cardState = (driver) => driver.eval('main', `return [...document.querySelectorAll('.state.is-on')].map((s) => s.id.slice(2)).join()`);

async function startCard(bin, args = []) {
  const driver = await startDriver(display, home.path, { bin, args, env: env() });
  running.push(driver);
  await driver.waitLoaded('main');
  await waitFor(() => driver.eval('main', `return document.getElementById('ver').textContent === 'v${VERSION}'`), {
    what: 'the probe',
  });
  return { driver, win: await cardWindow(driver.pid) };
}

test('the setup program opens its card centred, logs its start and ends with 0 when the system closes the card', async () => {
  const setup = startProgram(display, home.path, { bin: setupPath, args: ['--uninstall'], env: env() });
  running.push(setup);
  const win = await cardWindow(setup.pid);
  const at = await windowGeometry(display, win.id);
  assert.deepEqual([at.width, at.height], [560, 360]);
  assert.ok(Math.abs(at.x - (1920 - 560) / 2) <= 2 && Math.abs(at.y - (1080 - 360) / 2) <= 40, JSON.stringify(at));
  await waitFor(() => log().includes('probe: the card is up'), { what: 'the probe line' });
  await new Promise((ok) => setTimeout(ok, 500));
  await screenshot(display, 'setup-xvfb-uninstall-ready');
  assert.equal(logs().length, 1, 'one log of its own');
  assert.ok(log().startsWith(`\n--- korvan-setup ${VERSION}  args ["--uninstall"]\nprobe: the card is up\n`), log());
  for (const f of scratch('korvan-setup-', '.log')) assert.equal(statSync(f).mode & 0o777, 0o600, f);
  await xdotool(display, 'windowactivate', '--sync', win.id);
  await xdotool(display, 'key', 'alt+F4');
  const { code } = await within(setup.exited, 30000, { code: 'still running' });
  assert.equal(code, 0, setup.stderr());
});

test('installs through the card, the installed program starts in the tray, and --uninstall removes it', async () => {
  // Install: tick the Desktop shortcut, press Install, follow the run to done.
  const { driver, win } = await startCard(setupDriverPath);
  assert.equal(await driver.eval('main', `return document.getElementById('dir').value`), installDir());
  // Change opens the system's folder chooser; cancelling it keeps the folder.
  await clickCard(driver, win, 'btn-dir');
  const chooser = await waitFor(
    async () => (await xdotool(display, 'search', '--onlyvisible', '--name', '^Choose the install folder$').catch(() => '')).split('\n')[0],
    { what: 'the folder chooser' },
  );
  await xdotool(display, 'windowactivate', '--sync', chooser);
  await xdotool(display, 'key', 'Escape');
  await waitFor(async () => !(await xdotool(display, 'search', '--onlyvisible', '--name', '^Choose the install folder$').catch(() => '')), {
    what: 'the chooser to close',
  });
  assert.equal(await driver.eval('main', `return document.getElementById('dir').value`), installDir());
  await clickCard(driver, win, 'opt-desktop');
  // The click reaches the page by the X server and the web view, which a script's answer can overtake.
  await waitFor(() => driver.eval('main', `return document.getElementById('opt-desktop').checked`), {
    what: 'the Desktop shortcut ticked',
  });
  await clickCard(driver, win, 'btn-go');
  await waitFor(async () => (await cardState(driver)) === 'done', { timeoutMs: 60000, what: 'the done state' });
  await waitFor(() => driver.eval('main', ANIMATIONS_DONE), { what: 'the check mark drawn' });
  await screenshot(display, 'setup-xvfb-installed');
  assert.equal(await driver.eval('main', `return document.getElementById('done-where').textContent`), installDir());

  const app = join(installDir(), 'korvan.exe');
  assert.ok(readFileSync(app).equals(readFileSync(payloadPath)), 'the installed program is the built one, byte for byte');
  assert.ok(readFileSync(join(installDir(), 'uninstall.exe')).equals(readFileSync(setupDriverPath)));
  const startMenu = join(home.path, '.config', 'Microsoft', 'Windows', 'Start Menu', 'Programs', 'KORVAN.lnk');
  for (const f of [
    startMenu,
    join(home.path, 'Desktop', 'KORVAN.lnk'),
    join(home.path, 'Desktop', 'KORVAN.desktop'),
    join(home.path, '.local', 'share', 'applications', 'korvan.desktop'),
  ]) {
    assert.ok(existsSync(f), f);
  }
  const registry = () => JSON.parse(readFileSync(join(home.path, '.config', 'korvan', 'registry.json'), 'utf8'));
  const uninstallKey = (r) => r.keys?.Software?.keys?.Microsoft?.keys?.Windows?.keys?.CurrentVersion?.keys?.Uninstall?.keys?.KORVAN;
  assert.equal(uninstallKey(registry()).values.UninstallString.text, `"${join(installDir(), 'uninstall.exe')}" --uninstall`);
  assert.match(log(), /install requested: dir=.* desktop=true\n/);
  assert.match(log(), / {2}100\.0% {2}Done\ninstall: done\n/);

  // Open KORVAN by the keyboard: the focus went from Install to it, and Return starts the program and ends the card.
  assert.equal(await driver.eval('main', `return document.activeElement?.id`), 'btn-go');
  await xdotool(display, 'windowactivate', '--sync', win.id);
  await xdotool(display, 'key', 'Return');
  const { code } = await driver.exited;
  assert.equal(code, 0);
  const pid = await waitFor(() => processesOf(app)[0], { timeoutMs: 30000, what: 'the installed program' });
  strays.add(pid);
  await waitFor(async () => (await programWindows(display, pid)).some((w) => w.name === 'KORVAN — Vedic sky & time' && w.mapped), {
    timeoutMs: 60000,
    what: 'the tray icon of the installed program',
  }).catch(async (e) => {
    // What the screen and the program showed instead tells a slow start from a lost one.
    const shot = await screenshot(display, 'setup-xvfb-no-tray-icon');
    const alive = processesOf(app).includes(pid);
    const windows = alive ? await programWindows(display, pid) : [];
    throw new Error(`${e.message}; the program ${alive ? 'runs' : 'has ended'}, its windows: ${JSON.stringify(windows)}; screen: ${shot}`, {
      cause: e,
    });
  });
  await screenshot(display, 'setup-xvfb-tray');
  const webData = join(home.path, '.local', 'share', 'korvan');
  await waitFor(() => existsSync(webData), { what: "the installed program's web data" });

  // Uninstall with the uninstaller the install left.
  const un = await startCard(join(installDir(), 'uninstall.exe'), ['--uninstall']);
  assert.equal(await un.driver.eval('main', `return document.getElementById('btn-go').textContent`), 'Uninstall');
  // The title bar's minimise button iconifies the card; activating it brings it back.
  await clickCard(un.driver, un.win, 'btn-min');
  const mapped = async () => (await programWindows(display, un.driver.pid)).some((w) => w.id === un.win.id && w.mapped);
  await waitFor(async () => !(await mapped()), { what: 'the card to be minimised' });
  await xdotool(display, 'windowactivate', un.win.id);
  await waitFor(mapped, { what: 'the card to come back' });
  await clickCard(un.driver, un.win, 'btn-go');
  await waitFor(async () => (await cardState(un.driver)) === 'done', { timeoutMs: 60000, what: 'the removed state' });
  await waitFor(() => un.driver.eval('main', ANIMATIONS_DONE), { what: 'the check mark drawn' });
  await screenshot(display, 'setup-xvfb-removed');
  assert.equal(await un.driver.eval('main', `return document.getElementById('done-lede').textContent`), 'KORVAN has been removed.');
  await waitFor(() => processesOf(app).length === 0, { what: 'the installed program to end' });
  assert.equal(existsSync(app), false);
  for (const f of [startMenu, join(home.path, 'Desktop', 'KORVAN.lnk'), join(home.path, 'Desktop', 'KORVAN.desktop')]) {
    assert.equal(existsSync(f), false, f);
  }
  // The entry was all the store held (start at login never used): the store goes, lock and folder too.
  for (const f of ['registry.json', 'registry.json.lock', ''].map((f) => join(home.path, '.config', 'korvan', f)))
    assert.equal(existsSync(f), false, f);
  // Close by the keyboard: the focus went from Uninstall to it.
  assert.equal(await un.driver.eval('main', `return document.activeElement?.id`), 'btn-cancel');
  await xdotool(display, 'windowactivate', '--sync', un.win.id);
  await xdotool(display, 'key', 'Return');
  assert.equal((await un.driver.exited).code, 0);
  await waitFor(() => !existsSync(installDir()), { timeoutMs: 10000, what: 'the clean-up script to remove the folder' });
  // The folders the install made in this new home go once empty; the program's own data stays (below).
  const made = ['.config/Microsoft', '.local/share/applications', 'Desktop'].map((f) => join(home.path, f));
  await waitFor(() => made.every((f) => !existsSync(f)), { timeoutMs: 10000, what: `the removal of ${made.filter(existsSync)}` });

  // What stays: the log (with the uninstall's lines) and the program's web data; the setup's card keeps none.
  assert.match(log(), / {3}95\.0% {2}Cleaning up\n {2}100\.0% {2}Done\n/);
  assert.ok(existsSync(webData));
  for (const f of [join('.local', 'share', 'korvan-setup'), join('.cache', 'korvan-setup')])
    assert.equal(existsSync(join(home.path, f)), false, f);
  await waitFor(() => scratch('korvan-cleanup-', '.sh').length === 0, { what: 'the script to delete itself' });
});
