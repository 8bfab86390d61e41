// Quit with the machine busy: the last local-storage writes of the pages,
// made just before the program is told to end, are on disk when it has ended.
// KORVAN_QUIT_RUNS sets the number of quits and KORVAN_QUIT_NICE the priority
// of the load: 5 quits beside a load at the usual priority in the suite, so
// the tests that run alongside keep their pace; `make proof-quit` runs 20
// with the load ahead of the program (nice -10, as root).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { availableParallelism, setPriority } from 'node:os';
import { closeDesktop, openDesktop, startDriverIn } from '../lib/desktopFixture.mjs';

const RUNS = Number(process.env.KORVAN_QUIT_RUNS || 5);
const NICE = Number(process.env.KORVAN_QUIT_NICE || 0);
const KEY = 'korvan.e2e.quit.v1';
const LABELS = ['main', 'panel'];
// Each window writes a large record (two fit in the origin's quota), whose way
// to the storage process takes a while, then a small one: the last writes.
const PADDING = 2_000_000;

/** How long a page may take to load beside the load. */
const LOADED_MS = 60_000;

let desk;
const busy = [];

before(async () => {
  desk = await openDesktop({ driver: false });
  // Two spinning processes per processor, beside the program, for the whole test.
  for (let i = 0; i < 2 * availableParallelism(); i++) {
    const child = spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' });
    busy.push(child);
    if (NICE !== 0) setPriority(child.pid, NICE);
  }
});

after(async () => {
  for (const child of busy) child.kill('SIGKILL');
  await closeDesktop(desk);
});

const keyOf = (label) => `${KEY}.${label}`;
const padKeyOf = (label) => `${KEY}.${label}.padding`;

/** The run that last wrote the records of window `label`, as the page reads them back; null when none or damaged. */
const runStored = (driver, label) =>
  driver.eval(
    label,
    `const pad = localStorage.getItem(${JSON.stringify(padKeyOf(label))});
     const r = JSON.parse(localStorage.getItem(${JSON.stringify(keyOf(label))}) || 'null');
     return r && pad && pad.length === ${PADDING} && pad.startsWith(r.run + ':') ? r.run : null;`,
  );

test(`${RUNS} quits straight after a write keep the write, with the machine busy`, { timeout: 60_000 + RUNS * 30_000 }, async () => {
  const lost = [];
  for (let run = 0; run <= RUNS; run++) {
    // The four pages share one web process, which the spinning load slows most of all.
    const driver = await startDriverIn(desk, { windows: LABELS, loadedMs: LOADED_MS });
    try {
      if (run > 0) {
        for (const label of LABELS) {
          const found = await runStored(driver, label);
          if (found !== run - 1) lost.push({ run: run - 1, label, found });
        }
      }
      if (run === RUNS) break;
      // Each main-application window writes its own record, then Quit follows at once.
      for (const label of LABELS) {
        await driver.eval(
          label,
          `const head = '${run}:';
           localStorage.setItem(${JSON.stringify(padKeyOf(label))}, head + 'x'.repeat(${PADDING} - head.length));
           localStorage.setItem(${JSON.stringify(keyOf(label))}, JSON.stringify({ run: ${run} }));
           return null;`,
        );
      }
    } finally {
      await driver.quit();
    }
    assert.deepEqual(await driver.exited, { code: 0, signal: null }, driver.stderr());
  }
  assert.deepEqual(lost, [], `${lost.length} of ${RUNS * LABELS.length} writes lost`);
});
