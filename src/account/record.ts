/**
 * The stored sign-in, `AccountRecord`, under `korvan.account.v1`: read again at
 * every use (another window may have signed in or out meanwhile), never cached,
 * and changed only under the record's lock shared by every window.
 */
import { isObject, readStored, StoredRecord, type RecordShape } from '../storage/storage';

/** Storage key of the account record. */
export const ACCOUNT_KEY = 'korvan.account.v1';

/**
 * The version of each profile and deletion that the service is known to hold:
 * "p:" + id -> the profile's `updatedAt`, "t:" + id -> the tombstone's
 * `deletedAt`. What differs from it is what the next sync sends.
 */
export type SyncedVersions = Record<string, number>;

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

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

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
  return accountOf(readStored<unknown>(ACCOUNT_KEY, null));
}

/**
 * Whether a sign-in is stored whose token can never be sent: signed out, and
 * the user is asked to sign in again.
 */
export function storedSignInUnusable(): boolean {
  const stored = readStored<unknown>(ACCOUNT_KEY, null);
  return isObject(stored) && typeof stored.token === 'string' && !usableToken(stored.token);
}

const ACCOUNT_SHAPE: RecordShape<AccountRecord | null> = {
  read: accountOf,
  // Signed out is stored as JSON null, which every reader takes for no record.
  write: (r) => r && { token: r.token, email: r.email, since: r.since, cursor: r.cursor, synced: r.synced },
};

/**
 * Changes the stored sign-in under its lock: the change is given the sign-in
 * as stored when the lock is held (another window may have written it just
 * before), so that what another window wrote is never written over unseen.
 * @param change the sign-in to store for the one stored then (null signs out)
 * @returns whether storage now holds the change (a failed write is not tried again)
 */
export async function changeAccount(change: (current: AccountRecord | null) => AccountRecord | null): Promise<boolean> {
  // A record of its own for each change, so that a failed one is not written later with another's.
  return (await new StoredRecord(ACCOUNT_KEY, ACCOUNT_SHAPE).update(change)) === null;
}

/**
 * Stores a sign-in, or removes the stored one when given null, under the lock.
 * @returns whether storage now holds what was asked (failures are otherwise ignored)
 */
export function writeAccount(record: AccountRecord | null): Promise<boolean> {
  return changeAccount(() => record);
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
