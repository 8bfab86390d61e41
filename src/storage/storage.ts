/**
 * JSON records in local storage. Reads fall back instead of failing; a stored
 * text that does not parse, or parses to a value of the wrong type, is set
 * aside before anything is written over it, so a damaged record is never
 * lost; a write that fails says why, and a record's changes that failed to be
 * written are applied again, to the record as stored then, at its next write.
 * A record's read, change and write run under a lock of its key that every
 * window of the origin shares; a change that waits for its turn is stored at
 * once beside the record (see waiting), so that it outlives a window that dies
 * before then.
 */

import { writesRefused } from './backing';
import { joinWindows, seenByAll, whenGone, type PeerLocks } from './peers';
import { applyEdit, recordEdit } from './recordEdit';
import { keepWaiting, readWaiting, waitingKey, waitingOwner, waitingOwners } from './waiting';

/** Where an unreadable stored text is kept before its key is written again. */
export function corruptKey(key: string): string {
  return `${key}.corrupt`;
}

export { isObject } from '../lib/records';

/**
 * A list field of a stored record: the list, or an empty one when it is
 * missing or, in a damaged record, not a list.
 */
export function storedList<T>(value: readonly T[] | null | undefined): readonly T[] {
  // Array.isArray narrows a readonly list to any[]; the element type is the caller's.
  return Array.isArray(value) ? (value as readonly T[]) : [];
}

/**
 * Why a write did not happen: storage is `full`, `unavailable` (disabled or
 * denied), the stored text was unreadable and could not be copied aside
 * (`unkept`: it is left as it is), or the browser `refused` it otherwise.
 */
export type WriteFailure = 'full' | 'unavailable' | 'unkept' | 'refused';

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/**
 * The parsed JSON stored under a key.
 * @param key storage key
 * @param fallback answered when the key is absent, holds JSON null, or reading or parsing throws
 */
export function readStored<T>(key: string, fallback: T): T {
  try {
    const text = storage()?.getItem(key);
    if (text === null || text === undefined) return fallback;
    const value = JSON.parse(text) as T | null;
    return value === null ? fallback : value;
  } catch {
    return fallback;
  }
}

/** Raised when an unreadable stored text could not be copied aside. */
class UnkeptError extends Error {}

/** Whether a stored text is one the record can read: JSON of an accepted value, or JSON null. */
function readable(text: string, accepts: (value: unknown) => boolean): boolean {
  try {
    const value: unknown = JSON.parse(text);
    return value === null || accepts(value);
  } catch {
    return false;
  }
}

/**
 * Copies an unreadable stored text aside (once per distinct text) and says so
 * in the console; throws UnkeptError when the copy cannot be stored.
 */
function keepUnreadable(store: Storage, key: string, accepts: (value: unknown) => boolean): void {
  const text = store.getItem(key);
  if (text === null || readable(text, accepts)) return;
  let aside = corruptKey(key);
  const held = store.getItem(aside);
  if (held === text) return;
  if (held !== null) aside = `${aside}.${Date.now()}`;
  try {
    store.setItem(aside, text);
  } catch {
    throw new UnkeptError(key);
  }
  console.warn(`korvan: the stored "${key}" was not readable; its text is kept under "${aside}"`);
}

function failureOf(err: unknown): WriteFailure {
  if (err instanceof UnkeptError) return 'unkept';
  const name = err instanceof Error || err instanceof DOMException ? err.name : '';
  if (name === 'QuotaExceededError' || name === 'NS_ERROR_DOM_QUOTA_REACHED') return 'full';
  if (name === 'SecurityError') return 'unavailable';
  return 'refused';
}

const anyValue = (): boolean => true;

/**
 * Stores a value as JSON under a key, first copying aside a stored text that
 * the record cannot read.
 * @param key storage key
 * @param value any JSON-serialisable value
 * @param accepts whether a parsed stored value is of the record's type (default: any)
 * @returns null when stored, else why not (the stored text is then unchanged)
 */
export function storeValue(key: string, value: unknown, accepts: (value: unknown) => boolean = anyValue): WriteFailure | null {
  if (writesRefused()) return writesRefused();
  try {
    const store = storage();
    if (!store) return 'unavailable';
    keepUnreadable(store, key, accepts);
    store.setItem(key, JSON.stringify(value));
    return null;
  } catch (err) {
    return failureOf(err);
  }
}

/**
 * Stores a value as JSON under a key; any failure (storage disabled, quota) is swallowed.
 * @param key storage key
 * @param value any JSON-serialisable value
 * @returns true when the value was stored
 */
export function writeStored(key: string, value: unknown): boolean {
  return storeValue(key, value) === null;
}

/** One change to a stored record: a function of the record as stored now, or keys laid over it. */
export type StoredChange<T> = ((current: T) => T) | Partial<T>;

const asFunction = <T>(change: StoredChange<T>): ((current: T) => T) =>
  typeof change === 'function' ? change : (current) => ({ ...current, ...change });

