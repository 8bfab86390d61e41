// Sync stall benchmark: the built page signed in to an account of 20,000
// profiles it has never seen (a first sync of a large account), answered in
// one page. Figure: the longest gap between the ticks of a 4 ms timer in the
// page, from the answer's release until the received profiles are folded
// into the stored record and the page is idle again (median of three runs),
// beside the floor: the same sync bringing no profile. Printed with the
// target; nothing fails.
// usage: node bench/syncStall.bench.mjs [runs]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, newContext, newPage, startServer } from '../e2e/lib/browser.mjs';
import { SETTINGS } from '../e2e/lib/fixtures.mjs';
import { startSyncServer } from '../e2e/lib/syncServer.mjs';
import { waitFor } from '../e2e/lib/wait.mjs';
import { median } from './pageTiming.mjs';

const RUNS = Number(process.argv[2] ?? 3);
const RECEIVED = 20_000;
const TARGET_MS = 200;
const TICK_MS = 4;
/** After the fold, the page's idle work on the record's text goes on for a moment; it counts. */
const AFTER_MS = 2_000;
const ACCOUNT = 'korvan.account.v1';

const sync = await startSyncServer({ pageSize: RECEIVED });
const out = mkdtempSync(join(tmpdir(), 'korvan-stall-bench-'));
const built = spawnSync('npx', ['vite', 'build', '--outDir', out, '--emptyOutDir', '--logLevel', 'error'], {
  env: { ...process.env, KORVAN_HOSTS: sync.hostsFile },
  stdio: 'inherit',
});
if (built.status !== 0) throw new Error('the page did not build');
const server = await startServer(out);
const browser = await launchBrowser();

// Small profiles: the received batch's log and the record it is folded into fit in local storage side by side.
const profile = (n, at) => ({
  kind: 'profile',
  id: `s${n}`,
  updatedAt: at,
  payload: { name: `P${n}`, lagnaSign: n % 12, moonSign: (n * 7) % 12, updatedAt: at },
});

/** One first sync of an account of `received` profiles; the longest gap between the page's ticks, ms. */
async function longestStall(received, run) {
  const email = `stall-${received}-${run}@example.com`;
  const token = sync.createAccount(email);
  sync.put(
    email,
    Array.from({ length: received }, (_, n) => profile(n, Date.UTC(2026, 0, 1) + n)),
  );
  const syncs = () => sync.requests.filter((r) => r.path === '/api/sync').length;
  const before = syncs();
  sync.switches.hold = (path) => path === '/api/sync';
  const context = await newContext(browser, {
    timezoneId: 'Asia/Kolkata',
    storage: {
      [SETTINGS]: JSON.stringify({ tab: 'snapshot' }),
      [ACCOUNT]: JSON.stringify({ token, email, since: 1, cursor: 0 }),
    },
  });
  const { page } = await newPage(context, server.url);
  await waitFor(() => syncs() > before, { what: 'the first sync asked', timeoutMs: 60_000, stepMs: 20 });
  await page.waitForSelector('.pane.is-active .card');
  // The start's own work is done before the ticks begin.
  await page.waitForTimeout(1_000);
  await page.evaluate((tickMs) => {
    const ticks = [];
    globalThis.__ticks = ticks;
    globalThis.__ticker = setInterval(() => ticks.push(performance.now()), tickMs);
  }, TICK_MS);
  // A window's log of a record (`<key>.log.<id>`), which the writer folds and the window then trims.
  const waiting = () => page.evaluate(() => Object.keys(localStorage).some((k) => /\.log\.[^.]+$/.test(k)));
  sync.release();
  if (received > 0) {
    // The received profiles logged, then folded into the record and the log trimmed.
    await waitFor(waiting, { what: 'the merge logged', timeoutMs: 60_000, stepMs: 20 });
    await waitFor(async () => !(await waiting()), { what: 'the merge folded', timeoutMs: 60_000, stepMs: 50 });
  } else await page.waitForTimeout(500);
  await page.waitForTimeout(AFTER_MS);
  const gap = await page.evaluate(() => {
    clearInterval(globalThis.__ticker);
    const ticks = globalThis.__ticks;
    let most = 0;
    for (let i = 1; i < ticks.length; i++) most = Math.max(most, ticks[i] - ticks[i - 1]);
    return most;
  });
  if (received > 0) {
    const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '{}').profiles?.length ?? 0, SETTINGS);
    if (stored !== received) throw new Error(`${stored} of ${received} profiles stored`);
  }
  await context.close();
  return gap;
}

const figures = {};
for (const received of [RECEIVED, 0]) {
  const gaps = [];
  for (let run = 0; run < RUNS; run++) gaps.push(await longestStall(received, run));
  figures[received] = median(gaps);
  console.log(`  ${received.toLocaleString('en')} received: ${gaps.map((g) => g.toFixed(0)).join(', ')} ms`);
}
console.log(
  `Longest stall of a first sync of ${RECEIVED.toLocaleString('en')} profiles (ticks of ${TICK_MS} ms): ${figures[RECEIVED].toFixed(0)} ms (target < ${TARGET_MS}), floor ${figures[0].toFixed(0)} ms (no profile received)`,
);

await browser.close();
await server.close();
sync.close();
rmSync(out, { recursive: true, force: true });
