// The setup program at its edges: an uninstall whose entry cannot be read or
// names another install, an install onto a target too full for it (a small
// tmpfs, root only: skipped, and said, elsewhere), a folder whose name holds
// "%" and other characters that launchers must escape (started by gio when it
// is there), and a temporary folder that is shared or takes no file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { chmod, chown, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { startDisplay, tempHome, startDriver, programEnv, waitFor, setupDriverPath, payloadPath } from '../lib/desktop.mjs';

const run = promisify(execFile);
let display;
let home;
let tmp;

before(async () => {
  display = await startDisplay();
  home = await tempHome();
  tmp = join(home.path, 'tmp');
  await mkdir(tmp);
});

after(async () => {
  await home?.remove();
  await display?.close();
});

const cardState = (driver) => driver.eval('main', `return [...document.querySelectorAll('.state.is-on')].map((s) => s.id.slice(2)).join()`);

/** Runs one card (`bin` with `args`, the temporary folder `temp`) to its end: install into `dir`, or uninstall;
 *  resolves to {state, err, lede, foot}. */
async function runCard(bin, args, dir, temp = tmp) {
  const driver = await startDriver(display, home.path, { bin, args, env: { TMPDIR: temp } });
  try {
    await driver.waitLoaded('main');
    await waitFor(() => driver.eval('main', `return document.getElementById('ver').textContent !== '—'`), { what: 'the probe' });
    await driver.eval(
      'main',
      `${dir ? `document.getElementById('dir').value = ${JSON.stringify(dir)};` : ''}
       document.getElementById('btn-go').click(); return null;`,
    );
    const state = await waitFor(
      async () => {
        const s = await cardState(driver);
        return s === 'done' || s === 'error' ? s : null;
      },
      { timeoutMs: 30000, what: 'the end of the run' },
    );
    const text = (id) => driver.eval('main', `return document.getElementById('${id}').textContent`);
    return { state, err: await text('err'), lede: await text('done-lede'), foot: await text('foot-note') };
  } finally {
    await driver.eval('main', `document.getElementById('btn-cancel').click(); return null;`).catch(() => {});
    await driver.quit();
  }
}
const install = (dir, temp) => runCard(setupDriverPath, [], dir, temp);
const uninstall = (dir, temp) => runCard(join(dir, 'uninstall.exe'), ['--uninstall'], undefined, temp);

const registryFile = () => join(home.path, '.config', 'korvan', 'registry.json');
const entryFolder = () => {
  const r = JSON.parse(readFileSync(registryFile(), 'utf8'));
  return r.keys?.Software?.keys?.Microsoft?.keys?.Windows?.keys?.CurrentVersion?.keys?.Uninstall?.keys?.KORVAN?.values?.InstallLocation
    ?.text;
};

test('the uninstaller removes its own install whatever the entry says, and never another one', async () => {
  const a = join(home.path, 'apps', 'A');
  const b = join(home.path, 'apps', 'B');
  assert.equal((await install(a)).state, 'done');
  assert.equal((await install(b)).state, 'done');
  assert.equal(entryFolder(), b);

  // A's uninstaller, with the entry naming B: A goes, B and its entry stay.
  const first = await uninstall(a);
  assert.deepEqual([first.state, first.lede], ['done', 'KORVAN has been removed.']);
  assert.equal(existsSync(join(a, 'korvan.exe')), false);
  assert.ok(existsSync(join(b, 'korvan.exe')), 'the other install stays');
  assert.equal(entryFolder(), b);

  // An entry that cannot be read: B's uninstaller still removes B.
  await writeFile(registryFile(), '{"keys": {"Software": trunc');
  const second = await uninstall(b);
  assert.equal(second.state, 'done', second.err);
  assert.equal(existsSync(join(b, 'korvan.exe')), false);
});

