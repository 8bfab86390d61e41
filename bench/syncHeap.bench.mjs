// Sync benchmark: the built page signed in to an account of 2,000 profiles on
// the loopback sync service. Figures: the heap after garbage collection per
// "Sync now" over 60 syncs (its growth per sync), and one "Sync now" alone
// beside one with a second window of the same computer open (medians, from
// the click to the card's notice). Printed with the targets; nothing fails.
// usage: node bench/syncHeap.bench.mjs [syncs]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, newContext, newPage, startServer } from '../e2e/lib/browser.mjs';
import { SETTINGS } from '../e2e/lib/fixtures.mjs';
import { startSyncServer } from '../e2e/lib/syncServer.mjs';
import { waitFor } from '../e2e/lib/wait.mjs';
import { median } from './pageTiming.mjs';

const SYNCS = Number(process.argv[2] ?? 60);
const PROFILES = 2_000;
const ACCOUNT = 'korvan.account.v1';
const PASSWORD = 'correct horse battery';
const TIMED_WITH_TWO = 10;

const sync = await startSyncServer();
// The service's address is fixed when the page is built: a build of its own, pointed at this service.
const out = mkdtempSync(join(tmpdir(), 'korvan-sync-bench-'));
const built = spawnSync('npx', ['vite', 'build', '--outDir', out, '--emptyOutDir', '--logLevel', 'error'], {
  env: { ...process.env, KORVAN_HOSTS: sync.hostsFile },
  stdio: 'inherit',
});
if (built.status !== 0) throw new Error('the page did not build');
const server = await startServer(out);
const browser = await launchBrowser();

const email = 'bench@example.com';
const token = sync.createAccount(email, PASSWORD);
const profiles = Array.from({ length: PROFILES }, (_, i) => ({
  id: `p-${i}`,
  name: `Profile ${i}`,
  lagnaSign: i % 12,
  moonSign: 2,
  updatedAt: 1_000 + i,
}));
const context = await newContext(browser, {
  timezoneId: 'Asia/Kolkata',
  storage: {
    [SETTINGS]: JSON.stringify({ tab: 'settings', profiles, activeProfile: 'p-0' }),
    [ACCOUNT]: JSON.stringify({ token, email, since: 1, cursor: 0 }),
  },
});
const { page } = await newPage(context, server.url);
const syncsMade = () => sync.requests.filter((r) => r.path === '/api/sync').length;
const card = () =>
  page.evaluate(() => ({
    busy: Boolean(document.querySelector('.acc-layer button:disabled')),
    done: document.querySelector('.acc-layer .ss-ok, .acc-layer .ss-warn')?.textContent ?? null,
  }));
const syncedCount = () => page.evaluate((k) => Object.keys(JSON.parse(localStorage.getItem(k) ?? '{}').synced ?? {}).length, ACCOUNT);
await waitFor(async () => (await syncedCount()) >= PROFILES, { what: 'the first sync', timeoutMs: 120_000, stepMs: 100 });
await page.click('#btn-account');
await page.waitForSelector('.acc-layer.is-open .acc-card');

/** One "Sync now", from the click to the card's notice; ms. */
async function syncNow() {
  const before = syncsMade();
  const t0 = performance.now();
  await page.click('#acc-sync');
  await waitFor(
    async () => {
      const c = await card();
      return syncsMade() > before && !c.busy && c.done !== null;
    },
    { what: 'the sync', timeoutMs: 60_000, stepMs: 5 },
  );
  return performance.now() - t0;
}

const cdp = await context.newCDPSession(page);
async function heapAfterGc() {
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  return (await cdp.send('Runtime.getHeapUsage')).usedSize;
}

for (let i = 0; i < 5; i++) await syncNow();
const heap0 = await heapAfterGc();
const alone = [];
for (let i = 0; i < SYNCS; i++) alone.push(await syncNow());
const heap1 = await heapAfterGc();
const second = await newPage(context, server.url);
await second.page.waitForSelector('.pane.is-active .card');
// The clicked window is the one in front, as a user's is: a page behind another tab
// has its timers slowed to one a second, which would be timed instead of the sync.
await page.bringToFront();
for (let i = 0; i < 3; i++) await syncNow();
const withTwo = [];
for (let i = 0; i < TIMED_WITH_TWO; i++) withTwo.push(await syncNow());

const kb = (b) => (b / 1024).toFixed(1);
console.log(
  `heap after GC: ${kb(heap0)} KB → ${kb(heap1)} KB over ${SYNCS} syncs: ${kb((heap1 - heap0) / SYNCS)} KB per sync (target ≤ 20)`,
);
const alonaMs = median(alone);
const twoMs = median(withTwo);
console.log(
  `Sync now: ${alonaMs.toFixed(0)} ms alone, ${twoMs.toFixed(0)} ms with a second window (${(twoMs / alonaMs).toFixed(2)}×, target ≤ 2×)`,
);

await browser.close();
await server.close();
sync.close();
rmSync(out, { recursive: true, force: true });
