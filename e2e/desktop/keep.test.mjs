// What the page shows as kept is kept, or the page says it is not: two
// starts at once, a full data disk, a home that cannot be written, a damaged
// store and no tray, each counted in notes and profiles across a restart.
// The disks are small tmpfs mounts (root only: skipped, and said, elsewhere);
// the unreadable store runs the program as an unprivileged user (setpriv).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { appendFile, chmod, chown, mkdir, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import {
  startProgram,
  driverPath,
  programWindows,
  screenshot,
  sleep,
  waitFor,
  within,
  xdotool,
  fileNotes,
  keptRecords,
} from '../lib/desktop.mjs';
import { closeDesktop, openDesktop, startDriverIn } from '../lib/desktopFixture.mjs';

const run = promisify(execFile);
const NOBODY = '65534';

/** Mounts a tmpfs of `size` at `dir` (made when missing); false when mounting is refused. */
async function mountTmpfs(dir, size, ro = false) {
  await mkdir(dir, { recursive: true });
  try {
    await run('mount', ['-t', 'tmpfs', '-o', `size=${size}${ro ? ',ro' : ''},mode=0777`, 'tmpfs', dir]);
    return true;
  } catch {
    return false;
  }
}
const unmount = (dir) => run('umount', ['-l', dir]).catch(() => {});

/** Adds a profile from the Settings tab of `label`. */
async function addProfile(driver, label) {
  await driver.eval(label, `document.getElementById('btn-setup').click(); return null;`);
  await waitFor(() => driver.eval(label, `return !!document.getElementById('padd')`), { what: 'the Add profile button' });
  await driver.eval(label, `document.getElementById('padd').click(); return null;`);
  await waitFor(() => driver.eval(label, `return !!document.querySelector('[data-dlg-save]')`), { what: 'the new-profile dialog' });
  await driver.eval(label, `document.querySelector('[data-dlg-save]').click(); return null;`);
}

/** The texts of the page's two notices in `label` ('' when hidden). */
const notices = (driver, label) =>
  driver.eval(
    label,
    `const text = (id) => { const el = document.getElementById(id); return el && !el.hidden ? el.textContent : ''; };
     return { host: text('host-notice'), save: text('save-notice') };`,
  );

/** Starts the program again in `desk`'s home and answers what storage holds then. */
async function restartCount(desk) {
  const again = await startDriverIn(desk);
  try {
    return await keptRecords(again);
  } finally {
    await again.quit();
  }
}

const names = (prefix, n) => Array.from({ length: n }, (_, i) => `${prefix}-${i}`);

test('two starts at once: the second hands over to the running copy, and what both showed is kept', async () => {
  const desk = await openDesktop();
  try {
    const first = desk.driver;
    let before;
    try {
      before = await keptRecords(first);
      const second = startProgram(desk.display, desk.home.path);
      assert.deepEqual(await within(second.exited, 20000, 'still running'), { code: 0, signal: null }, second.stderr());
      await waitFor(() => first.eval('main', `return window.__KORVAN__.window('is_visible', 'panel')`), { what: 'the panel shown' });
      await first.waitLoaded('panel');
      await fileNotes(first, 'panel', 'panel', 3);
      await fileNotes(first, 'main', 'main', 3);
      await addProfile(first, 'main');
      await waitFor(
        async () => {
          const now = await keptRecords(first);
          return now.notes.length === 6 && now.profiles === before.profiles + 1;
        },
        { what: 'the notes and the profile stored' },
      );
    } finally {
      await first.quit();
    }
    assert.deepEqual(await restartCount(desk), {
      notes: [...names('main', 3), ...names('panel', 3)].sort(),
      profiles: before.profiles + 1,
    });
  } finally {
    await closeDesktop(desk);
  }
});

