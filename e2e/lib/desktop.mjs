// Shared harness for the desktop end-to-end tests: a private X display
// (Xvfb + openbox, optionally trayer as the notification area), the program
// started with a temporary HOME, the test driver's control channel,
// screenshots, X window queries, and clean-up of everything started here.
import { spawn, execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, mkdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';
import { sleep, waitFor, within } from './wait.mjs';
import { selectionOwner } from './xselection.mjs';

const run = promisify(execFile);

/**
 * Runs an X tool (xdotool, xprop, xwininfo) on `env`'s display; resolves to {stdout, stderr}.
 * The tools print window names through the C library's locale: in the C locale of a
 * minimal root a name holding "—" comes out as a conversion failure, so they get a
 * UTF-8 locale of their own (Debian's C library always has C.UTF-8).
 */
export function runX(tool, args, env) {
  return run(tool, args.map(String), { env: { ...env, LC_ALL: 'C.UTF-8' } });
}
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = process.env.BUILD ? resolve(root, process.env.BUILD) : join(root, 'build');
export const outDir = join(root, 'e2e', 'out');
export const programPath = join(build, 'shell', 'korvan');
export const driverPath = join(build, 'shell', 'korvan_test_driver');
export const setupPath = join(build, 'setup', 'korvan_setup');
export const setupDriverPath = join(build, 'setup', 'korvan_setup_test_driver');
/** The desktop program as the setup program carries it. */
export const payloadPath = join(build, 'setup', 'generated', 'korvan.payload');

export { sleep, waitFor, within };

/** Ends a process started here (and its group, when it leads one). */
async function stopProcess(child, { group = false } = {}) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const target = group ? -child.pid : child.pid;
  try {
    process.kill(target, 'SIGTERM');
  } catch {
    return;
  }
  const gone = await within(new Promise((ok) => child.once('exit', () => ok(true))), 3000, false);
  if (!gone) {
    try {
      process.kill(target, 'SIGKILL');
    } catch {
      /* already gone */
    }
  }
}

/**
 * Starts Xvfb on a display number it picks itself: the server takes each number
 * by creating its lock file exclusively and tells the one it holds on a pipe, so
 * test processes started together never share or steal a display (a number
 * picked here and checked for a free lock could be taken by another process
 * before its server starts, and that one's socket mistaken for ours).
 * Resolves to {xvfb, n} once the server accepts connections.
 */
async function startXvfb(width, height) {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let err = '';
  xvfb.stderr.on('data', (d) => (err += d));
  const number = new Promise((ok, fail) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) ok(Number(text.trim()));
    });
    xvfb.once('exit', (code) => fail(new Error(`Xvfb ended (${code}) before it was ready: ${err.trim()}`)));
    xvfb.once('error', fail);
  });
  const n = await within(number, 30000, null).catch(async (e) => {
    await stopProcess(xvfb);
    throw e;
  });
  if (!Number.isInteger(n)) {
    await stopProcess(xvfb);
    throw new Error('Xvfb did not tell its display within 30 s');
  }
  return { xvfb, n };
}

/**
 * Waits for a round trip through openbox's event loop: the number of desktops
 * changed and put back. Openbox can leave the events that come while it starts
 * unread until more arrive; on a busy machine trayer's request to map its panel
 * was among them, so the panel, and the program's icon in it, stayed unmapped.
 * The request sent here is such an arrival, and openbox answers it only after
 * it has taken in every event before it.
 */
async function wmRoundTrip(env) {
  const desktops = async () => Number((await runX('xdotool', ['get_num_desktops'], env)).stdout.trim());
  const n = await waitFor(async () => ((await desktops()) > 0 ? desktops() : null), { what: 'openbox to list its desktops' });
  for (const want of [n + 1, n]) {
    await waitFor(
      async () => {
        await runX('xdotool', ['set_num_desktops', String(want)], env);
        return (await desktops()) === want;
      },
      { what: `openbox to answer a request for ${want} desktops` },
    );
  }
}

/**
 * Starts Xvfb on a free display number with openbox, and trayer when `tray`.
 * Resolves to {display, env, startTray(), close()}; `env` carries DISPLAY for children.
 */
