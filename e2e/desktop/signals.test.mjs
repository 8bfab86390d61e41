// The program asked to end from outside right after a note is filed: SIGTERM
// (a logout), SIGINT (Ctrl+C) and SIGHUP (a closed terminal), sent to the
// program alone or to its whole process group (as a logout ending the session
// and Ctrl+C do, which reaches the web helpers too), end it as Quit does, with
// 0 once the pages have stored what they hold; the X server going
// away (the end of an X session) ends it with 1, and keeps what the pages had
// stored. Each note is counted at the next start. KORVAN_SIGNAL_RUNS sets the
// notes filed per signal, target and delay (1 in the suite).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { startDisplay, fileNotes, keptRecords, programWindows, sleep, waitFor, within } from '../lib/desktop.mjs';
import { closeDesktop, openDesktop, startDriverIn } from '../lib/desktopFixture.mjs';

const RUNS = Number(process.env.KORVAN_SIGNAL_RUNS || 1);
/** After filing, before the signal: at once, within the page's first frames, and later. */
const DELAYS_MS = [0, 20, 50, 150];
/** How long an ending may take: the pages' settle and the web helpers' end are bounded below it. */
const END_MS = 15_000;

/** Files `text` in the panel's journal as a user does; resolves once the page shows it filed. */
async function fileShown(driver, text) {
  const shown = `return [...document.querySelectorAll('#pane-journal .jr-text')].some((el) => el.textContent === ${JSON.stringify(text)})`;
  await driver.eval('panel', `document.querySelector('.tab[data-tab="journal"]').click(); return null;`);
  await waitFor(() => driver.eval('panel', `return !!document.querySelector('#pane-journal .jr.is-now textarea.jr-input')`), {
    what: 'the journal box',
  });
  await driver.eval(
    'panel',
    `const box = document.querySelector('#pane-journal .jr.is-now textarea.jr-input');
     box.value = ${JSON.stringify(text)};
     box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
     return null;`,
  );
  await waitFor(() => driver.eval('panel', shown), { stepMs: 1, what: `the note ${text} shown filed` });
}

/** Starts the program in `desk`'s home (on `display`, else the desk's) and answers the notes it finds stored (and the running driver). */
async function startCounting(desk, display) {
  const driver = await startDriverIn(desk, { windows: ['main', 'panel'], display });
  return { driver, notes: (await keptRecords(driver)).notes };
}

/** Each signal to the program alone and to its whole group, at each delay. */
const CASES = ['the program', 'its group'].flatMap((target) =>
  ['SIGTERM', 'SIGINT', 'SIGHUP'].flatMap((signal) => DELAYS_MS.map((delay) => ({ target, signal, delay }))),
);

test(
  'SIGTERM, SIGINT and SIGHUP right after a note is filed, to the program or its group, end it with 0 and keep the note',
  { timeout: 600_000 },
  async (t) => {
    const desk = await openDesktop({ driver: false });
    const counts = {};
    try {
      let { driver } = await startCounting(desk);
      for (const { target, signal, delay } of CASES) {
        const key = `${signal} to ${target} after ${delay} ms`;
        counts[key] = { filed: 0, kept: 0 };
        for (let run = 0; run < RUNS; run++) {
          const text = `${signal}-${target}-${delay}-${run}`;
          await fileShown(driver, text);
          if (delay > 0) await sleep(delay);
          process.kill(target === 'its group' ? -driver.pid : driver.pid, signal);
          const how = await within(driver.exited, END_MS, 'still running');
          assert.deepEqual(how, { code: 0, signal: null }, `${key}: ${driver.stderr().slice(-2000)}`);
          await driver.stop();
          let notes;
          ({ driver, notes } = await startCounting(desk));
          counts[key].filed++;
          if (notes.includes(text)) counts[key].kept++;
        }
      }
      await driver.quit();
      const summary = Object.entries(counts).map(([k, c]) => `${k}: ${c.kept} of ${c.filed} kept`);
      t.diagnostic(summary.join('; '));
      const lost = Object.entries(counts).filter(([, c]) => c.kept !== c.filed);
      assert.deepEqual(lost, [], summary.join('\n'));
    } finally {
      await closeDesktop(desk);
    }
  },
);

