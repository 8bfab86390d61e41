// Runs every end-to-end test file (e2e/<suite>/*.test.mjs) with node's test runner.
// usage: node e2e/run.mjs [suite ...]     e.g. node e2e/run.mjs web
import { readdirSync, existsSync } from 'node:fs';
import { basename, join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { spawnSync } from 'node:child_process';
import { availableParallelism, freemem } from 'node:os';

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
for (const batch of [together, ...alone.map((f) => [f])]) {
  if (batch.length === 0) continue;
  const r = spawnSync(process.execPath, ['--test', `--test-concurrency=${jobs}`, ...batch], { stdio: 'inherit' });
  if (r.status !== 0) status = r.status ?? 1;
}
process.exit(status);
