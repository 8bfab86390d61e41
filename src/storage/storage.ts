/**
 * JSON records in local storage. Reads fall back instead of failing; a stored
 * text that does not parse, or parses to a value of the wrong type, is set
 * aside before anything is written over it, so a damaged record is never
 * lost; a write that fails says why.
 *
 * Every change of a record is an operation that the record's own module
 * defines (on one item by its id, or on one field), kept as data. A page's
 * operations are stored at once under its waiting key, in order, and written
 * by applying them to the record as stored at that instant, under a lock of
 * the key that every window of the origin shares; the write on close and the
 * adoption of a gone window's waiting key apply operations the same way. No
 * write stores a page's own view of a record.
 */

import { writesRefused, writeTried } from './backing';
import { joinWindows, seenByAll, whenGone, type PeerLocks } from './peers';
import { holdsWrites, type Retryable } from './pendingWrites';
import { acceptedOnce, parseStored } from './storedTexts';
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
 * The parsed JSON stored under a key, parsed once per distinct text (see
 * storedTexts): the same text answers the same value, which is read-only.
 * @param key storage key
 * @param fallback answered when the key is absent, holds JSON null, or reading or parsing throws
 */
export function readStored<T>(key: string, fallback: T): T {
  try {
    const text = storage()?.getItem(key);
    if (text === null || text === undefined) return fallback;
    const value = parseStored(key, text) as T | null;
    return value === null ? fallback : value;
  } catch {
    return fallback;
  }
}

/** Raised when an unreadable stored text could not be copied aside. */
class UnkeptError extends Error {}