test('a full data disk: the page says so and keeps the changes until there is room', async (t) => {
  const desk = await openDesktop({ driver: false });
  const data = join(desk.home.path, '.local', 'share', 'korvan');
  if (!(await mountTmpfs(data, '6m'))) {
    t.skip('mounting a tmpfs was refused (not root): the full-disk case is not run');
    await closeDesktop(desk);
    return;
  }
  try {
    // A first start makes the store; then the disk fills up.
    const first = await startDriverIn(desk);
    await fileNotes(first, 'main', 'before', 2);
    await waitFor(async () => (await keptRecords(first)).notes.length === 2, { what: 'the first notes' });
    await first.quit();
    const { stdout } = await run('df', ['-B1', '--output=avail', data]);
    const avail = Number(stdout.trim().split('\n').pop());
    await writeFile(join(data, 'filler'), Buffer.alloc(Math.max(0, avail - 256 * 1024)));

    const full = await startDriverIn(desk);
    try {
      await waitFor(async () => /is full/.test((await notices(full, 'main')).host), { what: 'the full-disk notice' });
      await fileNotes(full, 'main', 'full', 3);
      await waitFor(async () => /not saved/.test((await notices(full, 'main')).save), { what: 'the not-saved notice' });
      // Room again: the page takes writes again, and the next change stores what waited.
      await rm(join(data, 'filler'));
      await waitFor(async () => (await notices(full, 'main')).host === '', { what: 'the full-disk notice gone', timeoutMs: 30000 });
      await fileNotes(full, 'main', 'after', 1);
      await waitFor(async () => (await keptRecords(full)).notes.length === 6, { what: 'every note stored' });
    } finally {
      await full.quit();
    }
    const counted = await restartCount(desk);
    assert.deepEqual(counted.notes, [...names('before', 2), ...names('full', 3), 'after-0'].sort());
  } finally {
    await unmount(data);
    await closeDesktop(desk);
  }
});

/** Appends to `filler` smaller and smaller blocks until not one byte more fits on its file system. */
async function topUp(filler) {
  for (let size = 64 * 1024; size >= 1; size >>= 1) {
    while (
      await appendFile(filler, Buffer.alloc(size)).then(
        () => true,
        () => false,
      )
    );
  }
}

/**
 * Fills the file system of `dir` to the last byte with a file that the returned
 * `free` removes again. The web view's own files shrink and go as it stores, so a
 * disk filled once can have room again a moment later: `hold` keeps taking what
 * is freed until the function it returns is called.
 */
async function fillDisk(dir) {
  const filler = join(dir, 'filler');
  const { stdout } = await run('df', ['-B1', '--output=avail', dir]);
  await writeFile(filler, Buffer.alloc(Number(stdout.trim().split('\n').pop()))).catch(() => {});
  await topUp(filler);
  let holding = null;
  const release = async () => {
    const loop = holding?.loop;
    holding = null;
    await loop;
  };
  return {
    free: async () => {
      await release();
      await rm(filler, { force: true });
    },
    hold: () => {
      const token = {};
      holding = token;
      token.loop = (async () => {
        while (holding === token) {
          await topUp(filler);
          await sleep(5);
        }
      })();
      return release;
    },
  };
}

/** The dialog that the desk's driver shows over the screen, titled `name`, or undefined. */
async function dialogOf({ display, driver }, name) {
  return (await programWindows(display, driver.pid)).find((w) => w.mapped && w.name === name);
}