/** How a record is read and recognised. */
export interface RecordShape<T> {
  /** The record of a parsed stored value (undefined when nothing readable is stored); never throws. */
  read: (stored: unknown) => T;
  /** Whether a parsed stored value may be written over without a copy (default: any value). */
  accepts?: (stored: unknown) => boolean;
  /** The value stored for a record (default: the record itself). */
  write?: (record: T) => unknown;
}

/** The part of the Web Locks API that the writes of a record use. */
export type LockManagerLike = PeerLocks;

/** The origin's lock manager, or null where the browser has none. */
function lockManager(): LockManagerLike | null {
  try {
    return (globalThis.navigator as { locks?: LockManagerLike } | undefined)?.locks ?? null;
  } catch {
    return null;
  }
}

/** The writes of this page that wait for their lock or run under it. */
const queuedWrites = new Set<Promise<unknown>>();

/** Resolves once every write this page has queued is done, those queued meanwhile included. */
export async function writesSettled(): Promise<void> {
  while (queuedWrites.size > 0) await Promise.allSettled([...queuedWrites]);
}

/** The records of this page whose write still waits for its lock. */
const waitingForLock = new Set<{ writeNow(): void }>();
let leavingHeard = false;

/**
 * Writes at once, without waiting for the lock, every change of this page
 * that still waits for it. A page being closed would otherwise drop them
 * with its lock requests; an unlocked write risks far less than a certain loss.
 */
export function writeWaitingNow(): void {
  for (const record of [...waitingForLock]) record.writeNow();
}

/** The record of this page that applies, for each key, the changes that gone windows left waiting. */
const adopters = new Map<string, StoredRecord<never>>();
/** The waiting keys of other windows this page watches or applies now. */
const adopting = new Set<string>();
let waitingHeard = false;

/** Tells this page's own listeners that a record changed in storage, as another window's write would. */
function announce(key: string, store: Storage): void {
  if (typeof StorageEvent !== 'function' || typeof globalThis.dispatchEvent !== 'function') return;
  globalThis.dispatchEvent(new StorageEvent('storage', { key, storageArea: store }));
}

/**
 * One stored record as a page holds it. A change shows in `current` at once;
 * it is written by reading the record as stored then (another window may
 * have stored changes since), applying every change of this page that waits,
 * and writing the result, under a lock on the key shared by every window of
 * the origin, so that no two windows interleave their read and write. Where
 * the browser has no locks the write happens at once. A change whose write
 * fails stays pending and is applied again, in order, with the next write,
 * so nothing filed in this page is lost while it stays open and nothing
 * stored by another window is written over.
 */
export class StoredRecord<T> {
  /** The record with every change of this page: what the page shows. */
  current: T;
  /** What the page counts as saved: `current`, except after a failed write the record as then found in storage. */
  saved: T;
  private pending: ((current: T) => T)[] = [];
  private failed = false;
  /** The write waiting for its lock; changes made meanwhile join it. */
  private queued: Promise<WriteFailure | null> | null = null;
  private readonly accepts: (stored: unknown) => boolean;
  /** The record as last read from storage, which the pending changes turn into `current`. */
  private base: T;
  /** This page's id among the windows, under which its waiting changes are stored; null without locks. */
  private readonly owner: string | null = null;

  /**
   * Reads the record once.
   * @param key storage key
   * @param shape how the stored value is read and recognised
   * @param first the record read now (default shape.read of the stored value)
   */
  constructor(
    readonly key: string,
    private readonly shape: RecordShape<T>,
    first?: T,
  ) {
    this.accepts = shape.accepts ?? anyValue;
    this.current = first ?? this.readNow();
    this.saved = this.base = this.current;
    const locks = lockManager();
    // From now on this page answers the writes of the other windows (see peers).
    const joined = locks ? joinWindows(locks) : null;
    if (locks && !leavingHeard && typeof globalThis.addEventListener === 'function') {
      leavingHeard = true;
      globalThis.addEventListener('pagehide', writeWaitingNow);
    }
    if (!joined) return;
    this.owner = joined.id;
    adopters.set(key, this as unknown as StoredRecord<never>);
    if (!waitingHeard) {
      waitingHeard = true;
      globalThis.addEventListener('storage', StoredRecord.heard);
    }
    // Changes left by windows that died before their turn (this one before a reload, say).
    const store = storage();
    for (const id of store ? waitingOwners(store, key) : []) this.adopt(id);
  }

  /** Another window stored its waiting changes: they are watched, to be applied if it dies with them. */
  private static heard(this: void, e: StorageEvent): void {
    if (e.key === null || e.newValue === null) return;
    for (const [key, record] of adopters) {
      const id = waitingOwner(key, e.key);
      if (id) record.adopt(id);
    }
  }

  /** Whether changes of this page wait for a write that failed. */
  get unsaved(): boolean {
    return this.failed && this.pending.length > 0;
  }