/** Whether a key's stored text is one the record can read: JSON of an accepted value, or JSON null. */
function readable(key: string, text: string, accepts: (value: unknown) => boolean): boolean {
  try {
    const value = parseStored(key, text);
    return value === null || acceptedOnce(value, accepts);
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
  if (text === null || readable(key, text, accepts)) return;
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

/**
 * Copies a stored text aside under the key's `.corrupt` name (a later one
 * beside it when that holds another text).
 * @returns whether the text is kept there
 */
function keepAside(store: Storage, key: string, text: string): boolean {
  let aside = corruptKey(key);
  const held = store.getItem(aside);
  if (held === text) return true;
  if (held !== null) aside = `${aside}.${Date.now()}`;
  try {
    store.setItem(aside, text);
  } catch {
    return false;
  }
  console.warn(`korvan: the stored "${key}" was not readable whole; its text is kept under "${aside}"`);
  return true;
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
  try {
    const refused = writesRefused();
    if (refused) return refused;
    const store = storage();
    if (!store) return 'unavailable';
    keepUnreadable(store, key, accepts);
    store.setItem(key, JSON.stringify(value));
    return null;
  } catch (err) {
    return failureOf(err);
  } finally {
    writeTried();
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

/** How a record is read, recognised and changed. */
export interface RecordShape<T, Op> {
  /** The record of a parsed stored value (undefined when nothing readable is stored); never throws. */
  read: (stored: unknown) => T;
  /** Whether a parsed stored value may be written over without a copy (default: any value). */
  accepts?: (stored: unknown) => boolean;
  /** The value stored for a record (default: the record itself). */
  write?: (record: T) => unknown;
  /**
   * The record with the operations applied in order, by the record's rule
   * (applying one twice changes nothing more); never throws, never changes
   * its input, and answers a record that `accepts` takes.
   */
  apply: (record: T, ops: readonly Op[]) => T;
  /** Whether a parsed value is one operation of the record, of the right shape. */
  isOp: (value: unknown) => value is Op;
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
 * Writes at once, without waiting for the lock, the operations of this page
 * that still wait for it. A page being closed would otherwise drop them with
 * its lock requests; they are applied to the record as stored now, like any
 * write, so nothing another window stored is written over.
 */
export function writeWaitingNow(): void {
  for (const record of [...waitingForLock]) record.writeNow();
}

/** The record of this page that applies, for each key, the operations that gone windows left waiting. */
const adopters = new Map<string, StoredRecord<never, never>>();
/** The waiting keys of other windows this page watches or applies now. */
const adopting = new Set<string>();
let waitingHeard = false;

/** Tells this page's own listeners that a record changed in storage, as another window's write would. */
function announce(key: string, store: Storage): void {
  if (typeof StorageEvent !== 'function' || typeof globalThis.dispatchEvent !== 'function') return;
  globalThis.dispatchEvent(new StorageEvent('storage', { key, storageArea: store }));
}

/** What a write of a record came to: null when stored, else why not. */
export type WriteOutcome = WriteFailure | null;

/**
 * One stored record as a page holds it. An operation shows in `current` at
 * once and is stored under this page's waiting key; it is written by reading
 * the record as stored then, applying every pending operation of this page
 * in order, and writing the result, under a lock on the key shared by every
 * window of the origin. Where the browser has no locks the write happens at
 * once. Operations whose write is refused stay pending (and waiting) and are
 * applied again with the next write; the refusal is this page's alone.
 */
export class StoredRecord<T, Op> implements Retryable {
  /** The record with every pending operation of this page: what the page shows. */
  current: T;
  /** The record as last read or written: what is saved. */
  saved: T;
  private pending: Op[] = [];
  private failed = false;
  /** The pending operations could not be stored under the waiting key: they are in this page only. */
  private unkeptWaiting = false;
  /** The write waiting for its lock; operations made meanwhile join it. */
  private queued: Promise<WriteOutcome> | null = null;
  private readonly accepts: (stored: unknown) => boolean;
  /** This page's id among the windows, under which its waiting operations are stored; null without locks. */
  private readonly owner: string | null = null;
  /** Told the outcome of every write of pending operations (a retry made from outside included). */
  onWritten: ((failure: WriteOutcome) => void) | null = null;
  /** The parsed stored value last read and the record read from it. */
  private lastRead: { stored: unknown; record: T } | null = null;

  /**
   * Reads the record once.
   * @param key storage key
   * @param shape how the stored value is read, recognised and changed
   * @param first the record read now (default shape.read of the stored value)
   */
  constructor(
    readonly key: string,
    private readonly shape: RecordShape<T, Op>,
    first?: T,
  ) {
    this.accepts = shape.accepts ?? anyValue;
    this.current = first ?? this.readNow();
    this.saved = this.current;
    holdsWrites(this);
    const locks = lockManager();
    // From now on this page answers the writes of the other windows (see peers).
    const joined = locks ? joinWindows(locks) : null;
    if (locks && !leavingHeard && typeof globalThis.addEventListener === 'function') {
      leavingHeard = true;
      globalThis.addEventListener('pagehide', writeWaitingNow);
    }
    if (!joined) return;
    this.owner = joined.id;
    adopters.set(key, this as unknown as StoredRecord<never, never>);
    if (!waitingHeard) {
      waitingHeard = true;
      globalThis.addEventListener('storage', StoredRecord.heard);
    }
    // Operations left by windows that died before their turn (this one before a reload, say).
    const store = storage();
    for (const id of store ? waitingOwners(store, key) : []) this.adopt(id);
  }

  /** Another window stored its waiting operations: they are watched, to be applied if it dies with them. */
  private static heard(this: void, e: StorageEvent): void {
    if (e.key === null || e.newValue === null) return;
    for (const [key, record] of adopters) {
      const id = waitingOwner(key, e.key);
      if (id) record.adopt(id);
    }
  }

  /** Whether operations of this page wait for a write that was refused. */
  get unsaved(): boolean {
    return this.failed && this.pending.length > 0;
  }

  /** Whether pending operations are held in this page only: not even its waiting key could be stored. */
  get heldHere(): boolean {
    return this.unkeptWaiting && this.pending.length > 0;
  }

  /**
   * Applies operations to `current` at once, stores them under the waiting
   * key, and writes them (with every pending one before them) on the record
   * as stored when the turn comes; without operations, retries the pending ones.
   * @returns a promise of null when stored, else of why not (the operations then stay pending)
   */
  update(ops: Op | readonly Op[] = []): Promise<WriteOutcome> {
    const added: readonly Op[] = Array.isArray(ops) ? ops : [ops as Op];
    if (added.length > 0) {
      this.current = this.shape.apply(this.current, added);
      this.pending.push(...added);
      this.keepWaiting();
    }
    if (this.queued) return this.queued;
    const locks = lockManager();
    if (!locks) return Promise.resolve(this.write());
    let ran = false;
    const turn = async (): Promise<WriteOutcome> => {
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
        (failure) => failure as WriteOutcome,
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

  /** Forgets the pending operations (a change that only counts when stored at once); their waiting key goes. */
  discard(): void {
    this.pending = [];
    this.failed = false;
    this.keepWaiting();
    this.refresh();
  }

  /** Tries the pending operations' write again (see backing). */
  retry(): void {
    void this.update();
  }

  /**
   * Writes the operations that wait for the lock at once, unlocked (see
   * writeWaitingNow); the queued turn then finds nothing left to write.
   */
  writeNow(): void {
    if (this.pending.length > 0) this.write();
  }

  /** Reads the record again, as another window may have stored it, with this page's pending operations applied; writes nothing. */
  refresh(): void {
    this.saved = this.readNow();
    this.current = this.pending.length > 0 ? this.shape.apply(this.saved, this.pending) : this.saved;
  }

  private readNow(): T {
    // The same stored text gives the same parsed value (see storedTexts), and so the same record.
    const stored = readStored<unknown>(this.key, undefined);
    if (stored === undefined || this.lastRead?.stored !== stored) this.lastRead = { stored, record: this.shape.read(stored) };
    return this.lastRead.record;
  }

  /** The value stored for a record. */
  private stored(record: T): unknown {
    return this.shape.write ? this.shape.write(record) : record;
  }

  /**
   * Stores the pending operations under this page's waiting key (removed when
   * none are pending). Where there is no room they stay in memory only, as
   * `heldHere` then says.
   */
  private keepWaiting(): void {
    const store = storage();
    if (!this.owner || !store) return;
    const none = this.pending.length === 0;
    this.unkeptWaiting = none ? false : writesRefused() !== null || !keepWaiting(store, this.key, this.owner, this.pending);
    if (none) keepWaiting(store, this.key, this.owner, []);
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
      .catch((err: unknown) => console.warn(`korvan: the operations left under "${name}" were not applied`, err))
      .finally(() => adopting.delete(name));
  }

  private async applyLeft(id: string, locks: LockManagerLike): Promise<void> {
    const store = storage();
    if (!store) return;
    const name = waitingKey(this.key, id);
    const left = readWaiting(store, this.key, id, this.shape.isOp);
    if (left === undefined) return;
    // What is not a list of this record's operations is kept aside before the key goes.
    if (!left.whole && !keepAside(store, name, left.text)) {
      console.warn(`korvan: the stored "${name}" is not readable and there is no room for its copy; it is kept as it is`);
      return;
    }
    if (left.ops.length > 0) {
      const failure = this.storeApplied(left.ops);
      if (failure) {
        console.warn(`korvan: the operations left under "${name}" could not be stored (${failure}); they stay there`);
        return;
      }
    }
    store.removeItem(name);
    this.refresh();
    announce(this.key, store);
    if (left.ops.length > 0) await seenByAll(locks, this.key, store);
  }

  /** Applies operations to the record as stored now and writes the result; answers it with the outcome. */
  private storeApplied(ops: readonly Op[]): WriteOutcome {
    const refused = writesRefused();
    if (refused) return refused;
    const value = this.stored(this.shape.apply(this.readNow(), ops));
    // Never store what the record's reader would refuse.
    if (!this.accepts(value)) {
      console.warn(`korvan: applying the operations on "${this.key}" gave a record its reader refuses; nothing was written`);
      return 'refused';
    }
    return storeValue(this.key, value, this.accepts);
  }

  /** Applies the pending operations to the record as stored now and writes the result. */
  private write(): WriteOutcome {
    if (this.pending.length === 0) {
      this.refresh();
      this.failed = false;
      return null;
    }
    let failure = this.storeApplied(this.pending);
    // The waiting copy takes room of its own: without it the record may fit.
    const store = storage();
    const copy = this.owner ? waitingKey(this.key, this.owner) : null;
    if (failure === 'full' && store && copy && store.getItem(copy) !== null) {
      store.removeItem(copy);
      failure = this.storeApplied(this.pending);
    }
    this.failed = failure !== null;
    if (!failure) this.pending = [];
    // The key goes in the same task as the write, so no window applies these operations twice.
    this.keepWaiting();
    this.refresh();
    this.onWritten?.(failure);
    return failure;
  }
}
