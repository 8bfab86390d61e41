// Runs every end-to-end test file (e2e/<suite>/*.test.mjs) with node's test runner.
// usage: node e2e/run.mjs [suite ...]     e.g. node e2e/run.mjs web
import { readdirSync, existsSync } from 'node:fs';
import { basename, join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { spawnSync } from 'node:child_process';
import { availableParallelism, freemem, tmpdir, userInfo } from 'node:os';

const root = dirname(fileURLToPath(import.meta.url));
const suites = process.argv.slice(2).length
  ? process.argv.slice(2)
  : readdirSync(root, { withFileTypes: true })
      .filter((d) => d.isDirectory() && d.name !== 'lib' && d.name !== 'out')
      .map((d) => d.name);
const files = suites.flatMap((s) =>
  existsSync(join(root, s))
    ? readdirSync(join(root, s))
        .filter((f) => f.endsWith('.test.mjs'))
        .map((f) => join(root, s, f))
    : [],
);
if (files.length === 0) {
  console.error('e2e: no test files found');
  process.exit(1);
}
// The page's tests serve the built page: without it their set-up fails while the
// browser it launched alongside keeps the test process alive, so stop here instead.
if (files.some((f) => basename(dirname(f)) === 'web') && !existsSync(join(root, '..', 'dist', 'index.html'))) {
  console.error('e2e: dist/index.html is missing; build the page first (make web)');
  process.exit(1);
}
// Tests that load the machine on purpose run by themselves, after the others;
// so do those that install: setup ends every korvan.exe of the user, as it is
// meant to, which would end another file's installed copy mid-test.
const ALONE = new Set(['quit.test.mjs', 'install.test.mjs', 'edges.test.mjs']);
// Those would also end the installed copy of another run of this suite by the same
// user on this machine, so they take a lock that every such run shares.
const INSTALLS = new Set(['install.test.mjs', 'edges.test.mjs']);
const INSTALL_LOCK = join(process.env.XDG_RUNTIME_DIR || tmpdir(), `korvan-e2e-install-${userInfo().uid}.lock`);
const alone = files.filter((f) => ALONE.has(basename(f)));
const together = files.filter((f) => !ALONE.has(basename(f)));
// As many files at once as the process has cores (its affinity counted, as under
// taskset), and no more than there is memory for: a page's file runs a Chromium
// of its own, a desktop file a WebKit program on an X display of its own.
// KORVAN_E2E_JOBS sets the number instead.
const FILE_MEMORY = 768 * 1024 * 1024;
const jobs = Number(process.env.KORVAN_E2E_JOBS) || Math.max(1, Math.min(availableParallelism(), Math.floor(freemem() / FILE_MEMORY)));
console.log(`e2e: ${files.length} files, ${jobs} at a time`);
let status = 0;
const BUSY = 200; // flock's exit code when the lock is held and -n was given
for (const batch of [together, ...alone.map((f) => [f])]) {
  if (batch.length === 0) continue;
  const command = [process.execPath, '--test', `--test-concurrency=${jobs}`, ...batch];
  let r;
  if (INSTALLS.has(basename(batch[0]))) {
    r = spawnSync('flock', ['-o', '-n', '-E', String(BUSY), INSTALL_LOCK, ...command], { stdio: 'inherit' });
    if (r.status === BUSY) {
      console.log(`e2e: another run's install tests hold ${INSTALL_LOCK}; ${basename(batch[0])} waits for them`);
      r = spawnSync('flock', ['-o', INSTALL_LOCK, ...command], { stdio: 'inherit' });
    }
  } else {
    r = spawnSync(command[0], command.slice(1), { stdio: 'inherit' });
  }
  if (r.error) console.error(`e2e: ${basename(batch[0])} did not run: ${r.error.message}`);
  if (r.status !== 0) status = r.status ?? 1;
}
process.exit(status);