// The disk fills while the program runs, after a note was stored; three notes are filed then.
// Room comes back while it runs: the held notes are stored and on the disk before Quit ends it,
// whether Quit comes at once (it waits) or the moment the notice has gone.
for (const after of ['a Quit at once', 'a Quit as the notice goes']) {
  test(`a disk that fills while running: Quit warns while notes are held; room again, ${after} keeps them`, async (t) => {
    const desk = await openDesktop({ driver: false });
    const data = join(desk.home.path, '.local', 'share', 'korvan');
    if (!(await mountTmpfs(data, '8m'))) {
      t.skip('mounting a tmpfs was refused (not root): the full-disk case is not run');
      await closeDesktop(desk);
      return;
    }
    try {
      const driver = await startDriverIn(desk);
      try {
        await fileNotes(driver, 'main', 'before', 1);
        await waitFor(async () => (await keptRecords(driver)).notes.length === 1, { what: 'the first note' });
        const disk = await fillDisk(data);
        await fileNotes(driver, 'main', 'full', 3);
        await waitFor(async () => /is full/.test((await notices(driver, 'main')).host), { what: 'the full-disk notice' });
        // Quit from the tray while full: the program asks, and keeping it running keeps it running.
        const release = disk.hold();
        let dialog;
        try {
          await driver.request('menu', { item: 'quit' });
          // A program that ends instead of asking says so at once, with what it wrote.
          const asked = waitFor(() => dialogOf(desk, 'KORVAN — Quit'), { what: 'the question of Quit' });
          dialog = await Promise.race([
            asked,
            driver.exited.then((how) => {
              throw new Error(`Quit ended the program without asking (${JSON.stringify(how)}): ${driver.stderr()}`);
            }),
          ]);
        } finally {
          await release();
        }
        await screenshot(desk.display, 'desktop-quit-while-full');
        await xdotool(desk.display, 'windowactivate', '--sync', dialog.id);
        await xdotool(desk.display, 'key', '--clearmodifiers', 'Return');
        await waitFor(async () => !(await dialogOf(desk, 'KORVAN — Quit')), { what: 'the question gone' });
        assert.equal(driver.child.exitCode, null, 'Keep KORVAN running keeps it running');
        await disk.free();
        if (after === 'a Quit at once') {
          await driver.request('menu', { item: 'quit' });
        } else {
          await waitFor(async () => (await notices(driver, 'main')).host === '', { what: 'the full-disk notice gone', timeoutMs: 30000 });
          await driver.request('quit', { code: 0 });
        }
        assert.deepEqual(await within(driver.exited, 40000, 'still running'), { code: 0, signal: null }, driver.stderr());
      } finally {
        await driver.stop();
      }
      assert.deepEqual((await restartCount(desk)).notes, ['before-0', ...names('full', 3)]);
    } finally {
      await unmount(data);
      await closeDesktop(desk);
    }
  });
}

/** Answers the Quit question of the desk's driver with `key` (Return keeps it running; "alt+q" quits anyway). */
async function answerQuit(desk, key) {
  const dialog = await waitFor(() => dialogOf(desk, 'KORVAN — Quit'), { what: 'the question of Quit' });
  await xdotool(desk.display, 'windowactivate', '--sync', dialog.id);
  await xdotool(desk.display, 'key', '--clearmodifiers', key);
}

/** Files notes and a profile in `driver` and waits until storage holds them; answers what it holds. */
async function storeSome(driver) {
  await fileNotes(driver, 'main', 'old', 5);
  await addProfile(driver, 'main');
  return waitFor(
    async () => {
      const now = await keptRecords(driver);
      return now.notes.length === 5 && now.profiles === 1 ? now : null;
    },
    { what: 'the notes and the profile stored' },
  );
}

/** The store's shared-memory index goes, as a clean end leaves none: the web view must make it again to read the store. */
async function dropIndex(data) {
  for (const e of await readdir(data, { withFileTypes: true, recursive: true }))
    if (e.name.endsWith('.localstorage-shm')) await rm(join(e.parentPath ?? e.path, e.name));
}

