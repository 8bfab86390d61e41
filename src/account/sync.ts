/**
 * One exchange with the sync service: send what the service does not hold,
 * receive what changed since the cursor, merge it into the lists as they
 * stand when the answer arrives.
 */
import { apiRequest } from './client';
import { readAccount, writeAccount } from './record';
import { mergeSyncRecords, readSyncRecords, syncedAfter, syncOutbox, type SyncLists, type SyncRecord } from './syncRecords';

/** What one exchange did. */
export interface SyncResult extends SyncLists {
  /** whether the merge changed the lists */
  changed: boolean;
  /** the service has more to send */
  more: boolean;
  /** how many sent records the service applied */
  pushed: number;
  /** how many records were received */
  pulled: number;
  /** the checked records received, in order (to merge into the stored record) */
  records: SyncRecord[];
  /** "signed_out" when no exchange took place; "replaced" when the sign-in changed while it ran */
  skipped?: 'signed_out' | 'replaced';
}

const numberOr0 = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

function skippedResult(lists: SyncLists, skipped: 'signed_out' | 'replaced'): SyncResult {
  return { ...lists, changed: false, more: false, pushed: 0, pulled: 0, records: [], skipped };
}

/**
 * One exchange.
 * @param lists the local lists, read when the exchange starts and again when its answer arrives
 * @returns the merged lists; skipped without a stored sign-in, or when the
 *   sign-in was removed or replaced while the request ran (nothing merged or stored then)
 * @throws AccountError of the request
 */
export async function syncProfiles(lists: () => SyncLists): Promise<SyncResult> {
  const account = readAccount();
  if (!account) return skippedResult(lists(), 'signed_out');
  const since = account.cursor;
  const records = syncOutbox(lists(), account.synced);
  const answer = await apiRequest('POST', '/sync', { auth: true, body: { since, records } });
  const now = readAccount();
  // Signed out (or in anew) meanwhile: the answer belongs to a sign-in that is over.
  if (!now || now.token !== account.token) return skippedResult(lists(), 'replaced');
  const received = readSyncRecords(answer.records);
  const merged = mergeSyncRecords(lists(), received);
  writeAccount({
    ...now,
    cursor: Math.max(now.cursor, since, numberOr0(answer.cursor)),
    synced: syncedAfter(now.synced, records, received, merged),
  });
  return {
    profiles: merged.profiles,
    tombstones: merged.tombstones,
    changed: merged.changed,
    more: answer.more === true,
    pushed: numberOr0(answer.applied),
    pulled: Array.isArray(answer.records) ? answer.records.length : 0,
    records: received,
  };
}
