/**
 * One stored record as a window holds it. Every change is an operation that
 * the record's own module defines (on one item by its id, or on one field),
 * kept as data: it shows in `current` at once and is appended at once to
 * this window's log with its stamp (see log, clock), so a crash or a signal
 * loses nothing. The writer (see writer) folds every window's log into the
 * record as stored, in one order (see inFoldOrder), then marks how far; a
 * window reads the record as stored with every unmarked operation applied
 * in that order, so no window waits for another. Operations apply alike
 * twice in that order: a log folded again after a crash between the
 * record's write and its marks' changes nothing more. An append refused
 * (full storage) keeps its operations in this window, told, and tried again
 * once there is room.
 */
import { recordsUnread, writesRefused, writeTried } from './backing';
import { nextStamp } from './clock';
import { prepareTexts } from './jsonTexts';
import { inFoldOrder, logKey, logOwner, logOwners, marksKey, readLog, readMarks, writeLog, type Entry, type Marks } from './log';
import { rewritableFrom } from './storedTexts';
import { holdsWrites, type Retryable } from './pendingWrites';
import { anyValue, failureOf, keepAside, readStored, storeValue, type WriteFailure } from './storage';
import { pageWindow, type StoreWindow, type WindowRecord } from './storeWindow';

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
  /** Whether a value is one operation of the record that its reader takes (an item it would refuse is no operation). */
  isOp: (value: unknown) => value is Op;
}

/** How long a window's copy of storage may lag room made in another before a refusal as full is told. */
const ROOM_WAIT_MS = 2_000;

/** What a change of a record came to: null when stored, else why not. */
export type WriteOutcome = WriteFailure | null;

export class StoredRecord<T, Op> implements Retryable, WindowRecord {
  /** The record with every operation of this window, those held here included: what the page shows. */
  current: T;
  /** The record as stored with every window's logged operations: what is kept. */
  saved: T;
  /** This window's logged operations not yet read as folded, numbered from `from`. */
  private logged: Entry<Op>[] = [];
  private from = 0;
  /** Operations that could not be appended: in this window only. */
  private held: Entry<Op>[] = [];
  /** The other windows' logs as last read: id -> the operations beyond the writer's marks. */
  private readonly logs = new Map<string, readonly Entry<Op>[]>();
  /** The windows whose logs the writer waits to see gone, and those gone. */
  private readonly watched = new Set<string>();
  private readonly gone = new Set<string>();
  private readonly accepts: (stored: unknown) => boolean;
  private foldQueued = false;
  private fullPending = false;
  private failedFold: WriteFailure | null = null;
  /** Told the outcome of every change stored or refused (a retry made from outside included). */
  onWritten: ((failure: WriteOutcome) => void) | null = null;
  /** The parsed stored value last read and the record read from it. */
  private lastRead: { stored: unknown; record: T } | null = null;

  /**
   * Reads the record, with every log in storage.
   * @param key storage key
   * @param shape how the stored value is read, recognised and changed
   * @param first the record as stored, read now (default shape.read of the stored value)
   * @param window the window the record belongs to (default this page's)
   */
  constructor(
    readonly key: string,
    private readonly shape: RecordShape<T, Op>,
    first?: T,
    readonly window: StoreWindow = pageWindow(),
  ) {
    this.accepts = shape.accepts ?? anyValue;
    const store = this.storage();
    for (const id of store ? logOwners(store, key) : []) this.readLogOf(id);
    if (first) this.lastRead = { stored: readStored<unknown>(key, undefined, store), record: first };
    this.saved = this.current = this.view();
    holdsWrites(this);
    window.join(this);
    if (first) this.prepareWrite(first, this.lastRead?.stored);
    this.queueFold();
  }

  /** Whether operations of this window could not be stored. */
  get unsaved(): boolean {
    return this.held.length > 0;
  }

  /** Whether operations are held in this window only (the same as unsaved: every stored one is in storage). */
  get heldHere(): boolean {
    return this.unsaved;
  }