test("an install onto a full target fails with the disk's reason, keeps the program it wrote and leaves no partial file", async (t) => {
  const target = join(home.path, 'small');
  await mkdir(target, { recursive: true });
  // Room for the program but not for its uninstaller beside it.
  const size = statSync(payloadPath).size + 256 * 1024;
  try {
    await run('mount', ['-t', 'tmpfs', '-o', `size=${size}`, 'tmpfs', target]);
  } catch {
    t.skip('mounting a tmpfs was refused (not root): the full-target case is not run');
    return;
  }
  try {
    const dir = join(target, 'KORVAN');
    const result = await install(dir);
    assert.equal(result.state, 'error');
    assert.equal(result.err, 'cannot write the uninstaller: No space left on device (os error 28)');
    // Nothing is rolled back: the program written before the failure stays, whole.
    assert.equal(statSync(join(dir, 'korvan.exe')).size, statSync(payloadPath).size);
    assert.deepEqual(readdirSync(dir), ['korvan.exe']);
  } finally {
    await run('umount', ['-l', target]).catch(() => {});
  }
});

/** The arguments of an Exec line, read by the Desktop Entry rules: string escapes, then the quoting and "%%". */
function execArguments(line) {
  const value = line.replace(/\\([\\sntr])/g, (_, c) => ({ '\\': '\\', s: ' ', n: '\n', t: '\t', r: '\r' })[c]);
  const args = [];
  let arg = null;
  let quoted = false;
  for (let i = 0; i < value.length; i++) {
    const c = value[i];
    if (c === ' ' && !quoted) {
      if (arg !== null) args.push(arg);
      arg = null;
    } else if (c === '"') {
      quoted = !quoted;
      arg ??= '';
    } else if (c === '\\' && quoted) {
      assert.match(value[i + 1] ?? '', /["`$\\]/, `an escape of its own in ${line}`);
      arg = (arg ?? '') + value[++i];
    } else if (c === '%') {
      assert.equal(value[i + 1], '%', `a field code in ${line}`);
      arg = (arg ?? '') + value[++i];
    } else arg = (arg ?? '') + c;
  }
  assert.ok(!quoted, `an open quote in ${line}`);
  if (arg !== null) args.push(arg);
  return args;
}

test('a folder with "%", quotes and a dollar sign gives launchers that start the program exactly', async (t) => {
  const dir = join(home.path, '100% "odd" $HOME `x` \\ folder');
  const program = join(dir, 'korvan.exe');
  assert.equal((await install(dir)).state, 'done');
  const file = join(home.path, '.local', 'share', 'applications', 'korvan.desktop');
  const launcher = readFileSync(file, 'utf8');
  const exec = /^Exec=(.*)$/m.exec(launcher)?.[1];
  assert.ok(exec, launcher);
  // GLib looks the first argument up before it expands "%%": it must be a path without one.
  assert.deepEqual(execArguments(exec), ['/bin/sh', '-c', 'exec "$0"', program]);
  assert.ok(existsSync(program));

  const gio = ['/usr/bin/gio', '/bin/gio'].find(existsSync);
  if (!gio) t.skip('gio (libglib2.0-bin) is missing: the launcher is not started');
  else {
    // gio ends once the program is started, but the program would hold open any pipe it was given.
    const launched = spawn(gio, ['launch', file], { env: programEnv(display, home.path), stdio: 'ignore' });
    const [code] = await once(launched, 'exit');
    assert.equal(code, 0, 'gio launch takes the launcher');
    // The started program takes its instance socket; the uninstall below ends it.
    await waitFor(() => existsSync(join(home.path, '.local', 'share', 'korvan', 'instance.sock')), {
      timeoutMs: 60000,
      what: 'the program started by gio launch',
    });
  }
  assert.equal((await uninstall(dir)).state, 'done');
});

/** The setup logs and clean-up scripts made with names of their own in `folder`. */
const privateFiles = (folder) => readdirSync(folder).filter((f) => /^korvan-(setup-.{6}\.log|cleanup-.{6}\.sh)$/.test(f));

test('files of the old fixed names in a shared temporary folder change nothing, and each run makes its own', async () => {
  const shared = join(home.path, 'shared');
  await mkdir(shared);
  await chmod(shared, 0o1777);
  const theirs = ['korvan-setup.log', 'korvan-cleanup.sh'].map((f) => join(shared, f));
  for (const f of theirs) {
    await writeFile(f, 'theirs\n');
    // Another user's, where the test may make one so (root): nobody's.
    await chown(f, 65534, 65534).catch(() => {});
  }
  const before = theirs.map((f) => ({ ...statSync(f), text: readFileSync(f, 'utf8') }));
  const dir = join(home.path, 'shared-install');
  assert.equal((await install(dir, shared)).state, 'done');
  const removed = await uninstall(dir, shared);
  assert.deepEqual([removed.state, removed.lede, removed.foot], ['done', 'KORVAN has been removed.', '']);
  await waitFor(() => !existsSync(dir), { timeoutMs: 10000, what: 'the clean-up script to remove the folder' });
  theirs.forEach((f, i) => {
    const now = statSync(f);
    assert.deepEqual([now.ino, now.uid, readFileSync(f, 'utf8')], [before[i].ino, before[i].uid, before[i].text], f);
  });
  const logs = privateFiles(shared).filter((f) => f.endsWith('.log'));
  assert.equal(logs.length, 2, 'one log for each run');
  for (const f of logs) assert.equal(statSync(join(shared, f)).mode & 0o777, 0o600, f);
  await waitFor(() => privateFiles(shared).every((f) => f.endsWith('.log')), { what: 'the script to delete itself' });
});

test('a temporary folder that takes no file is told on the card, and an uninstall that cannot clean up is no success', async () => {
  const dir = join(home.path, 'no-temp');
  assert.equal((await install(dir)).state, 'done');
  const missing = join(home.path, 'missing-temp');
  const result = await uninstall(dir, missing);
  assert.equal(result.foot, `No setup log: cannot create the setup log in ${missing}: No such file or directory (os error 2)`);
  assert.equal(result.state, 'error');
  assert.equal(
    result.err,
    `KORVAN is removed, but ${join(dir, 'uninstall.exe')} and its folder stay: cannot create the clean-up script in ${missing}: No such file or directory (os error 2)`,
  );
  assert.equal(existsSync(join(dir, 'korvan.exe')), false);
});

test('what an interrupted reinstall left goes with the uninstall, and a folder kept by files of the user is said, not "removed"', async () => {
  const dir = join(home.path, 'interrupted');
  assert.equal((await install(dir)).state, 'done');
  // A reinstall ended while it wrote the program leaves its partial file.
  await writeFile(join(dir, 'korvan.exe.partial'), 'half of a program');
  const removed = await uninstall(dir);
  assert.deepEqual([removed.state, removed.lede], ['done', 'KORVAN has been removed.']);
  await waitFor(() => !existsSync(dir), { timeoutMs: 10000, what: 'the clean-up script to remove the folder' });

  const kept = join(home.path, 'with-notes');
  assert.equal((await install(kept)).state, 'done');
  await writeFile(join(kept, 'notes.txt'), 'the user’s own');
  const stays = await uninstall(kept);
  assert.deepEqual(
    [stays.state, stays.lede],
    ['done', `KORVAN is uninstalled, but its folder ${kept} stays: it holds files that are not KORVAN's (notes.txt).`],
  );
  assert.equal(existsSync(join(kept, 'korvan.exe')), false);
  assert.equal(readFileSync(join(kept, 'notes.txt'), 'utf8'), 'the user’s own');
});

test('a configuration folder that takes no new folder: the card says which folder could not be made and why', async (t) => {
  const ro = join(home.path, '.config', 'Microsoft');
  await mkdir(ro, { recursive: true });
  try {
    await run('mount', ['-t', 'tmpfs', '-o', 'size=64k,ro', 'tmpfs', ro]);
  } catch {
    t.skip('mounting a tmpfs was refused (not root): the read-only case is not run');
    return;
  }
  try {
    const result = await install(join(home.path, 'ro-config'));
    assert.equal(result.state, 'error');
    assert.equal(result.err, `cannot create ${join(ro, 'Windows', 'Start Menu', 'Programs')}: Read-only file system (os error 30)`);
  } finally {
    await run('umount', ['-l', ro]).catch(() => {});
  }
});
