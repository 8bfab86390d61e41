/**
 * The stored sign-in, `AccountRecord`, under `korvan.account.v1`: read again at
 * every use (another window may have signed in or out meanwhile), and changed
 * only by its operations, which this window logs and the writer folds into
 * the sign-in as stored (see storage/record): sign in, sign out of one
 * sign-in, and set a field of one sign-in.
 */
import { finite, isObject } from '../lib/records';
import { STAMP_BOUND } from '../storage/clock';
import { storedRecord } from '../storage/record';
import type { RecordShape } from '../storage/shape';
import { readStored } from '../storage/storage';

/** Storage key of the account record. */
export const ACCOUNT_KEY = 'korvan.account.v1';

/**
 * The version of each profile and deletion that the service is known to hold:
 * "p:" + id -> the profile's `updatedAt`, "t:" + id -> the tombstone's
 * `deletedAt`. What differs from it is what the next sync sends.
 */
export type SyncedVersions = Record<string, number>;

/**
 * Whether a cursor is one a service could have answered: a time from 1970 up
 * to the latest sane stamp. The cursor is on the profiles' time scale and
 * only grows, so a service that answered one far beyond any clock would hide
 * every later change of another device for good. This computer's clock is no
 * measure: it may run days or years behind the service's.
 */
export const plausibleCursor = (v: unknown): v is number => finite(v) && v >= 0 && v <= STAMP_BOUND;

/** One sign-in as stored. The token is a secret: never shown, never logged. */
export interface AccountRecord {
  token: string;
  email: string;
  /** when this sign-in was made, ms since 1970 */
  since: number | null;
  /** the service's change cursor: 0 at sign-in, then the highest seen */
  cursor: number;
  /** what the service holds of this device's profiles and deletions */
  synced: SyncedVersions;
}

/** What the views show of a sign-in; null when signed out. */
export interface AccountInfo {
  email: string;
  since: number | null;
  cursor: number;
}

/**
 * A bearer token that can be stored and sent in a header: visible ASCII of a
 * sane length (a line break or a huge text could never be sent).
 */
export function usableToken(v: unknown): v is string {
  return typeof v === 'string' && /^[\x21-\x7e]{8,4096}$/.test(v);
}

function syncedOf(v: unknown): SyncedVersions {
  const out: SyncedVersions = {};
  if (!isObject(v)) return out;
  for (const [key, at] of Object.entries(v)) if ((key.startsWith('p:') || key.startsWith('t:')) && finite(at)) out[key] = at;
  return out;
}

/** The sign-in of a parsed stored value, or null (see readAccount). */
function accountOf(stored: unknown): AccountRecord | null {
  if (!isObject(stored) || !usableToken(stored.token)) return null;
  return {
    token: stored.token,
    email: typeof stored.email === 'string' ? stored.email : '',
    since: finite(stored.since) ? stored.since : null,
    cursor: finite(stored.cursor) ? stored.cursor : 0,
    synced: syncedOf(stored.synced),
  };
}

/**
 * The stored sign-in, or null: a stored value counts only when it is an
 * object whose `token` is text that can be sent (see `usableToken`).
 */
export function readAccount(): AccountRecord | null {
  // As stored, with what every window has logged and not yet folded.
  return storedRecord(ACCOUNT_KEY, ACCOUNT_SHAPE).current;
}

/**
 * Whether a sign-in is stored whose token can never be sent: signed out, and
 * the user is asked to sign in again.
 */
export function storedSignInUnusable(): boolean {
  const stored = readStored<unknown>(ACCOUNT_KEY, null);
  return isObject(stored) && typeof stored.token === 'string' && !usableToken(stored.token);
}

/** One change of the stored sign-in. */
export type AccountOp =
  /** this sign-in stored, whatever was there */
  | { op: 'signIn'; record: AccountRecord }
  /** the sign-in of this token removed; another one stays */
  | { op: 'signOut'; token: string | null }
  /** a field of the sign-in of this token set (the cursor only grows); another sign-in stays */
  | { op: 'set'; token: string; field: 'cursor'; value: number }
  | { op: 'set'; token: string; field: 'synced'; value: SyncedVersions };

/** Whether a parsed value is one account operation of the right shape. */
export function isAccountOp(v: unknown): v is AccountOp {
  if (!isObject(v)) return false;
  if (v.op === 'signIn') return accountOf(v.record) !== null;
  if (v.op === 'signOut') return v.token === null || typeof v.token === 'string';
  if (v.op !== 'set' || typeof v.token !== 'string') return false;
  if (v.field === 'cursor') return finite(v.value);
  return v.field === 'synced' && isObject(v.value);
}

/** The sign-in with the operations applied in order. */
export function applyAccountOps(record: AccountRecord | null, ops: readonly AccountOp[]): AccountRecord | null {
  let now = record;
  for (const op of ops) {
    if (op.op === 'signIn') now = accountOf(op.record);
    else if (now?.token !== op.token) continue;
    else if (op.op === 'signOut') now = null;
    // A stored cursor past any plausible time is replaced, as a sync reads it as 0.
    else if (op.field === 'cursor') now = { ...now, cursor: Math.max(plausibleCursor(now.cursor) ? now.cursor : 0, op.value) };
    else now = { ...now, synced: syncedOf(op.value) };
  }
  return now;
}

const ACCOUNT_SHAPE: RecordShape<AccountRecord | null, AccountOp> = {
  read: accountOf,
  // Signed out is stored as JSON null, which every reader takes for no record.
  write: (r) => r && { token: r.token, email: r.email, since: r.since, cursor: r.cursor, synced: r.synced },
  apply: applyAccountOps,
  isOp: isAccountOp,
};

/** The change of the sign-in under way: the next one waits for it. */
let accountChanges: Promise<unknown> = Promise.resolve();

/**
 * Applies operations to the stored sign-in: logged at once, and folded into
 * the sign-in as stored then (another window may have written it just
 * before), so that what another window wrote is never written over unseen.
 * @returns whether storage now holds the change (a refused write is not tried again)
 */
export function changeAccount(ops: readonly AccountOp[]): Promise<boolean> {
  // One change at a time, and a refused one is dropped: a sign-in stored later, unasked, could
  // bring back one that was ended; a change of its own never waits with another's refused one.
  const run = accountChanges.then(async () => {
    const record = storedRecord(ACCOUNT_KEY, ACCOUNT_SHAPE);
    const stored = (await record.update(ops)) === null;
    if (!stored) record.discard();
    return stored;
  });
  accountChanges = run.catch(() => false);
  return run;
}

/**
 * Stores a sign-in by its operation (see changeAccount).
 * @returns whether storage now holds it
 */
export function writeAccount(record: AccountRecord): Promise<boolean> {
  return changeAccount([{ op: 'signIn', record }]);
}

/** What the views show of the stored sign-in, or null when signed out. */
export function accountInfo(): AccountInfo | null {
  const r = readAccount();
  return r && { email: r.email, since: r.since, cursor: r.cursor };
}

/** Whether a sign-in is stored. */
export function isSignedIn(): boolean {
  return readAccount() !== null;
}
