/**
 * A window's view of one stored record. Rule: every change is an operation
 * that the record's own module defines (on one item by its id, or on one
 * field), kept as data: it shows in `current` at once and is appended at
 * once to this window's log with its stamp (see log, clock), so a crash or
 * a signal loses nothing; the window reads the record as stored with every
 * window's unfolded operations applied in fold order, so no window waits for
 * another. The writer's fold of the logs into the record is fold's. An
 * append refused (full storage) keeps its operations in this window, told,
 * and tried again once there is room.
 */
import { writesRefused, writeTried } from './backing';
import { nextStamp } from './clock';
import { RecordFold, type FoldedRecord } from './fold';
import { inFoldOrder, logKey, logOwner, logOwners, marksKey, readLog, readMarks, writeLog, type Entry } from './log';
import type { RecordShape } from './shape';
import { failureOf, readStored, type WriteFailure } from './storage';
import { pageWindow, type StoreWindow, type WindowRecord } from './storeWindow';

/** How long a window's copy of storage may lag room made in another before a refusal as full is told. */
const ROOM_WAIT_MS = 2_000;

/** What a change of a record came to: null when stored, else why not. */
export type WriteOutcome = WriteFailure | null;

export class StoredRecord<T, Op> implements WindowRecord, FoldedRecord<T, Op> {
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
  /** The writer's part: the fold of every log into the record. */
  private readonly folds: RecordFold<T, Op>;
  private fullPending = false;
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
    this.folds = new RecordFold(this, shape);
    const store = this.storage();
    for (const id of store ? logOwners(store, key) : []) this.readLogOf(id);
    if (first) this.lastRead = { stored: readStored<unknown>(key, undefined, store), record: first };
    this.saved = this.current = this.view();
    window.join(this);
    if (first) this.folds.prepare(first, this.lastRead?.stored);
    this.folds.queue();
  }

  /** Whether operations of this window could not be stored. */
  get unsaved(): boolean {
    return this.held.length > 0;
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
      this.folds.queue();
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
    if (!failure) this.folds.queue();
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
      if (!failure) this.folds.queue();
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
    this.folds.queue();
  }

  /** Folds the logs into the stored record now, when this window is the writer. */
  leaving(): void {
    this.folds.leaving();
  }

  fold(): void {
    this.folds.run();
  }

  /** This window's log as it stored it. */
  ownLog(): { from: number; entries: Entry<Op>[] } {
    return { from: this.from, entries: this.logged };
  }

  /** The fold stored the record and its marks: the logs read again, this window's trimmed. */
  folded(): void {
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

  private storage(): Storage | null {
    return this.window.host.storage();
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

  /** The record as stored with every log's operations beyond the marks, in fold order. */
  private view(): T {
    const stored = this.stored();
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

  /** The record as stored now. */
  stored(): T {
    // The same stored text gives the same parsed value (see storedTexts), and so the same record.
    const stored = readStored<unknown>(this.key, undefined, this.storage());
    if (!this.lastRead || this.lastRead.stored !== stored) {
      this.lastRead = { stored, record: this.shape.read(stored) };
      this.folds.prepare(this.lastRead.record, stored);
    }
    return this.lastRead.record;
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
