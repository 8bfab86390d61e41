// Desktop benchmark: the tray program started under Xvfb with a window manager
// and a notification area, as a user's session runs it. For each start: the
// time from launch until the tray icon is shown, and the memory of the program
// and of every WebKit helper it started (the proportional set size of each
// descendant, summed, and the part of it private to them), once idle with its four windows hidden, then with the
// panel shown and then with the full window shown. Medians over several
// starts, printed with their targets; nothing fails. Then, in one start of
// the test driver (the program with a control channel) with the panel and
// the full window shown, the memory on the Journal tab with no note filed,
// after 20 and after 200 notes filed one at a time, and what each note
// after the 20th added. Without Xvfb (or the built program) it says it was
// skipped.
// usage: node bench/desktop.bench.mjs [starts]     (needs build/: make all)
import { execFile, execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { promisify } from 'node:util';
import {
  startDisplay,
  startDriver,
  tempHome,
  startProgram,
  programPath,
  driverPath,
  fileNotes,
  programWindows,
  sleep,
  waitFor,
  xdotool,
  windowGeometry,
} from '../e2e/lib/desktop.mjs';

const run = promisify(execFile);
const STARTS = Number(process.argv[2] ?? process.env.KORVAN_BENCH_STARTS ?? 5);
const ICON_NAME = 'KORVAN — Vedic sky & time';
const TARGET_MB = 200;
const TARGET_TRAY_S = 0.3;
/** The notes filed in the start that measures memory against the journal, and the count of the first figure. */
const NOTES = 200;
const FIRST_NOTES = 20;

function missingTool() {
  for (const tool of ['Xvfb', 'openbox', 'trayer', 'xdotool', 'xwininfo']) {
    try {
      execFileSync('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore' });
    } catch {
      return tool;
    }
  }
  return null;
}

/** Parent of every process readable under /proc: Map pid → ppid. */
function parents() {
  const out = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // the command name sits in parentheses and may hold blanks: read after its last ')'
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out.set(Number(name), Number(fields[1]));
    } catch {
      /* ended meanwhile */
    }
  }
  return out;
}

/** `pid` and all its descendants. */
function tree(pid) {
  const byParent = new Map();
  for (const [child, parent] of parents()) {
    if (!byParent.has(parent)) byParent.set(parent, []);
    byParent.get(parent).push(child);
  }
  const out = [];
  const queue = [pid];
  while (queue.length) {
    const p = queue.shift();
    out.push(p);
    queue.push(...(byParent.get(p) ?? []));
  }
  return out;
}

/**
 * Memory in kB of one process, from its smaps_rollup (zeros once it has ended):
 * pss, its proportional set size, and own, its private pages (shared library
 * pages count in pss in part, split with every process on the machine that
 * maps them, so own moves less with what else runs).
 */