// The disk is full to its last byte when the program starts: the stored data cannot be read, so it waits
// aside unchanged and nothing is written over it. Room made while stopped brings it back at the next start
// (a note filed while full is lost, as Quit's question says); room made while running starts the program anew
// by itself, which shows both in the windows that were shown, and keeps what is filed after.
const FULL_STARTS = [
  { name: 'a store copied onto a 256 KB disk', size: '256k', copied: true, room: 'while stopped' },
  { name: 'a 6 MB disk that filled since the last start', size: '6m', copied: false, room: 'while running' },
];
for (const c of FULL_STARTS) {
  test(`a start on a disk full to the last byte (${c.name}) costs nothing stored; room made ${c.room}`, async (t) => {
    const desk = await openDesktop({ driver: false });
    const data = join(desk.home.path, '.local', 'share', 'korvan');
    const kept = `${data}.kept`;
    if (!(await mountTmpfs(c.copied ? kept : data, c.size))) {
      t.skip('mounting a tmpfs was refused (not root): the full-disk case is not run');
      await closeDesktop(desk);
      return;
    }
    try {
      if (c.copied) await unmount(kept);
      const first = await startDriverIn(desk);
      let stored;
      try {
        stored = await storeSome(first);
      } finally {
        await first.quit();
      }
      if (c.copied) {
        // The store made on a roomy disk, copied onto the small one mounted in its place.
        await run('cp', ['-a', `${data}/.`, kept]);
        await mountTmpfs(data, c.size);
        await run('cp', ['-a', `${kept}/.`, data]);
      }
      await dropIndex(data);
      const disk = await fillDisk(data);
      const full = await startDriverIn(desk);
      try {
        await waitFor(async () => /could not be read/.test((await notices(full, 'main')).host), {
          what: 'the notice that the store was not read',
        });
        assert.deepEqual(await keptRecords(full, { folded: false }), { notes: [], profiles: 0 }, 'what the web view reads of the store');
        await fileNotes(full, 'main', 'full', 1);
        if (c.room === 'while running') {
          // The main window shown: the program starts anew once it can read the store, and shows it again.
          await full.request('menu', { item: 'open' });
          await waitFor(async () => (await full.windows()).find((w) => w.label === 'main')?.visible, { what: 'the main window shown' });
          await disk.free();
          await waitFor(() => full.starts() === 2, { what: 'the program started anew', timeoutMs: 60000 });
          await full.waitLoaded('main');
          const back = await waitFor(
            async () => {
              const now = await keptRecords(full);
              return now.notes.length >= stored.notes.length + 1 ? now : null;
            },
            { what: 'the stored notes back', timeoutMs: 15000 },
          ).catch(() => keptRecords(full));
          assert.deepEqual(back, { notes: [...stored.notes, 'full-0'].sort(), profiles: 1 }, 'what is shown once the store reads');
          assert.equal((await full.windows()).find((w) => w.label === 'main')?.visible, true, 'the main window shown again');
          assert.equal(await notices(full, 'main').then((n) => /could not be read|is full/.test(n.host)), false, full.stderr());
          await fileNotes(full, 'main', 'meanwhile', 2);
          await waitFor(async () => (await notices(full, 'main')).save === '', { what: 'the notes saved' });
          await full.quit();
        } else {
          await waitFor(async () => /not saved/.test((await notices(full, 'main')).save), { what: 'the not-saved notice' });
          await full.request('menu', { item: 'quit' });
          await answerQuit({ ...desk, driver: full }, 'alt+q');
          assert.deepEqual(await within(full.exited, 30000, 'still running'), { code: 0, signal: null }, full.stderr());
          await disk.free();
        }
      } finally {
        await full.stop();
      }
      // The meanwhile notes filed while the disk took writes are kept on top of what was stored.
      const meanwhile = c.room === 'while running' ? ['full-0', ...names('meanwhile', 2)] : [];
      const wanted = { notes: [...stored.notes, ...meanwhile].sort(), profiles: 1 };
      const again = await startDriverIn(desk);
      let after;
      try {
        // The logs of the last run are folded into the records a moment after the start.
        after = await waitFor(
          async () => {
            const now = await keptRecords(again);
            return now.notes.length >= wanted.notes.length ? now : null;
          },
          { what: 'the notes folded', timeoutMs: 15000 },
        ).catch(() => keptRecords(again));
      } finally {
        await again.quit();
      }
      t.diagnostic(
        `${c.name}: ${after.notes.length - meanwhile.length} of ${stored.notes.length} notes and ${after.profiles} of 1 profile kept`,
      );
      assert.deepEqual(after, wanted);
    } finally {
      await unmount(data);
      await closeDesktop(desk);
    }
  });
}

test('a home that cannot be written: the page says at start that nothing will be kept', async (t) => {
  const desk = await openDesktop({ driver: false });
  const ro = join(desk.home.path, 'ro');
  if (!(await mountTmpfs(ro, '1m', true))) {
    t.skip('mounting a tmpfs was refused (not root): the read-only home case is not run');
    await closeDesktop(desk);
    return;
  }
  try {
    // With no store folder to hold it, the one-copy lock falls back to the runtime folder, else to
    // /tmp/korvan-<uid>, which another run of this suite on the machine may hold: this test has its own.
    const runtime = join(desk.home.path, 'run');
    await mkdir(runtime, { mode: 0o700 });
    const driver = await startDriverIn(desk, { home: ro, env: { XDG_RUNTIME_DIR: runtime } });
    try {
      await waitFor(async () => /^Nothing you change will be kept/.test((await notices(driver, 'main')).host), {
        what: 'the nothing-kept notice',
      });
      await fileNotes(driver, 'main', 'lost', 1);
      await waitFor(async () => /not saved/.test((await notices(driver, 'main')).save), { what: 'the not-saved notice' });
    } finally {
      await driver.quit();
    }
  } finally {
    await unmount(ro);
    await closeDesktop(desk);
  }
});