test(
  'the X server going away right after the pages stored their notes ends the program with 1 and keeps them',
  { timeout: 300_000 },
  async (t) => {
    const desk = await openDesktop({ driver: false });
    const filed = [];
    const counts = [];
    try {
      for (const delay of DELAYS_MS.slice(0, 3)) {
        const own = await startDisplay();
        let driver;
        try {
          ({ driver } = await startCounting(desk, own));
          const text = `display-${delay}`;
          await fileShown(driver, text);
          // What the page shows as filed is in its storage before the display goes.
          await waitFor(async () => (await keptRecords(driver)).notes.includes(text), { stepMs: 1, what: `${text} in storage` });
          if (delay > 0) await sleep(delay);
          own.server.kill('SIGKILL');
          const how = await within(driver.exited, END_MS, 'still running');
          assert.deepEqual(how, { code: 1, signal: null }, driver.stderr().slice(-2000));
          assert.match(driver.stderr(), /the connection to the X server is lost/);
          filed.push(text);
        } finally {
          await driver?.stop();
          await own.close();
        }
      }
      const { driver, notes } = await startCounting(desk);
      await driver.quit();
      for (const text of filed) counts.push(`${text}: ${notes.includes(text) ? 'kept' : 'lost'}`);
      t.diagnostic(counts.join('; '));
      assert.deepEqual(
        filed.filter((text) => !notes.includes(text)),
        [],
        counts.join('; '),
      );
    } finally {
      await closeDesktop(desk);
    }
  },
);

const run = promisify(execFile);

/** Ends for a program whose Quit question is up: what is sent, and the exit it must end with. */
const ENDS = [
  { name: 'SIGTERM', send: (driver) => process.kill(driver.pid, 'SIGTERM'), code: 0 },
  {
    name: 'SIGHUP then SIGTERM',
    send: (driver) => {
      process.kill(driver.pid, 'SIGHUP');
      process.kill(driver.pid, 'SIGTERM');
    },
    code: 0,
  },
  { name: "the X server's end", send: (driver, display) => display.server.kill('SIGKILL'), code: 1 },
];

test(
  "with Quit's question up (a note that cannot be stored), a stop signal or the X server's end ends the program as without it, and what was stored is kept",
  { timeout: 300_000 },
  async (t) => {
    const desk = await openDesktop({ driver: false });
    // A read-only bind mount over the store's folder: every write is refused from the start.
    const dir = join(desk.home.path, '.local', 'share', 'korvan', 'localstorage');
    let locked = false;
    const lock = async () => {
      await run('mount', ['--bind', dir, dir]);
      locked = true;
      await run('mount', ['-o', 'remount,bind,ro', dir]);
    };
    const unlock = async () => {
      if (locked) await run('umount', ['-l', dir]).catch(() => {});
      locked = false;
    };
    try {
      const first = await startDriverIn(desk);
      try {
        await fileNotes(first, 'main', 'kept', 1);
        await waitFor(async () => (await keptRecords(first)).notes.length === 1, { what: 'the note stored' });
      } finally {
        await first.quit();
      }
      await mkdir(dir, { recursive: true });
      try {
        await lock();
      } catch (err) {
        await unlock();
        t.skip(`a read-only bind mount was refused (${err.message}; not root): this case is not run`);
        return;
      }
      for (const end of ENDS) {
        const own = end.code === 1 ? await startDisplay() : desk.display;
        let driver;
        try {
          driver = await startDriverIn(desk, { display: own });
          await waitFor(
            () => driver.eval('main', `return /cannot write to/.test(document.getElementById('host-notice')?.textContent ?? '')`),
            { what: 'the notice that nothing is kept' },
          );
          await fileNotes(driver, 'main', 'held', 1);
          await waitFor(() => driver.eval('main', `return /not saved/.test(document.getElementById('save-notice')?.textContent ?? '')`), {
            what: 'the not-saved notice',
          });
          await driver.request('menu', { item: 'quit' });
          const asked = waitFor(async () => (await programWindows(own, driver.pid)).some((w) => w.mapped && w.name === 'KORVAN — Quit'), {
            what: 'the question of Quit',
          });
          await Promise.race([
            asked,
            driver.exited.then((how) => {
              throw new Error(`Quit ended the program without asking (${JSON.stringify(how)}): ${driver.stderr()}`);
            }),
          ]);
          end.send(driver, own);
          const how = await within(driver.exited, END_MS, 'still running');
          assert.deepEqual(how, { code: end.code, signal: null }, `${end.name}: ${driver.stderr().slice(-2000)}`);
        } finally {
          await driver?.stop();
          if (own !== desk.display) await own.close();
        }
      }
      await unlock();
      const { driver, notes } = await startCounting(desk);
      await driver.quit();
      assert.deepEqual(notes, ['kept-0']);
    } finally {
      await unlock();
      await closeDesktop(desk);
    }
  },
);
