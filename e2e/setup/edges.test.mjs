// The setup program at its edges: an uninstall whose entry cannot be read or
// names another install, an install onto a target too full for it (a small
// tmpfs, root only: skipped, and said, elsewhere), and a folder whose name
// holds "%" and other characters that launchers must escape.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { startDisplay, tempHome, startDriver, waitFor, setupDriverPath, payloadPath } from '../lib/desktop.mjs';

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

/** Runs one card (`bin` with `args`) to its end: install into `dir`, or uninstall; resolves to {state, err, lede}. */
async function runCard(bin, args, dir) {
  const driver = await startDriver(display, home.path, { bin, args, env: { TMPDIR: tmp } });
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
    return { state, err: await text('err'), lede: await text('done-lede') };
  } finally {
    await driver.eval('main', `document.getElementById('btn-cancel').click(); return null;`).catch(() => {});
    await driver.quit();
  }
}
const install = (dir) => runCard(setupDriverPath, [], dir);
const uninstall = (dir) => runCard(join(dir, 'uninstall.exe'), ['--uninstall']);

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

test('an install onto a full target fails and leaves nothing of its own', async (t) => {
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
    assert.match(result.err, /No space left on device/);
    assert.equal(existsSync(join(dir, 'korvan.exe')), false, 'no program is left without its uninstaller');
    assert.equal(existsSync(dir), false, 'the folder it made goes too');
  } finally {
    await run('umount', ['-l', target]).catch(() => {});
  }
});

/** The program of an Exec line, read by the Desktop Entry rules: string escapes, then "%%", then the quoting. */
function execProgram(line) {
  const value = line.replace(/\\([\\sntr])/g, (_, c) => ({ '\\': '\\', s: ' ', n: '\n', t: '\t', r: '\r' })[c]);
  assert.ok(!/%[^%]/.test(value.replace(/%%/g, '')), `a lone % in ${line}`);
  const unfielded = value.replace(/%%/g, '%');
  const m = /^"((?:[^"\\`$]|\\["`$\\])*)"$/.exec(unfielded);
  assert.ok(m, `one quoted argument: ${unfielded}`);
  return m[1].replace(/\\(["`$\\])/g, '$1');
}

test('a folder with "%", quotes and a dollar sign gives launchers that name the program exactly', async () => {
  const dir = join(home.path, '100% "odd" $HOME `x` \\ folder');
  assert.equal((await install(dir)).state, 'done');
  const launcher = readFileSync(join(home.path, '.local', 'share', 'applications', 'korvan.desktop'), 'utf8');
  const exec = /^Exec=(.*)$/m.exec(launcher)?.[1];
  assert.ok(exec, launcher);
  const program = execProgram(exec);
  assert.equal(program, join(dir, 'korvan.exe'));
  assert.ok(existsSync(program));
  assert.equal((await uninstall(dir)).state, 'done');
});