export async function startDisplay({ tray = false, width = 1920, height = 1080 } = {}) {
  let lastError;
  for (let attempt = 0; attempt < 5; attempt++) {
    let xvfb, n;
    try {
      ({ xvfb, n } = await startXvfb(width, height));
    } catch (e) {
      lastError = e;
      continue;
    }
    const display = `:${n}`;
    const env = { ...process.env, DISPLAY: display };
    const helpers = [];
    let trayer = null;
    const wm = spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' });
    helpers.push(wm);
    await waitFor(async () => (await runX('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], env)).stdout.includes('window id'), {
      what: 'openbox',
    });
    await wmRoundTrip(env);
    const startTray = async () => {
      trayer = spawn(
        'trayer',
        // A fixed width, as a panel's notification area has: grown to fit each icon, trayer would first wait
        // for the window manager to give it a new size, which the launch-to-icon figure would count.
        // prettier-ignore
        ['--edge', 'bottom', '--align', 'right', '--widthtype', 'pixel', '--width', '96', '--height', '32', '--SetDockType', 'true', '--expand', 'true'],
        { env, stdio: 'ignore' },
      );
      helpers.push(trayer);
      // Its window shows a moment before it owns the tray selection; a program started
      // in between finds no notification area.
      await waitFor(async () => (await selectionOwner(display, '_NET_SYSTEM_TRAY_S0')) !== 0, {
        what: 'trayer to own the tray selection',
      });
    };
    if (tray) await startTray();
    return {
      display,
      env,
      /** Starts trayer now, for a display made without it; resolves once it is the notification area. */
      startTray,
      /** The window manager's process. */
      wm,
      /** The X server's process: ending it ends the display, as the end of an X session does. */
      server: xvfb,
      /** The trayer process, once started (null before). */
      get tray() {
        return trayer;
      },
      async close() {
        for (const h of helpers.reverse()) await stopProcess(h);
        await stopProcess(xvfb);
      },
    };
  }
  throw lastError ?? new Error('Xvfb did not start');
}

/** A fresh home folder under the temporary folder; resolves to {path, remove()}. */
export async function tempHome() {
  const path = await mkdtemp(join(tmpdir(), 'korvan-home-'));
  return { path, remove: () => rm(path, { recursive: true, force: true }) };
}

/** The environment the program runs with on `display` with `home`; `extra` may set what the test's own environment loses. */
export function programEnv(display, home, extra = {}) {
  const env = { ...display.env, HOME: home, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1', LIBGL_ALWAYS_SOFTWARE: '1' };
  for (const key of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME', 'XDG_DOWNLOAD_DIR', 'XDG_RUNTIME_DIR', 'WAYLAND_DISPLAY'])
    delete env[key];
  Object.assign(env, extra);
  // WebKit refuses to sandbox its web processes as root; only tests run it so.
  if (process.getuid?.() === 0) env.WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS = '1';
  return env;
}

/**
 * Starts `bin` (the program by default) on `display` with `home`. Resolves to
 * {child, pid, stderr(), exited, stop()}; `exited` resolves to {code, signal}.
 */
export function startProgram(display, home, { bin = programPath, args = [], env = {}, stdin = 'ignore' } = {}) {
  if (!existsSync(bin)) throw new Error(`e2e: ${bin} is missing; build it first (make native)`);
  const child = spawn(bin, args, { env: programEnv(display, home, env), stdio: [stdin, 'pipe', 'pipe'], detached: true });
  let err = '';
  child.stderr.on('data', (d) => (err += d));
  const exited = new Promise((ok) => child.once('exit', (code, signal) => ok({ code, signal })));
  return { child, pid: child.pid, stderr: () => err, exited, stop: () => stopProcess(child, { group: true }) };
}

/**
 * Starts a test driver (the desktop program's unless `bin` names another):
 * the program's own start-up with a control channel.
 * Resolves once its windows exist to {starts(), request(op, fields), eval(label, body),
 * windows(), waitLoaded(label), quit(), ...startProgram's fields}.
 */
export async function startDriver(display, home, options = {}) {
  const proc = startProgram(display, home, { ...options, bin: options.bin ?? driverPath, stdin: 'pipe' });
  // A request written after the driver ended fails by its exit (below), not as an error of the pipe.
  proc.child.stdin.on('error', () => {});
  const pending = new Map();
  let nextId = 1;
  let readyResolve;
  const ready = new Promise((ok) => (readyResolve = ok));
  let starts = 0;
  createInterface({ input: proc.child.stdout }).on('line', (line) => {
    let msg;
    try {
      msg = JSON.parse(line);
    } catch {
      return;
    }
    if (msg.ready) {
      // Ready again: the program started anew in the same process, and what the old one was asked is not answered.
      if (++starts > 1) for (const done of pending.values()) done({ ok: false, error: 'the driver started anew' });
      if (starts > 1) pending.clear();
      readyResolve();
    } else if (pending.has(msg.id)) {
      pending.get(msg.id)(msg);
      pending.delete(msg.id);
    }
  });
  proc.exited.then(() => {
    for (const done of pending.values()) done({ ok: false, error: 'the driver ended' });
    pending.clear();
  });
  const started = await within(
    Promise.race([
      ready.then(() => true),
      proc.exited.then(({ code }) => {
        throw new Error(`the driver ended (${code}) before it was ready: ${proc.stderr()}`);
      }),
    ]),
    60000,
    false,
  );
  if (!started) throw new Error('the driver did not get ready');
  const request = (op, fields = {}) =>
    new Promise((ok, fail) => {
      const id = nextId++;
      pending.set(id, (msg) => (msg.ok ? ok(msg.value) : fail(new Error(msg.error))));
      proc.child.stdin.write(JSON.stringify({ id, op, ...fields }) + '\n');
    });
  const evalIn = (label, body) => request('eval', { label, body });
  return {
    ...proc,
    /** How often the driver got ready: more than once when it started anew in the same process. */
    starts: () => starts,
    request,
    eval: evalIn,
    windows: () => request('windows'),
    /** Waits until the window's document has loaded (and its bridge, when it is ours). */
    waitLoaded: (label, { bridge = true, timeoutMs } = {}) =>
      waitFor(() => evalIn(label, `return document.readyState === 'complete' && (${!bridge} || !!window.__KORVAN__)`), {
        what: `the page of ${label}`,
        timeoutMs,
      }).catch((e) => {
        // What the program said tells a slow start from a page whose web process died.
        throw new Error(`${e.message}; the program's stderr: ${proc.stderr().slice(-2000) || '(nothing)'}`, { cause: e });
      }),
    /** Sends the window's page to `href` and waits until the new document has loaded with its bridge. */
    async navigate(label, href) {
      await evalIn(label, `window.__e2eLeaving = true; location.href = ${JSON.stringify(href)}; return null;`);
      await waitFor(() => evalIn(label, `return !window.__e2eLeaving && document.readyState === 'complete' && !!window.__KORVAN__`), {
        what: `${href} in ${label}`,
      });
    },
    /** Waits until the window's page has drawn two frames (it is on screen and painted). */
    painted: (label) => evalIn(label, 'await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))); return null;'),
    /** Quits as the tray menu does and waits for the end (the program settles its pages and web helpers first). */
    async quit() {
      await request('quit', { code: 0 }).catch(() => {});
      await within(proc.exited, 15000);
      await proc.stop();
    },
  };
}

/** Files `n` notes in `label`'s journal through the box and Enter, as a user does. */
export async function fileNotes(driver, label, prefix, n) {
  await driver.eval(label, `document.querySelector('.tab[data-tab="journal"]').click(); return null;`);
  await waitFor(() => driver.eval(label, `return !!document.querySelector('#pane-journal .jr.is-now textarea.jr-input')`), {
    what: 'the journal box',
  });
  await driver.eval(
    label,
    `for (let i = 0; i < ${n}; i++) {
       const box = document.querySelector('#pane-journal .jr.is-now textarea.jr-input');
       box.value = '${prefix}-' + i;
       box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
     }
     return null;`,
  );
}

/**
 * What storage holds: the notes' texts (sorted) and the number of profiles,
 * read once no window's log of either record is left to fold (polled from
 * here, at most ten seconds, then read as it is), as a start folds the logs
 * an ended program left a moment after it opens. `folded: false` reads at once.
 */
export async function keptRecords(driver, { folded = true } = {}) {
  const read = () =>
    driver.eval(
      'main',
      `const logged = Object.keys(localStorage).some((name) =>
         ['korvan.journal.v1', 'korvan.settings.v1'].some((k) =>
           [k + '.log.', k + '.waiting.'].some((p) => name.startsWith(p) && !name.slice(p.length).includes('.'))));
       const j = JSON.parse(localStorage.getItem('korvan.journal.v1') || '{}');
       const s = JSON.parse(localStorage.getItem('korvan.settings.v1') || '{}');
       return {
         logged,
         notes: Object.values(j).flatMap((list) => (Array.isArray(list) ? list.map((e) => e.text) : [])).sort(),
         profiles: Array.isArray(s.profiles) ? s.profiles.length : 0,
       };`,
    );
  let seen = await read();
  for (const until = Date.now() + 10_000; folded && seen.logged && Date.now() < until; seen = await read()) await sleep(50);
  return { notes: seen.notes, profiles: seen.profiles };
}

/**
 * The title of X window `id` as the window manager reads it: _NET_WM_NAME (UTF-8),
 * else WM_NAME. A program in the C locale leaves WM_NAME out of a window whose title
 * it cannot convert, so a search by WM_NAME alone misses those windows.
 */
async function windowName(env, id) {
  const { stdout } = await runX('xprop', ['-id', id, '_NET_WM_NAME', 'WM_NAME'], env).catch(() => ({ stdout: '' }));
  const value = (atom) => (stdout.match(new RegExp(`^${atom}\\([A-Z0-9_]+\\) = "(.*)"$`, 'm')) ?? [])[1];
  return value('_NET_WM_NAME') ?? value('WM_NAME') ?? '';
}

/** X windows of process `pid` whose title starts with KORVAN: [{id, name, mapped, width, height}]. */
export async function programWindows(display, pid) {
  const { stdout } = await runX('xdotool', ['search', '--all', '--pid', pid], display.env).catch((e) => ({ stdout: e.stdout ?? '' }));
  const ids = stdout
    .split('\n')
    .map((s) => s.trim())
    .filter(Boolean);
  const out = [];
  for (const id of ids) {
    const name = await windowName(display.env, id);
    if (!name.startsWith('KORVAN')) continue;
    const info = (await runX('xwininfo', ['-id', id], display.env)).stdout;
    const num = (label) => Number((info.match(new RegExp(`${label}:\\s+(-?\\d+)`)) ?? [])[1] ?? 0);
    out.push({ id, name, mapped: /Map State: IsViewable/.test(info), width: num('Width'), height: num('Height') });
  }
  return out;
}

/** Window `id` and its ancestors up to the root, each with its map state: "0x… Unviewable < 0x… Unmapped < root". */
async function ancestry(display, id) {
  const chain = [];
  for (let at = id, hops = 0; at && hops < 12; hops++) {
    const info = await runX('xwininfo', ['-id', at, '-children'], display.env).then(
      (r) => r.stdout,
      (err) => err.message,
    );
    const map = (
      await runX('xwininfo', ['-id', at], display.env).then(
        (r) => r.stdout,
        () => '',
      )
    ).match(/Map State: Is(\w+)/);
    const parent = info.match(/Parent window id: (0x[0-9a-f]+)( \(the root window\))?/);
    chain.push(`${at} ${map?.[1] ?? '?'}`);
    if (!parent || parent[2]) break;
    at = parent[1];
  }
  return `${chain.join(' < ')} < root`;
}

/** The title of the program's tray icon window. */
export const TRAY_ICON_NAME = 'KORVAN — Vedic sky & time';

/**
 * The program's tray icon once a notification area shows it: {id, name, mapped, width,
 * height}. Its window exists, titled, from the start, and is mapped only when the tray
 * host embeds it, which a busy host does a while later: only a mapped one counts.
 */
export async function trayIcon(display, pid, { timeoutMs } = {}) {
  let seen = [];
  try {
    return await waitFor(
      async () => {
        seen = (await programWindows(display, pid)).filter((w) => w.name === TRAY_ICON_NAME);
        return seen.find((w) => w.mapped);
      },
      { what: 'the tray icon', timeoutMs },
    );
  } catch (e) {
    // Whether the icon was unmapped or missing, and whether a tray host was there, tell the causes apart.
    const owner = await selectionOwner(display.display, '_NET_SYSTEM_TRAY_S0').catch((err) => err.message);
    // Where each icon window hangs and what it tells an embedder; and whether the tray host runs at all.
    const detail = [];
    for (const w of seen) {
      const embed = await runX('xprop', ['-id', w.id, '_XEMBED_INFO'], display.env).catch((err) => ({ stdout: err.message }));
      detail.push(`${w.id}: ${await ancestry(display, w.id)}; ${embed.stdout.trim()}`);
    }
    const state = async (what, pid) =>
      pid
        ? readFile(`/proc/${pid}/stat`, 'utf8').then(
            (t) => `${what} state ${t.split(') ')[1]?.[0]}`,
            () => `${what} gone`,
          )
        : `no ${what}`;
    const host = `${await state('trayer', display.tray?.pid)}, ${await state('openbox', display.wm?.pid)}`;
    throw new Error(`${e.message} (icon windows ${JSON.stringify(seen)}; ${detail.join('; ')}; tray selection owner ${owner}; ${host})`, {
      cause: e,
    });
  }
}

/** Saves a PNG of the whole screen under e2e/out/; resolves to its path. */
export async function screenshot(display, name) {
  await mkdir(outDir, { recursive: true });
  const file = join(outDir, `${name}.png`);
  await run('import', ['-window', 'root', file], { env: display.env });
  return file;
}

/** Runs xdotool with `args` on `display`; resolves to its trimmed output. */
export async function xdotool(display, ...args) {
  return (await runX('xdotool', args, display.env)).stdout.trim();
}

/** Where X window `id` lies on the screen: {x, y, width, height}. */
export async function windowGeometry(display, id) {
  const out = await xdotool(display, 'getwindowgeometry', '--shell', id);
  const num = (key) => Number((out.match(new RegExp(`^${key}=(-?\\d+)`, 'm')) ?? [])[1]);
  return { x: num('X'), y: num('Y'), width: num('WIDTH'), height: num('HEIGHT') };
}

/** The window manager's state atoms of X window `id` (e.g. ['_NET_WM_STATE_BELOW']). */
export async function netWmState(display, id) {
  const { stdout } = await runX('xprop', ['-id', id, '_NET_WM_STATE'], display.env);
  return stdout.match(/_NET_WM_STATE_[A-Z_]+/g) ?? [];
}