function memoryKb(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const kb = (key) => Number((text.match(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm')) ?? [])[1] ?? 0);
    return { pss: kb('Pss'), own: kb('Private_Clean') + kb('Private_Dirty') };
  } catch {
    return { pss: 0, own: 0 };
  }
}

function comm(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
}

/** The program's and its helpers' memory in MB: {totalMb, ownMb, parts: [{name, mb}]}. */
function footprint(pid) {
  const parts = tree(pid).map((p) => ({ name: comm(p), ...memoryKb(p) }));
  const sum = (key) => parts.reduce((s, p) => s + p[key], 0) / 1024;
  return { totalMb: sum('pss'), ownMb: sum('own'), parts: parts.map((p) => ({ name: p.name, mb: p.pss / 1024 })) };
}

/** The memory in MB of the program's web process alone (the pages' own), from its resident set. */
function webProcessMb(pid) {
  const web = tree(pid).find((p) => comm(p).startsWith('WebKitWebProces'));
  try {
    return Number(readFileSync(`/proc/${web}/smaps_rollup`, 'utf8').match(/^Rss:\s+(\d+) kB/m)[1]) / 1024;
  } catch {
    return 0;
  }
}

/** Samples the footprint until it stops moving (four samples within 1 MB) or 15 s have passed. */
async function settled(pid) {
  const samples = [];
  const end = Date.now() + 15_000;
  for (;;) {
    await sleep(400);
    samples.push(footprint(pid));
    const last = samples.slice(-4).map((s) => s.totalMb);
    if ((last.length === 4 && Math.max(...last) - Math.min(...last) < 1) || Date.now() > end) return samples.at(-1);
  }
}

async function windowsOf(display, pid) {
  const all = await programWindows(display, pid);
  return {
    icon: all.find((w) => w.name === ICON_NAME && w.mapped),
    panel: all.find((w) => w.name === 'KORVAN' && w.width === 400 && w.mapped),
    main: all.find((w) => w.name === 'KORVAN' && w.width > 400 && w.mapped),
  };
}

/** Seconds from launch until the tray host shows the program's icon (polled about every 10 ms). */
async function launchToTray(display, proc, t0) {
  for (;;) {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--pid', String(proc.pid), '--name', `^${ICON_NAME}$`], {
      env: display.env,
    }).catch((e) => ({ stdout: e.stdout ?? '' }));
    if (stdout.trim()) return Number(process.hrtime.bigint() - t0) / 1e9;
    if (proc.child.exitCode !== null) throw new Error(`the program ended at start: ${proc.stderr()}`);
    if (Number(process.hrtime.bigint() - t0) > 20e9) throw new Error('no tray icon within 20 s');
    await sleep(5);
  }
}

async function clickIcon(display, pid, button) {
  const { icon } = await waitFor(() => windowsOf(display, pid).then((w) => (w.icon ? w : null)), { what: 'the tray icon' });
  const g = await windowGeometry(display, icon.id);
  await xdotool(display, 'mousemove', g.x + Math.floor(g.width / 2), g.y + Math.floor(g.height / 2), 'click', button);
}

/** One start: launch → tray, then the footprint idle, with the panel and with the full window. */
async function startOnce(display) {
  const home = await tempHome();
  const t0 = process.hrtime.bigint();
  const proc = startProgram(display, home.path);
  try {
    const traySeconds = await launchToTray(display, proc, t0);
    // the four pages load hidden; idle once nothing moves any more
    await sleep(1_000);
    const idle = await settled(proc.pid);
    await clickIcon(display, proc.pid, 1);
    await waitFor(() => windowsOf(display, proc.pid).then((w) => w.panel), { what: 'the panel shown' });
    const panel = await settled(proc.pid);
    // "Open full window" from the tray menu, by keyboard once the menu holds it
    await clickIcon(display, proc.pid, 3);
    await sleep(400);
    await xdotool(display, 'key', 'Down');
    await xdotool(display, 'key', 'Down');
    await xdotool(display, 'key', 'Return');
    await waitFor(() => windowsOf(display, proc.pid).then((w) => w.main), { what: 'the full window shown' });
    const full = await settled(proc.pid);
    return { traySeconds, idle, panel, full };
  } finally {
    await proc.stop();
    await home.remove();
  }
}

/**
 * One start of the driver with the panel and the full window shown, on the
 * Journal tab: the footprint and the web process with no note, then after
 * FIRST_NOTES and NOTES notes filed one at a time, as a user files them.
 */