  /**
   * Applies a change to `current` at once and writes it (with every pending
   * change before it) on the record as stored when its turn comes; without a
   * change, retries the pending ones.
   * @returns a promise of null when stored, else of why not (the change then stays pending)
   */
  update(change?: StoredChange<T>): Promise<WriteFailure | null> {
    if (change !== undefined) {
      const apply = asFunction(change);
      this.current = apply(this.current);
      if (!this.failed) this.saved = this.current;
      this.pending.push(apply);
      this.keepWaiting();
    }
    if (this.queued) return this.queued;
    const locks = lockManager();
    if (!locks) return Promise.resolve(this.write());
    let ran = false;
    const turn = async (): Promise<WriteFailure | null> => {
      ran = true;
      this.queued = null;
      waitingForLock.delete(this);
      const writes = this.pending.length > 0;
      const failure = this.write();
      // The lock is kept until the other windows have seen the write, so the next holder reads it.
      const store = storage();
      if (writes && !failure && store) await seenByAll(locks, this.key, store);
      return failure;
    };
    // A lock manager that refuses the request (an opaque origin) leaves the write unlocked, as without one.
    const queued = locks
      .request(this.key, { mode: 'exclusive' }, turn)
      .then(
        (failure) => failure as WriteFailure | null,
        (err: unknown) => {
          if (ran) throw err;
          return turn();
        },
      )
      .finally(() => queuedWrites.delete(queued));
    this.queued = queued;
    queuedWrites.add(queued);
    waitingForLock.add(this);
    return queued;
  }

  /**
   * Writes the changes that wait for the lock at once, unlocked (see
   * writeWaitingNow); the queued turn then finds nothing left to write.
   */
  writeNow(): void {
    if (this.pending.length > 0) this.write();
  }

  /**
   * Reads the record again, as another window may have stored it, with this
   * page's pending changes laid over it; writes nothing.
   */
  refresh(): void {
    const stored = this.readNow();
    this.current = this.pending.reduce((record, apply) => apply(record), stored);
    this.saved = this.failed ? stored : this.current;
    this.base = stored;
    if (this.pending.length > 0) this.keepWaiting();
  }

  private readNow(): T {
    return this.shape.read(readStored<unknown>(this.key, undefined));
  }

  /** The value stored for a record. */
  private stored(record: T): unknown {
    return this.shape.write ? this.shape.write(record) : record;
  }

  /**
   * Stores the pending changes, as what they changed, under this page's
   * waiting key (removed when nothing is pending). Where there is no room the
   * changes stay in memory only, as a failed write then says.
   */
  private keepWaiting(): boolean {
    const store = storage();
    if (!this.owner || !store) return false;
    const edit = this.pending.length > 0 ? recordEdit(this.stored(this.base), this.stored(this.current)) : null;
    return keepWaiting(store, this.key, this.owner, edit);
  }

  /**
   * Applies, once its window is gone, what another window left waiting:
   * under the record's lock, to the record as stored then, in one write.
   */
  private adopt(id: string): void {
    const locks = lockManager();
    const name = waitingKey(this.key, id);
    if (!locks || id === this.owner || adopting.has(name)) return;
    adopting.add(name);
    whenGone(locks, id)
      .then(() => locks.request(this.key, { mode: 'exclusive' }, () => this.applyLeft(id, locks)))
      .catch((err: unknown) => console.warn(`korvan: the changes left under "${name}" were not applied`, err))
      .finally(() => adopting.delete(name));
  }

  private async applyLeft(id: string, locks: LockManagerLike): Promise<void> {
    const store = storage();
    if (!store) return;
    const name = waitingKey(this.key, id);
    const left = readWaiting(store, this.key, id);
    if (left === undefined) return;
    if (left === null) {
      console.warn(`korvan: the stored "${name}" is not readable; it is kept as it is`);
      return;
    }
    const next = this.shape.read(applyEdit(left, this.stored(this.readNow())));
    const failure = storeValue(this.key, this.stored(next), this.accepts);
    if (failure) {
      console.warn(`korvan: the changes left under "${name}" could not be stored (${failure}); they stay there`);
      return;
    }
    store.removeItem(name);
    this.refresh();
    announce(this.key, store);
    await seenByAll(locks, this.key, store);
  }

  /** Applies the pending changes to the record as stored now and writes the result. */
  private write(): WriteFailure | null {
    const stored = this.readNow();
    if (this.pending.length === 0) {
      this.current = this.saved = this.base = stored;
      this.failed = false;
      return null;
    }
    const next = this.pending.reduce((record, apply) => apply(record), stored);
    const value = this.stored(next);
    let failure = storeValue(this.key, value, this.accepts);
    // The waiting copy takes room of its own: without it the record may fit.
    const store = storage();
    const copy = this.owner ? waitingKey(this.key, this.owner) : null;
    if (failure === 'full' && store && copy && store.getItem(copy) !== null) {
      store.removeItem(copy);
      failure = storeValue(this.key, value, this.accepts);
    }
    this.current = next;
    this.failed = failure !== null;
    this.saved = this.base = failure ? stored : next;
    if (!failure) this.pending = [];
    this.keepWaiting();
    return failure;
  }
}
