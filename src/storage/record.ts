/**
 * One stored record as a window holds it. Every change is an operation that
 * the record's own module defines (on one item by its id, or on one field),
 * kept as data: it shows in `current` at once, is stored at once under the
 * window's waiting key, in order, and is written in the record's turn (see
 * storeWindow) by applying every pending operation to the record as stored
 * then. Operations whose write is refused stay pending (and waiting) and go
 * with the next write; the refusal is this window's alone. No write stores a
 * window's own view of a record, and the close of a page writes nothing:
 * what a window left waiting is applied by whoever has the record's turn
 * once that window is gone.
 */
import { writesRefused } from './backing';
import { prepareTexts } from './jsonTexts';
import { rewritableFrom } from './storedTexts';
import { holdsWrites, type Retryable } from './pendingWrites';
import { anyValue, keepAside, readStored, storeValue, type WriteFailure } from './storage';
import { pageWindow, type StoreWindow, type WindowRecord } from './storeWindow';
import { keepWaiting, readWaiting, waitingKey } from './waiting';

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

/** What a write of a record came to: null when stored, else why not. */
export type WriteOutcome = WriteFailure | null;

/** A write's outcome, with the text it stored when that changed the stored text. */
interface Written {
  failure: WriteOutcome;
  text: string | null;
}

export class StoredRecord<T, Op> implements Retryable, WindowRecord {
  /** The record with every pending operation of this window: what the page shows. */
  current: T;
  /** The record as last read or written: what is saved. */
  saved: T;
  private pending: Op[] = [];
  private failed = false;
  /** The pending operations could not be stored under the waiting key: they are in this window only. */
  private unkeptWaiting = false;
  /** The write waiting for its turn; operations made meanwhile join it. */
  private queued: Promise<WriteOutcome> | null = null;
  private readonly accepts: (stored: unknown) => boolean;
  /** Told the outcome of every write of pending operations (a retry made from outside included). */
  onWritten: ((failure: WriteOutcome) => void) | null = null;
  /** The parsed stored value last read and the record read from it. */
  private lastRead: { stored: unknown; record: T } | null = null;

  /**
   * Reads the record once.
   * @param key storage key
   * @param shape how the stored value is read, recognised and changed
   * @param first the record read now (default shape.read of the stored value)
   * @param window the window the record belongs to (default this page's)
   */
  constructor(
    readonly key: string,
    private readonly shape: RecordShape<T, Op>,
    first?: T,
    readonly window: StoreWindow = pageWindow(),
  ) {
    this.accepts = shape.accepts ?? anyValue;
    this.current = first ?? this.readNow();
    this.saved = this.current;
    if (first) this.prepareWrite(first);
    holdsWrites(this);
    window.join(this);
  }

  /** Whether operations of this window wait for a write that was refused. */
  get unsaved(): boolean {
    return this.failed && this.pending.length > 0;
  }