  /**
   * Applies operations to `current` and appends them to this window's log
   * at once, stamped (with those held before them); without operations,
   * tries the held ones again. An operation the reader would refuse is
   * refused whole: nothing of the change is applied.
   * @returns a promise of null when stored, else of why not (the operations are then held here)
   */
  update(ops: Op | readonly Op[] = []): Promise<WriteOutcome> {
    const added: readonly Op[] = Array.isArray(ops) ? ops : [ops as Op];
    if (!added.every((op) => this.shape.isOp(op))) {
      console.warn(`korvan: a change of "${this.key}" makes what its reader refuses; it is not applied`);
      this.onWritten?.('refused');
      return Promise.resolve('refused');
    }
    if (added.length === 0 && this.held.length === 0) {
      this.refresh();
      this.queueFold();
      return Promise.resolve(null);
    }
    if (added.length > 0) {
      const stamp = nextStamp();
      const n = this.from + this.logged.length + this.held.length;
      this.held.push(...added.map((op, i) => ({ op, id: this.window.id, n: n + i, stamp })));
    }
    const failure = this.append();
    this.refresh();
    if (failure === 'full' && this.window.host.listen) this.tellIfStillFull();
    else this.onWritten?.(failure);
    if (!failure) this.queueFold();
    return Promise.resolve(failure);
  }

  /**
   * Tells a refusal as full: at once in the only window; with others open,
   * once it has lasted ROOM_WAIT_MS, as this window's copy of storage hears
   * a moment late of room another window made, and a retry on that news
   * stores the held operations untold.
   */
  private tellIfStillFull(): void {
    if (this.fullPending) return;
    this.fullPending = true;
    const tell = () => {
      this.fullPending = false;
      if (this.held.length === 0) return;
      const failure = this.append();
      this.refresh();
      this.onWritten?.(failure);
      if (!failure) this.queueFold();
    };
    void this.window.othersOpen().then((others) => (others ? void setTimeout(tell, ROOM_WAIT_MS) : tell()));
  }

  /** Forgets the operations held here (a change that only counts when stored at once). */
  discard(): void {
    this.held = [];
    this.refresh();
  }

  /** Tries the held operations again. */
  retry(): void {
    void this.update();
  }

  /** Reads the record again as stored, with every log and this window's held operations; writes nothing. */
  refresh(): void {
    this.saved = this.view();
    this.current =
      this.held.length > 0
        ? this.shape.apply(
            this.saved,
            this.held.map((e) => e.op),
          )
        : this.saved;
  }

  /** A stored value of the record, a log or the marks changed (null: any may have); `room`: storage has room again. */
  heard(storageKey: string | null, room: boolean): void {
    const store = this.storage();
    if (!store) return;
    const id = storageKey === null ? null : logOwner(this.key, storageKey);
    if (id) this.readLogOf(id);
    if (storageKey === null) for (const other of logOwners(store, this.key)) this.readLogOf(other);
    if (storageKey === null || storageKey === marksKey(this.key)) {
      for (const other of [...this.logs.keys()]) this.readLogOf(other);
      this.trim();
    }
    this.refresh();
    if (room && this.held.length > 0) this.retry();
    this.queueFold();
  }

  /**
   * The writer's part: applies every log's operations beyond the marks, in
   * fold order, to the record as stored, writes it, then the marks; removes
   * the logs of windows that are gone once folded. Not the writer: nothing.
   */
  fold(): void {
    this.foldQueued = false;
    const store = this.storage();
    // A record that could not be read is never written over: the logs wait for a start that reads it.
    if (!store || !this.window.writes || writesRefused() || recordsUnread()) return;
    try {
      this.foldInto(store);
    } catch (err) {
      // Storage gone with the page: the logs stay, folded by the next writer.
      console.warn(`korvan: the logs of "${this.key}" could not be folded`, err);
    }
  }