/** The local-storage databases under `folder` (as the web view names them). */
async function storeFiles(folder) {
  const out = [];
  for (const e of await readdir(folder, { withFileTypes: true, recursive: true }))
    if (e.name.endsWith('.localstorage')) out.push(join(e.parentPath ?? e.path, e.name));
  return out;
}

/** Whether an unprivileged user can run the driver here (setpriv present, the build readable). */
async function nobodyCanRun() {
  try {
    await run('setpriv', ['--reuid', NOBODY, '--regid', NOBODY, '--clear-groups', 'test', '-x', driverPath]);
    return true;
  } catch {
    return false;
  }
}

/** startDriverIn's options that run the driver as an unprivileged user: it runs `bin`, and through setpriv the driver is its argument. */
const asNobody = {
  bin: '/usr/bin/setpriv',
  args: ['--reuid', NOBODY, '--regid', NOBODY, '--clear-groups', driverPath],
  env: { WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1' },
};

const damages = [
  {
    // Over its write-ahead log too, when a quit under load left one: the log can
    // hold every page of the database, which then still reads as sound.
    name: 'random bytes over the store',
    damage: async (file) => {
      await writeFile(file, randomBytes(64 * 1024));
      if (existsSync(`${file}-wal`)) await writeFile(`${file}-wal`, randomBytes(32 * 1024));
    },
  },
  {
    name: "a folder in the store's place",
    damage: async (file) => {
      await rm(file);
      await mkdir(join(file, 'inside'), { recursive: true });
    },
  },
  { name: 'a store that cannot be read', damage: (file) => chmod(file, 0), nobody: true },
];

for (const c of damages) {
  test(`a damaged store (${c.name}): moved aside unchanged, the page says where, and what follows is kept`, async (t) => {
    if (c.nobody && !(await nobodyCanRun())) {
      t.skip('setpriv cannot run the driver as an unprivileged user here: the unreadable-store case is not run');
      return;
    }
    const desk = await openDesktop({ driver: false });
    const as = c.nobody ? asNobody : {};
    try {
      if (c.nobody) await chown(desk.home.path, Number(NOBODY), Number(NOBODY));
      const start = () => startDriverIn(desk, as);
      const first = await start();
      await fileNotes(first, 'main', 'old', 2);
      await waitFor(async () => (await keptRecords(first)).notes.length === 2, { what: 'the first notes' });
      await first.quit();
      const [file] = await storeFiles(join(desk.home.path, '.local', 'share', 'korvan'));
      assert.ok(file, 'the store exists');
      await c.damage(file);
      const damaged = (await stat(file)).isFile() ? await readFile(file).catch(() => null) : null;

      const second = await start();
      try {
        const note = await waitFor(
          async () => {
            const { host } = await notices(second, 'main');
            return /kept unchanged at (\S+)\./.exec(host)?.[1];
          },
          { what: 'the notice naming where the store went' },
        );
        assert.ok(note.startsWith(`${file}.unreadable-`), note);
        if (damaged) {
          await chmod(note, 0o600);
          assert.deepEqual(await readFile(note), damaged, 'moved aside unchanged');
        } else assert.ok((await stat(join(note, 'inside'))).isDirectory());
        await fileNotes(second, 'main', 'new', 2);
        await waitFor(async () => (await keptRecords(second)).notes.length === 2, { what: 'the new notes' });
      } finally {
        await second.quit();
      }
      const again = await start();
      try {
        assert.deepEqual((await keptRecords(again)).notes, names('new', 2));
        assert.equal((await notices(again, 'main')).host, '', 'nothing more to say at the next start');
      } finally {
        await again.quit();
      }
    } finally {
      await closeDesktop(desk);
    }
  });
}

/** Runs a tool (mount, chown); rejects when it fails. */
const sh = (bin, ...args) => run(bin, args);

// A store that cannot be written, found at start: its folder or files read-only, owned by another user
// (as a start under sudo leaves them), or a read-only bind mount over its folder. The page says so as it
// says a full disk, Quit asks while a change shown is not on the disk, and the store is as it was once
// it can be written again. The permission cases run the program as an unprivileged user (setpriv).
const LOCKED = [
  { name: 'its folder read-only', nobody: true, lock: (dir) => chmod(dir, 0o555), unlock: (dir) => chmod(dir, 0o755) },
  {
    name: 'its files read-only',
    nobody: true,
    lock: async (dir) => {
      for (const f of await readdir(dir)) await chmod(join(dir, f), 0o444);
    },
    unlock: async (dir) => {
      for (const f of await readdir(dir)) await chmod(join(dir, f), 0o644);
    },
  },
  {
    name: 'owned by another user',
    nobody: true,
    lock: (dir) => sh('chown', '-R', '0:0', dir),
    unlock: (dir) => sh('chown', '-R', `${NOBODY}:${NOBODY}`, dir),
  },
  {
    name: 'a read-only bind mount',
    nobody: false,
    lock: async (dir) => {
      await sh('mount', '--bind', dir, dir);
      await sh('mount', '-o', 'remount,bind,ro', dir);
    },
    unlock: (dir) => unmount(dir),
  },
];
for (const c of LOCKED) {
  test(`a store that cannot be written (${c.name}) is told, Quit asks while a note is not on the disk, and the store is kept`, async (t) => {
    if (c.nobody && !(await nobodyCanRun())) {
      t.skip('setpriv cannot run the driver as an unprivileged user here: this case is not run');
      return;
    }
    const desk = await openDesktop({ driver: false });
    const as = c.nobody ? asNobody : {};
    const dir = join(desk.home.path, '.local', 'share', 'korvan', 'localstorage');
    let locked = false;
    try {
      if (c.nobody) await chown(desk.home.path, Number(NOBODY), Number(NOBODY));
      const first = await startDriverIn(desk, as);
      let stored;
      try {
        stored = await storeSome(first);
      } finally {
        await first.quit();
      }
      try {
        await c.lock(dir);
        locked = true;
      } catch (err) {
        t.skip(`the store could not be made unwritable here (${err.message}): this case is not run`);
        return;
      }
      const driver = await startDriverIn(desk, as);
      try {
        await waitFor(async () => /cannot write to|could not be read/.test((await notices(driver, 'main')).host), {
          what: 'the notice that nothing is kept',
        });
        await fileNotes(driver, 'main', 'lost', 1);
        await waitFor(async () => /not saved/.test((await notices(driver, 'main')).save), { what: 'the not-saved notice' });
        await driver.request('menu', { item: 'quit' });
        await Promise.race([
          answerQuit({ ...desk, driver }, 'alt+q'),
          driver.exited.then((how) => {
            throw new Error(`Quit ended the program without asking (${JSON.stringify(how)}): ${driver.stderr()}`);
          }),
        ]);
        assert.deepEqual(await within(driver.exited, 30000, 'still running'), { code: 0, signal: null }, driver.stderr());
      } finally {
        await driver.stop();
      }
      await c.unlock(dir);
      locked = false;
      const again = await startDriverIn(desk, as);
      try {
        const after = await keptRecords(again);
        t.diagnostic(`${c.name}: ${after.notes.length} of ${stored.notes.length} notes and ${after.profiles} of 1 profile kept`);
        assert.deepEqual(after, stored);
      } finally {
        await again.quit();
      }
    } finally {
      if (locked) await c.unlock(dir).catch(() => {});
      await closeDesktop(desk);
    }
  });
}

/** The web processes the program `pid` started (its children named WebKitWebProcess). */
async function webProcesses(pid) {
  const out = [];
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = await readFile(`/proc/${name}/stat`, 'utf8').catch(() => '');
    // pid (comm) state ppid …: the name may hold spaces, so it is read between its parentheses
    const m = /^\d+ \((.*)\) \S+ (\d+)/.exec(stat);
    if (m && m[1].startsWith('WebKitWebProces') && Number(m[2]) === pid) out.push(Number(name));
  }
  return out;
}