async function notesOnce(display) {
  const home = await tempHome();
  const driver = await startDriver(display, home.path);
  try {
    await driver.waitLoaded('main');
    await driver.eval(
      'main',
      `await window.__KORVAN__.window('show', 'panel'); await window.__KORVAN__.window('show', 'main'); return null;`,
    );
    await driver.waitLoaded('panel');
    await fileNotes(driver, 'main', 'none', 0);
    const shown = (n) =>
      waitFor(() => driver.eval('main', `return document.querySelectorAll('#pane-journal .jr-entry').length === ${n}`), {
        what: `${n} notes shown`,
        timeoutMs: 60_000,
      });
    const at = async () => ({ ...(await settled(driver.pid)), webMb: webProcessMb(driver.pid) });
    const out = [{ notes: 0, ...(await at()) }];
    let filed = 0;
    for (const count of [FIRST_NOTES, NOTES]) {
      for (; filed < count; filed++) {
        await fileNotes(driver, 'main', `n${filed}`, 1);
        await shown(filed + 1);
      }
      out.push({ notes: count, ...(await at()) });
    }
    return out;
  } finally {
    await driver.quit();
    await home.remove();
  }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};
const verdict = (value, target, unit) => `target ≤ ${target} ${unit}   ${value <= target ? 'within target' : 'OVER TARGET'}`;

const missing = missingTool();
if (missing) {
  console.log(`KORVAN desktop benchmark skipped: ${missing} is not installed (no display server to start)`);
} else if (!existsSync(programPath)) {
  console.log(`KORVAN desktop benchmark skipped: ${programPath} is missing (make native)`);
} else {
  let display;
  try {
    display = await startDisplay({ tray: true, width: 1920, height: 1080 });
  } catch (e) {
    console.log(`KORVAN desktop benchmark skipped: no display server could be started (${e.message})`);
  }
  if (display) {
    try {
      // one start to warm the file cache, not counted
      await startOnce(display);
      const runs = [];
      for (let i = 0; i < STARTS; i++) runs.push(await startOnce(display));
      console.log(`KORVAN desktop benchmark (Xvfb, openbox, trayer; medians of ${STARTS} starts)`);
      const tray = median(runs.map((r) => r.traySeconds));
      console.log(`  ${'launch → tray icon shown'.padEnd(50)} ${tray.toFixed(3).padStart(8)} s    ${verdict(tray, TARGET_TRAY_S, 's')}`);
      for (const [key, name] of [
        ['idle', 'memory, idle (four windows hidden)'],
        ['panel', 'memory, panel shown'],
        ['full', 'memory, full window shown'],
      ]) {
        const mb = median(runs.map((r) => r[key].totalMb));
        console.log(`  ${name.padEnd(50)} ${mb.toFixed(1).padStart(8)} MB   ${verdict(mb, TARGET_MB, 'MB')}`);
        const own = median(runs.map((r) => r[key].ownMb));
        console.log(`    of which private to these processes: ${own.toFixed(1)} MB`);
        // the processes of the start nearest the median, largest first
        const near = runs.reduce((a, b) => (Math.abs(b[key].totalMb - mb) < Math.abs(a[key].totalMb - mb) ? b : a));
        const parts = [...near[key].parts].sort((a, b) => b.mb - a.mb).map((p) => `${p.name} ${p.mb.toFixed(1)}`);
        console.log(`    ${parts.length} processes (MB): ${parts.join(', ')}`);
      }
      if (existsSync(driverPath)) {
        const steps = await notesOnce(display);
        console.log(`  memory against the journal (one start, panel and full window shown, Journal tab):`);
        for (const step of steps) {
          const name = step.notes === 0 ? 'memory, no note filed' : `memory, ${step.notes} notes filed`;
          console.log(
            `  ${name.padEnd(50)} ${step.totalMb.toFixed(1).padStart(8)} MB   (summed as above); the web process alone: ${step.webMb.toFixed(1)} MB resident`,
          );
        }
        const [, first, last] = steps;
        const perNote = (key) => (((last[key] - first[key]) / (last.notes - first.notes)) * 1024).toFixed(0);
        console.log(
          `    each note from the ${first.notes}th to the ${last.notes}th: ${perNote('totalMb')} KB, of which the web process ${perNote('webMb')} KB`,
        );
      } else {
        console.log(`  memory against the journal skipped: ${driverPath} is missing (make native)`);
      }
    } finally {
      await display.close();
    }
  }
}