  private foldInto(store: Storage): void {
    const marks = readMarks(store, this.key);
    const next: Marks = Object.create(null) as Marks;
    const entries: Entry<Op>[] = [];
    const ids = logOwners(store, this.key);
    for (const id of ids) {
      const own = id === this.window.id;
      const log = own
        ? { from: this.from, to: this.from + this.logged.length, entries: this.logged, whole: true, text: '' }
        : readLog(store, this.key, id, this.shape.isOp);
      if (!log) continue;
      if (!log.whole && this.gone.has(id) && !keepAside(store, logKey(this.key, id), log.text)) continue;
      const folded = marks[id] ?? 0;
      entries.push(...log.entries.filter((e) => e.n >= folded));
      next[id] = log.to;
      if (!own && !this.gone.has(id)) this.watch(id);
    }
    const goneLogs = ids.filter((id) => this.gone.has(id) && next[id] !== undefined);
    const changed = entries.length > 0 || Object.keys(marks).some((id) => marks[id] !== next[id]);
    if (!changed && goneLogs.length === 0) return;
    if (entries.length > 0) {
      const value = this.write(
        this.shape.apply(
          this.readNow(),
          inFoldOrder(entries).map((e) => e.op),
        ),
      );
      // Never store what the record's reader would refuse: the logs stay as they are.
      const failure = this.accepts(value) ? storeValue(this.key, value, this.accepts, store) : 'refused';
      // The logs stay in storage, folded once there is room; a record that cannot be written is told.
      if (failure) return this.foldFailed(failure);
      this.foldFailed(null);
    }
    for (const id of goneLogs) {
      store.removeItem(logKey(this.key, id));
      delete next[id];
      this.logs.delete(id);
      this.gone.delete(id);
    }
    try {
      if (Object.keys(next).length > 0) store.setItem(marksKey(this.key), JSON.stringify(next));
      else store.removeItem(marksKey(this.key));
    } catch {
      // The marks stay behind: the next fold applies those operations again, in the same order, which changes nothing.
    }
    for (const id of [...this.logs.keys()]) this.readLogOf(id);
    this.trim();
    this.refresh();
  }

  /** The keys this window writes: its log, and the record and its marks where it is the writer. */
  ownKeys(): string[] {
    return [logKey(this.key, this.window.id), ...(this.window.writes ? [this.key, marksKey(this.key)] : [])];
  }

  /** The keys whose texts hold this window's changes: its log, and the record the writer folds it into. */
  keptKeys(): string[] {
    return [logKey(this.key, this.window.id), this.key];
  }

  /** Tells a fold that failed for another reason than room (the logs wait for room untold), and the first that succeeds after it. */
  private foldFailed(failure: WriteFailure | null): void {
    if (failure === 'full' || failure === this.failedFold) return;
    this.failedFold = failure;
    if (failure) console.warn(`korvan: the changes logged for "${this.key}" could not be stored in it (${failure}); they stay in the logs`);
    this.onWritten?.(failure);
  }

  private storage(): Storage | null {
    return this.window.host.storage();
  }

  private write(record: T): unknown {
    return this.shape.write ? this.shape.write(record) : record;
  }

  /** Appends the held operations to this window's log; they stay held when storage refuses. */
  private append(): WriteFailure | null {
    const refused = writesRefused();
    if (refused) {
      // Told all the same: whoever counts what this window holds must count this change.
      writeTried();
      return refused;
    }
    const store = this.storage();
    if (!store) return 'unavailable';
    const entries = [...this.logged, ...this.held];
    try {
      writeLog(store, this.key, this.window.id, this.from, entries);
    } catch (err) {
      return failureOf(err);
    } finally {
      // Whoever watches the storage looks again at what holds it (see backing).
      writeTried();
    }
    this.logged = entries;
    this.held = [];
    return null;
  }