/** The summed proportional memory, in MB, of the program `pid` and every process below it (its WebKit helpers). */
async function footprintMb(pid) {
  const parent = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const m = /^\d+ \(.*\) \S+ (\d+)/s.exec(await readFile(`/proc/${name}/stat`, 'utf8').catch(() => ''));
    if (m) parent.set(Number(name), Number(m[1]));
  }
  const below = (p) => p === pid || (parent.has(p) && p !== 1 && below(parent.get(p)));
  let kb = 0;
  for (const p of parent.keys()) {
    if (!below(p)) continue;
    const text = await readFile(`/proc/${p}/smaps_rollup`, 'utf8').catch(() => '');
    kb += Number((/^Pss:\s+(\d+) kB/m.exec(text) ?? [])[1] ?? 0);
  }
  return kb / 1024;
}

/** The four windows, each with a page of its own. */
const ALL_WINDOWS = ['main', 'panel', 'learn', 'profiles'];

test('a page whose web process dies is loaded again, shows what was kept, and the windows share one web process again', async (t) => {
  const desk = await openDesktop({ windows: ALL_WINDOWS, loadedMs: 60000 });
  try {
    const { driver } = desk;
    try {
      await fileNotes(driver, 'main', 'before', 2);
      await waitFor(async () => (await keptRecords(driver)).notes.length === 2, { what: 'the notes stored' });
      for (const label of ALL_WINDOWS) await driver.eval(label, `window.__e2eBefore = true; return null;`);
      const web = await webProcesses(driver.pid);
      assert.equal(web.length, 1, 'the four windows share one web process');
      const before = await footprintMb(driver.pid);
      for (const pid of web) process.kill(pid, 'SIGKILL');
      await waitFor(
        () =>
          driver.eval(
            'main',
            `return !window.__e2eBefore && document.readyState === 'complete' && document.querySelectorAll('#pane-journal .jr-text').length === 2`,
          ),
        { what: 'the page loaded again with its notes', timeoutMs: 60000 },
      );
      for (const label of ['panel', 'learn', 'profiles'])
        await waitFor(() => driver.eval(label, `return !window.__e2eBefore && document.readyState === 'complete' && !!window.__KORVAN__`), {
          what: `the page of ${label} loaded again`,
          timeoutMs: 60000,
        });
      assert.equal((await webProcesses(driver.pid)).length, 1, 'the pages loaded again share one web process, as at start');
      const after = await footprintMb(driver.pid);
      t.diagnostic(`memory of the program and its helpers: ${before.toFixed(0)} MB before the crash, ${after.toFixed(0)} MB after`);
      await fileNotes(driver, 'main', 'after', 1);
      await waitFor(async () => (await keptRecords(driver)).notes.length === 3, { what: 'a note filed after it stored' });
      assert.match(driver.stderr(), /its web process crashed; loading it again/);
    } finally {
      await driver.quit();
    }
  } finally {
    await closeDesktop(desk);
  }
});

