/**
 * Profile sync benchmark: merging a large answer of the sync service into
 * the lists and storing its decision on the record, as the page does for one
 * sync's exchange on its thread.
 */
import { mergeSyncRecords } from '../src/account/syncMerge';
import { syncListsOf, type SyncRecord } from '../src/account/syncRecords';
import type { ProfileFields } from '../src/profiles/profileOps';
import { applyProfileOps } from '../src/profiles/profileOps';
import type { Profile } from '../src/profiles/profiles';
import { runAll } from './harness';

const RECEIVED = 20_000;
const BASE = Date.UTC(2026, 0, 1);

const profile = (n: number, updatedAt: number): Profile => ({
  id: `p-bench-${n}`,
  name: `Profile ${n}`,
  lagnaSign: n % 12,
  moonSign: (n * 7) % 12,
  natal: {},
  updatedAt,
  birth: { date: '1990-03-05', time: '10:30', lat: 16.2, lon: 80.6, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'Tenali' },
});

/** Half the received profiles are newer copies of local ones, half are new; one in ten is a deletion. */
const LOCAL: ProfileFields = {
  profiles: Array.from({ length: RECEIVED / 2 }, (_, n) => profile(n, BASE + n)),
  tombstones: [],
  activeProfile: 'p-bench-0',
  recent: ['p-bench-0'],
  place: null,
};
const RECORDS: readonly SyncRecord[] = Array.from({ length: RECEIVED }, (_, n): SyncRecord => {
  const at = BASE + 1_000_000 + n;
  if (n % 10 === 9) return { kind: 'profile', id: `p-bench-${n}`, updatedAt: at, deletedAt: at, payload: null };
  const { id, ...payload } = profile(n, at);
  return { kind: 'profile', id, updatedAt: at, payload };
});

runAll('KORVAN sync benchmark', [
  {
    name: `mergeSyncRecords and its decision stored (${RECEIVED.toLocaleString('en')} received into ${LOCAL.profiles!.length.toLocaleString('en')})`,
    targetMs: 100,
    runs: 20,
    fn: () => applyProfileOps(LOCAL, mergeSyncRecords(syncListsOf(LOCAL), RECORDS).ops),
  },
]);
