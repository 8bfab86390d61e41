/**
 * Save-path benchmark: what 20 profile edits and one received sync merge
 * cost the page besides the writes themselves: the calendar month and the
 * coming sign changes computed again for the next render, and the sync
 * exchanges scheduled. A render here reads both caches, as the Kaala tab
 * (the month) and the header's drawers (the changes) do.
 */
import { loadHosts } from '../config/hosts.mjs';
import { appVersion } from '../config/version.mjs';
import { mergeSyncRecords, type SyncMerge } from '../src/account/syncMerge';
import { syncListsOf, type SyncRecord } from '../src/account/syncRecords';
import { calendarMonth, nextChanges, type GeoPoint } from '../src/engine';
import { wholeMonthSteps } from '../src/engine/testing/monthSteps';
import { MonthCache, NextChangesCache } from '../src/caches/searches';
import { patchProfile } from '../src/profiles/actions';
import { memoryStorage } from '../src/storage/testing/memoryStorage';
import { writesSettled } from '../src/storage/storage';

// What the page's build fixes in its text (see vite.config.ts), set before the frame's modules load.
Object.assign(globalThis, { __KORVAN_HOSTS__: loadHosts(), __KORVAN_VERSION__: appVersion() });

const EDITS = 20;
const PROFILE = { id: 'p-bench', name: 'Bench', lagnaSign: 1, moonSign: 2, updatedAt: 1 };

globalThis.localStorage = memoryStorage({
  'korvan.settings.v1': JSON.stringify({ tab: 'kaala', profiles: [PROFILE], activeProfile: PROFILE.id }),
});
const { MainApp } = await import('../src/main/mainApp');
const { profileHost } = await import('../src/main/profileWiring');

/** Time and count of the recomputations, by cache. */
const spent = { month: { n: 0, ms: 0 }, changes: { n: 0, ms: 0 } };
function timed<A extends unknown[], R>(what: keyof typeof spent, fn: (...args: A) => R): (...args: A) => R {
  return (...args) => {
    const t0 = performance.now();
    const out = fn(...args);
    spent[what].ms += performance.now() - t0;
    spent[what].n += 1;
    return out;
  };
}

// A page without elements: the save notice and the header find nothing to update.
const app = new MainApp({ getElementById: () => null, querySelector: () => null, querySelectorAll: () => [] } as unknown as Document);
const writable = app as unknown as { months: MonthCache; changes: NextChangesCache };
// each month computed whole when begun, so that its whole cost is timed
writable.months = new MonthCache(
  timed('month', (year: number, month: number, place: GeoPoint) => wholeMonthSteps(calendarMonth(year, month, place))),
);
writable.changes = new NextChangesCache(timed('changes', (at: Date) => nextChanges(at)));
app.render = () => {
  app.months.get(app.selected, app.place());
  app.changes.get(app.readingInstant(), app.now());
};
let scheduled = 0;
app.account.scheduleSync = () => void (scheduled += 1);

app.render();
const reset = () => {
  spent.month = { n: 0, ms: 0 };
  spent.changes = { n: 0, ms: 0 };
  scheduled = 0;
};
const line = (what: string) =>
  `  ${what.padEnd(24)} month ${spent.month.n}× ${spent.month.ms.toFixed(1).padStart(7)} ms   changes ${spent.changes.n}× ${spent.changes.ms
    .toFixed(1)
    .padStart(7)} ms   syncs scheduled ${scheduled}`;

console.log(`KORVAN save-path benchmark (Node ${process.version}, totals)`);
reset();
for (let i = 0; i < EDITS; i++) {
  patchProfile(profileHost(app), PROFILE.id, { name: `Bench ${i}` });
  await writesSettled();
}
console.log(line(`${EDITS} profile edits`));
reset();
const received: SyncRecord[] = [
  { kind: 'profile', id: 'p-received', updatedAt: Date.now(), payload: { name: 'Received', lagnaSign: 3, moonSign: 4 } },
];
const merge = (app.account as unknown as { storeMerge(m: SyncMerge): Promise<boolean> }).storeMerge(
  mergeSyncRecords(syncListsOf(app.settings), received),
);
await merge;
await writesSettled();
console.log(line('one sync merge'));
reset();
void app.save({ place: { name: 'Tokyo', lat: 35.6762, lon: 139.6503, tz: 'Asia/Tokyo' } });
await writesSettled();
console.log(line('one change of place'));