  /** Whether pending operations are held in this window only: not even its waiting key could be stored. */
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
    // An operation the reader would refuse is refused here, whole: applied, its item would be dropped unseen.
    if (!added.every((op) => this.shape.isOp(op))) {
      console.warn(`korvan: a change of "${this.key}" makes what its reader refuses; it is not applied`);
      this.onWritten?.('refused');
      return Promise.resolve('refused');
    }
    if (added.length > 0) {
      this.current = this.shape.apply(this.current, added);
      this.pending.push(...added);
      this.keepWaiting();
    }
    if (this.queued) return this.queued;
    let started = false;
    const queued = this.window.turn(this.key, async () => {
      started = true;
      this.queued = null;
      let written = this.write();
      // Refused by this window's copy of storage only: written again once the room has reached it.
      // Not when the program says its disk is full: no window has room then, and the wait would
      // delay the count of held changes that its Quit asks about.
      if (written.failure === 'full' && !writesRefused() && (await this.window.roomComing())) written = this.write();
      this.onWritten?.(written.failure);
      // The turn is kept until the other windows have seen the write, so the next holder reads it.
      if (written.text !== null) await this.window.seen(this.key, written.text);
      return written.failure;
    });
    // (A turn taken at once has begun already: later operations take a turn of their own.)
    if (!started) this.queued = queued;
    return queued;
  }

  /** Forgets the pending operations (a change that only counts when stored at once); their waiting key goes. */
  discard(): void {
    this.pending = [];
    this.failed = false;
    this.keepWaiting();
    this.refresh();
  }

  /** Tries the pending operations' write again. */
  retry(): void {
    void this.update();
  }

  /** Reads the record again, as another window may have stored it, with this window's pending operations applied; writes nothing. */
  refresh(): void {
    this.saved = this.readNow();
    this.current = this.pending.length > 0 ? this.shape.apply(this.saved, this.pending) : this.saved;
  }

  /**
   * Applies what the gone window `id` left waiting, in the record's turn: to
   * the record as stored then, in one write, and removes its waiting key.
   */
  async applyLeft(id: string): Promise<void> {
    const store = this.window.host.storage();
    if (!store) return;
    const name = waitingKey(this.key, id);
    const left = readWaiting(store, this.key, id, this.shape.isOp);
    if (left === undefined) return;
    // What is not a list of this record's operations is kept aside before the key goes.
    if (!left.whole && !keepAside(store, name, left.text)) {
      console.warn(`korvan: the stored "${name}" is not readable and there is no room for its copy; it is kept as it is`);
      return;
    }
    let text: string | null = null;
    if (left.ops.length > 0) {
      const written = this.storeApplied(left.ops);
      if (written.failure) {
        console.warn(`korvan: the operations left under "${name}" could not be stored (${written.failure}); they stay there`);
        return;
      }
      text = written.text;
    }
    store.removeItem(name);
    this.refresh();
    this.window.host.announce?.(this.key);
    if (text !== null) await this.window.seen(this.key, text);
  }

  private readNow(): T {
    // The same stored text gives the same parsed value (see storedTexts), and so the same record.
    const stored = readStored<unknown>(this.key, undefined, this.window.host.storage());
    if (stored === undefined || this.lastRead?.stored !== stored) {
      this.lastRead = { stored, record: this.shape.read(stored) };
      if (stored !== undefined) this.prepareWrite(this.lastRead.record, stored);
    }
    return this.lastRead.record;
  }

  /**
   * Works out in idle moments the text of a record just read, so that the
   * next write makes only the text of what it changed; stops once another
   * record is read.
   */
  private prepareWrite(record: T, stored?: unknown): void {
    const idle = this.window.host.idle;
    if (!idle) return;
    const value = this.shape.write ? this.shape.write(record) : record;
    let from: number | null = 0;
    const step = (more: () => boolean) => {
      // A later read is prepared on its own.
      if (this.saved !== record) return;
      from = prepareTexts(value, more, from ?? 0);
      if (from !== null) idle(step);
      // Then the stored value's parts are found written back as they were, once (see storedTexts).
      else if (stored !== undefined) idle(walk);
    };
    const walk = (more: () => boolean) => {
      if (this.saved !== record) return;
      stored = rewritableFrom(stored, more);
      if (stored !== undefined) idle(walk);
    };
    idle(step);
  }

  /** Applies operations to the record as stored now and writes the result. */
  private storeApplied(ops: readonly Op[]): Written {
    const refused = writesRefused();
    if (refused) return { failure: refused, text: null };
    const store = this.window.host.storage();
    const before = store?.getItem(this.key) ?? null;
    const record = this.shape.apply(this.readNow(), ops);
    const value = this.shape.write ? this.shape.write(record) : record;
    // Never store what the record's reader would refuse.
    if (!this.accepts(value)) {
      console.warn(`korvan: applying the operations on "${this.key}" gave a record its reader refuses; nothing was written`);
      return { failure: 'refused', text: null };
    }
    const failure = storeValue(this.key, value, this.accepts, store);
    const after = failure ? null : (store?.getItem(this.key) ?? null);
    return { failure, text: after !== before ? after : null };
  }

  /** Applies the pending operations to the record as stored now and writes the result; the caller tells onWritten. */
  private write(): Written {
    if (this.pending.length === 0) {
      this.refresh();
      this.failed = false;
      return { failure: null, text: null };
    }
    let written = this.storeApplied(this.pending);
    // The waiting copy takes room of its own: without it the record may fit.
    const store = this.window.host.storage();
    const owner = this.window.owner;
    const copy = owner ? waitingKey(this.key, owner) : null;
    if (written.failure === 'full' && store && copy && store.getItem(copy) !== null) {
      store.removeItem(copy);
      written = this.storeApplied(this.pending);
    }
    this.failed = written.failure !== null;
    if (!written.failure) this.pending = [];
    // The key goes in the same task as the write, so no window applies these operations twice.
    this.keepWaiting();
    this.refresh();
    return written;
  }

  /**
   * Stores the pending operations under this window's waiting key (removed
   * when none are pending). Where there is no room they stay in memory only,
   * as `heldHere` then says.
   */
  private keepWaiting(): void {
    const store = this.window.host.storage();
    const owner = this.window.owner;
    if (!owner || !store) return;
    const none = this.pending.length === 0;
    this.unkeptWaiting = none ? false : writesRefused() !== null || !keepWaiting(store, this.key, owner, this.pending);
    if (none) keepWaiting(store, this.key, owner, []);
  }
}

/** The one record of each key in each window, for the page's life. */
const heldRecords = new WeakMap<StoreWindow, Map<string, StoredRecord<unknown, unknown>>>();

/**
 * The window's record of a key: made on first use (from `first` when given),
 * then the same object, read again from storage, at every later call, so a
 * change, a sync or a sign-in never leaves another record behind.
 */
export function storedRecord<T, Op>(
  key: string,
  shape: RecordShape<T, Op>,
  first?: () => T,
  window: StoreWindow = pageWindow(),
): StoredRecord<T, Op> {
  let held = heldRecords.get(window);
  if (!held) heldRecords.set(window, (held = new Map<string, StoredRecord<unknown, unknown>>()));
  const known = held.get(key) as StoredRecord<T, Op> | undefined;
  if (known) {
    known.refresh();
    return known;
  }
  const made = new StoredRecord(key, shape, first?.(), window);
  held.set(key, made as StoredRecord<unknown, unknown>);
  return made;
}