test("no tray: the panel shows and says that no tray is running; its notes are kept, and its notice's Quit ends the program", async () => {
  // No window is waited for at start: the panel is, once it shows by itself.
  const desk = await openDesktop({ env: { KORVAN_E2E_TRAY_CHECK: '1' }, windows: [] });
  try {
    const { display, driver } = desk;
    try {
      await waitFor(() => driver.eval('main', `return window.__KORVAN__.window('is_visible', 'panel')`), {
        what: 'the panel shown',
        timeoutMs: 30000,
      });
      await driver.waitLoaded('panel');
      await waitFor(async () => /No notification area/.test((await notices(driver, 'panel')).host), { what: 'the no-tray notice' });
      await driver.painted('panel');
      await screenshot(display, 'desktop-no-tray-panel');
      await fileNotes(driver, 'panel', 'panel', 2);
      await waitFor(async () => (await keptRecords(driver)).notes.length === 2, { what: 'the notes stored' });
      // Nothing else can end it here: the notice offers Quit, and it cannot be dismissed away.
      const buttons = await driver.eval('panel', `return [...document.querySelectorAll('#host-notice button')].map((b) => b.textContent)`);
      assert.deepEqual(buttons, ['Quit KORVAN']);
      await driver.eval('panel', `document.querySelector('#host-notice [data-notice="quit"]').click(); return null;`);
      assert.deepEqual(await within(driver.exited, 30000, 'still running'), { code: 0, signal: null }, driver.stderr());
    } finally {
      await driver.stop();
    }
    assert.deepEqual((await restartCount(desk)).notes, names('panel', 2));
  } finally {
    await closeDesktop(desk);
  }
});