  /** Drops from this window's log what the writer marks folded. */
  private trim(): void {
    const store = this.storage();
    if (!store || this.logged.length === 0) return;
    const folded = readMarks(store, this.key)[this.window.id] ?? 0;
    if (folded <= this.from) return;
    const rest = this.logged.filter((e) => e.n >= folded);
    try {
      writeLog(store, this.key, this.window.id, folded, rest);
    } catch {
      return; // (only a shorter text is written: this fails only where storage is gone)
    }
    this.logged = rest;
    this.from = folded;
  }

  /** Reads another window's log: the operations beyond the writer's marks. */
  private readLogOf(id: string): void {
    const store = this.storage();
    if (!store || id === this.window.id) return;
    const log = readLog(store, this.key, id, this.shape.isOp);
    if (!log) {
      this.logs.delete(id);
      return;
    }
    const folded = readMarks(store, this.key)[id] ?? 0;
    this.logs.set(
      id,
      log.entries.filter((e) => e.n >= folded),
    );
  }

  /** The writer folds a window's log once more when that window is gone, and then removes it. */
  private watch(id: string): void {
    if (this.watched.has(id)) return;
    this.watched.add(id);
    void this.window.whenGone(id).then(() => {
      this.watched.delete(id);
      this.gone.add(id);
      this.queueFold();
    });
  }

  /** Folds a moment after the change is shown (at once where there is no page), once for a burst; only the writer does. */
  private queueFold(): void {
    if (this.foldQueued || !this.window.writes) return;
    const { later, listen } = this.window.host;
    if (!later || !listen) return this.fold();
    this.foldQueued = true;
    later(() => this.fold());
  }

  /** The record as stored with every log's operations beyond the marks, in fold order. */
  private view(): T {
    const stored = this.readNow();
    const store = this.storage();
    const folded = (store ? readMarks(store, this.key)[this.window.id] : undefined) ?? 0;
    const entries = [...this.logs.values()].flat();
    entries.push(...this.logged.filter((e) => e.n >= folded));
    return entries.length > 0
      ? this.shape.apply(
          stored,
          inFoldOrder(entries).map((e) => e.op),
        )
      : stored;
  }

  private readNow(): T {
    // The same stored text gives the same parsed value (see storedTexts), and so the same record.
    const stored = readStored<unknown>(this.key, undefined, this.storage());
    if (!this.lastRead || this.lastRead.stored !== stored) {
      this.lastRead = { stored, record: this.shape.read(stored) };
      this.prepareWrite(this.lastRead.record, stored);
    }
    return this.lastRead.record;
  }

  /**
   * Works out in idle moments the text of a record just read, so that the
   * next fold makes only the text of what it changed; stops once another
   * record is read. Only the writer writes the record.
   */
  private prepareWrite(record: T | undefined, stored?: unknown): void {
    const idle = this.window.host.idle;
    if (!idle || record === undefined) return;
    const value = this.write(record);
    let from: number | null = 0;
    const step = (more: () => boolean) => {
      if (this.lastRead?.record !== record || !this.window.writes) return;
      from = prepareTexts(value, more, from ?? 0);
      if (from !== null) idle(step);
      // Then the stored value's parts are found written back as they were, once (see storedTexts).
      else if (stored !== undefined) idle(walk);
    };
    const walk = (more: () => boolean) => {
      if (this.lastRead?.record !== record || !this.window.writes) return;
      stored = rewritableFrom(stored, more);
      if (stored !== undefined) idle(walk);
    };
    idle(step);
  }
}

/**
 * The window's record of a key: made on first use (from `first` when given),
 * then the same object, read again, at every later call, so a change, a sync
 * or a sign-in never leaves another record behind.
 */
export function storedRecord<T, Op>(
  key: string,
  shape: RecordShape<T, Op>,
  first?: () => T,
  window: StoreWindow = pageWindow(),
): StoredRecord<T, Op> {
  const known = window.records.get(key);
  if (known instanceof StoredRecord) {
    known.refresh();
    return known as StoredRecord<T, Op>;
  }
  return new StoredRecord(key, shape, first?.(), window);
}
