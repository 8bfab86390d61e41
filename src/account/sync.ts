/**
 * One exchange with the sync service: send what the service does not hold,
 * receive what changed since the cursor, check the answer, merge it into the
 * lists as they stand when the answer arrives, and only once the merge is
 * stored move the cursor and note what the service holds.
 */
import { apiRequest } from './client';
import { ACCOUNT_MESSAGES as M, AccountError } from './errors';
import { changeAccount, plausibleCursor, readAccount } from './record';
import { mergeSyncRecords, type SyncMerge } from './syncMerge';
import { MAX_ANSWER_BYTES, sentAgain, readSyncAnswer, syncedAfter, syncOutbox, type SyncLists, type SyncRecord } from './syncRecords';

/** What one exchange did. */
export interface SyncResult extends SyncLists {
  /** whether the merge changed the lists */
  changed: boolean;
  /** the service has more to send */
  more: boolean;
  /** the answer brought records and moved the cursor forward, past the one sent */
  advanced: boolean;
  /** how many sent records the service applied */
  pushed: number;
  /** how many records were sent */
  sent: number;
  /** how many of them the service is not known to hold afterwards: the next sync sends them again */
  resend: number;
  /** how many records were received and taken */
  pulled: number;
  /** how many received records could not be read and were left out */
  unreadable: number;
  /** the checked records received, in order */
  records: SyncRecord[];
  /** their merge: the lists above, and the decision that was stored */
  ops: SyncMerge['ops'];
  /** "signed_out" when no exchange took place; "replaced" when the sign-in changed while it ran */
  skipped?: 'signed_out' | 'replaced';
}

/**
 * Stores the merge's decision (its `ops`) on the page's record; answers
 * whether that write succeeded. Called whenever a received version stands,
 * even when the merge changes nothing in memory: an earlier merge may still
 * wait for its write.
 */
export type StoreMerge = (merge: SyncMerge) => boolean | Promise<boolean>;

function skippedResult(lists: SyncLists, skipped: 'signed_out' | 'replaced'): SyncResult {
  return {
    ...lists,
    changed: false,
    more: false,
    advanced: false,
    pushed: 0,
    sent: 0,
    resend: 0,
    pulled: 0,
    unreadable: 0,
    records: [],
    ops: [],
    skipped,
  };
}

/** From this many received records, an answer's steps each take a task of their own: one of a few takes a moment whole. */
const PAUSED_FROM_RECORDS = 1_000;

/** What of the page's scheduling a pause uses, where the browser has it. */
interface PageGlobals {
  scheduler?: { postTask?: (work: () => void, options: { priority: 'background' }) => Promise<void> };
}

/**
 * Resolves in a later task, after what the page has to do meanwhile (input,
 * frames, its timers): as a background task where the browser has them, else
 * after a timer (a delay, however short, queues it behind the timers due). At
 * once for a small answer.
 */
function nextTask(records: number): Promise<void> {
  if (records < PAUSED_FROM_RECORDS) return Promise.resolve();
  const { scheduler } = globalThis as PageGlobals;
  if (typeof scheduler?.postTask === 'function') return scheduler.postTask(() => {}, { priority: 'background' });
  return new Promise((done) => setTimeout(done, 1));
}

/** A stored cursor, unless it is past any plausible time: then everything is asked for again. */
const usableCursor = (cursor: number): number => (plausibleCursor(cursor) ? cursor : 0);

/**
 * One exchange.
 * @param lists the local lists, read when the exchange starts and again when its answer arrives
 * @param store stores the merge (default: nothing to store, the caller stores `ops` itself)
 * @returns the merged lists; skipped without a stored sign-in, or when the
 *   sign-in was removed or replaced while the request ran (nothing merged or stored then)
 * @throws AccountError of the request; unreadable or too_large for an answer
 *   that fails its checks, not_stored when the merge could not be stored
 *   (in every case the cursor and what the service holds stay as they were)
 */
export async function syncProfiles(lists: () => SyncLists, store: StoreMerge = () => true): Promise<SyncResult> {
  const account = readAccount();
  if (!account) return skippedResult(lists(), 'signed_out');
  const since = usableCursor(account.cursor);
  const records = syncOutbox(lists(), account.synced);
  const raw = await apiRequest('POST', '/sync', { auth: true, body: { since, records }, maxBytes: MAX_ANSWER_BYTES });
  const answer = readSyncAnswer(raw, { since, sent: records.length });
  if (answer === 'too_many') throw new AccountError('too_large', M.tooLarge);
  if (answer === 'unreadable') throw new AccountError('unreadable', M.unreadable);
  // The answer's reading, its merge, what it stores and what the service holds each take a task of their
  // own, so that a large answer never stops the page for all of them; the sign-in is read again after each.
  await nextTask(answer.records.length);
  // Signed out (or in anew) meanwhile: the answer belongs to a sign-in that is over.
  if (readAccount()?.token !== account.token) return skippedResult(lists(), 'replaced');
  const merged = mergeSyncRecords(lists(), answer.records);
  await nextTask(answer.records.length);
  if (readAccount()?.token !== account.token) return skippedResult(lists(), 'replaced');
  if (merged.ops.length > 0 && !(await store(merged))) {
    throw new AccountError('not_stored', M.notStored);
  }
  await nextTask(answer.records.length);
  // The sent records count as held only when the service applied every one;
  // else they all go again (the service keeps the newer of two, so that is safe).
  const held = answer.applied === records.length ? records : [];
  // On the sign-in as stored now: another window may have signed out or in, or synced meanwhile.
  const now = readAccount();
  if (now?.token !== account.token) return skippedResult(lists(), 'replaced');
  const synced = syncedAfter(now.synced, held, answer.records, merged);
  // One the service did not apply but answered with what it holds instead is settled all the same.
  const resend = held === records ? 0 : sentAgain(records, merged, synced);
  // Each operation names the sign-in: one made anew meanwhile is left as it is.
  const cursor = Math.max(usableCursor(now.cursor), answer.cursor);
  await changeAccount([
    { op: 'set', token: account.token, field: 'cursor', value: cursor },
    { op: 'set', token: account.token, field: 'synced', value: synced },
  ]);
  if (readAccount()?.token !== account.token) return skippedResult(lists(), 'replaced');
  return {
    profiles: merged.profiles,
    tombstones: merged.tombstones,
    changed: merged.changed,
    more: answer.more,
    // A cursor that moves on over empty pages is no progress either: only records are.
    advanced: answer.cursor > since && answer.records.length + answer.unreadable > 0,
    pushed: answer.applied,
    sent: records.length,
    resend,
    pulled: answer.records.length,
    unreadable: answer.unreadable,
    records: answer.records,
    ops: merged.ops,
  };
}
