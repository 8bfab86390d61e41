/**
 * The writer's fold of one record. Rule: only the writer (see writer) folds;
 * it applies every window's logged operations beyond its marks, in fold
 * order (see inFoldOrder), to the record as stored, writes the record, then
 * the marks, and removes the log of a window that is gone once it is folded.
 * A fold after a crash between the record's write and its marks' applies
 * the same operations again in the same order, which changes nothing more.
 * A record that cannot be written leaves the logs as they are; one refused
 * as full is folded once there is room, untold. In idle moments the writer
 * works out the text of the record just read, so that the next fold makes
 * only the text of what it changed.
 */
import { recordsUnread, writesRefused } from './backing';
import { prepareTexts } from './jsonTexts';
import { earlierWindow, inFoldOrder, logKey, logOwners, marksKey, readLog, readMarks, waitingKey, type Entry, type Marks } from './log';
import { rewritableFrom } from './storedTexts';
import { anyValue, keepAside, storeValue, type WriteFailure } from './storage';
import type { RecordShape } from './shape';
import type { StoreWindow } from './storeWindow';
import { COPY_LAG_MS } from './writer';
import { stampOrder } from './clock';

/** What the fold reads of the window's record, and tells it. */
export interface FoldedRecord<T, Op> {
  readonly key: string;
  readonly window: StoreWindow;
  /** This window's log as it stored it: its operations, numbered from `from`. */
  ownLog(): { from: number; entries: Entry<Op>[] };
  /** The record as stored now (see storedTexts: parsed once per text). */
  stored(): T;
  /** The record and its marks were stored: the window reads the logs again and trims its own. */
  folded(): void;
  /** Told of a fold that could not store the record (not for want of room), and of the first that stores it after. */
  readonly onWritten: ((failure: WriteFailure | null) => void) | null;
}

export class RecordFold<T, Op> {
  /** The windows whose logs the writer waits to see gone, and those gone. */
  private readonly watched = new Set<string>();
  private readonly gone = new Set<string>();
  /** The windows of the earlier version known open (a list of one not known so may soon be folded), and those seen leave. */
  private readonly open = new Set<string>();
  private readonly left = new Set<string>();
  private readonly accepts: (stored: unknown) => boolean;
  private queued = false;
  private failed: WriteFailure | null = null;
  /** The record last read, whose text idle moments work out. */
  private preparing: T | undefined;
  /** Each log's length as this window's copy held it, and since when: id -> [to, ms][]. */
  private readonly seenTo = new Map<string, [number, number][]>();
  private again: ReturnType<typeof setTimeout> | null = null;
  /** The operations each fold of the last COPY_LAG_MS stored: [ms, ops][]; times on the page's monotonic clock, which a wall clock set back does not stop. */
  private recent: [number, Op[]][] = [];

  constructor(
    private readonly record: FoldedRecord<T, Op>,
    private readonly shape: RecordShape<T, Op>,
  ) {
    this.accepts = shape.accepts ?? anyValue;
  }

  /** Folds a moment after a change is shown (at once where there is no page), once for a burst; only the writer does. */
  queue(): void {
    const { window } = this.record;
    if (this.queued || !window.writes) return;
    const { later, listen } = window.host;
    if (!later || !listen) return this.run();
    this.queued = true;
    later(() => this.run());
  }

  /** Folds the logs into the stored record now (in the record's turn, see StoreWindow.inRecordTurn), when this window is the writer; else nothing. */
  run(): void {
    this.queued = false;
    const { key, window } = this.record;
    if (!window.writes) return;
    window.inRecordTurn(key, () => {
      const store = window.host.storage();
      // A record that could not be read is never written over: the logs wait for a start that reads it.
      if (!store || !window.writes || writesRefused() || recordsUnread()) return;
      try {
        this.foldInto(store);
      } catch (err) {
        // Storage gone with the page: the logs stay, folded by the next writer.
        console.warn(`korvan: the logs of "${key}" could not be folded`, err);
      }
    });
  }

  /**
   * How far a window's log may be folded now: what this window's copy of
   * storage has held of it for COPY_LAG_MS while other windows write, so
   * that every operation stamped before it has reached the copy too and
   * folds before it; the whole log of a window that is gone, or where no
   * other window writes.
   */
  private foldable(id: string, to: number, nowMs: number): number {
    if (this.gone.has(id) || !this.record.window.othersWriting(nowMs)) {
      this.seenTo.delete(id);
      return to;
    }
    const seen = this.seenTo.get(id) ?? [];
    if (seen.at(-1)?.[0] !== to) seen.push([to, nowMs]);
    let upTo = 0;
    while (seen.length > 0 && seen[0][1] + COPY_LAG_MS <= nowMs) upTo = seen.shift()![0];
    if (upTo > 0) seen.unshift([upTo, nowMs - COPY_LAG_MS]);
    this.seenTo.set(id, seen);
    const waiting = seen.find(([n]) => n > upTo);
    if (waiting) this.foldAgain(waiting[1] + COPY_LAG_MS - nowMs);
    return upTo;
  }

  private foldAgain(ms: number): void {
    if (this.again) return;
    this.again = setTimeout(
      () => {
        this.again = null;
        this.queue();
      },
      Math.max(ms, 1),
    );
  }

  private foldInto(store: Storage): void {
    const { key, window } = this.record;
    const marks = readMarks(store, key);
    const next: Marks = Object.create(null) as Marks;
    const entries: Entry<Op>[] = [];
    const ids = logOwners(store, key);
    const nowMs = performance.now();
    const logs: { id: string; entries: Entry<Op>[]; folded: number; upTo: number; to: number }[] = [];
    const held: Entry<Op>[] = [];
    for (const id of ids) {
      const own = id === window.id;
      const log = own ? this.ownLog() : readLog(store, key, id, this.shape.isOp);
      if (!log) continue;
      if (!own && !this.gone.has(id)) this.watch(id);
      // A window of the earlier version writes its own changes into the record: its list is folded once it is
      // gone. Until it is known open, nothing stamped after its list's first change is folded before it.
      if (earlierWindow(id) !== null && !this.gone.has(id)) {
        if (!this.open.has(id)) held.push(...log.entries);
        continue;
      }
      if (!log.whole && this.gone.has(id) && !keepAside(store, logKey(key, id), log.text)) continue;
      const folded = marks[id] ?? 0;
      const upTo = Math.max(this.foldable(id, log.to, nowMs), Math.min(folded, log.to));
      logs.push({ id, entries: log.entries.filter((e) => e.n >= folded), folded, upTo, to: log.to });
    }
    // Nothing stamped after an operation that must wait is folded before it.
    let cutoff = Infinity;
    for (const e of held) cutoff = Math.min(cutoff, stampOrder(e.stamp));
    for (const l of logs) for (const e of l.entries) if (e.n >= l.upTo) cutoff = Math.min(cutoff, stampOrder(e.stamp));
    for (const l of logs) {
      const late = l.entries.find((e) => e.n >= l.upTo || stampOrder(e.stamp) >= cutoff);
      const upTo = late ? Math.max(late.n, l.folded) : l.upTo;
      entries.push(...l.entries.filter((e) => e.n < upTo));
      next[l.id] = upTo;
    }
    const whole = new Map(logs.map((l) => [l.id, l.to]));
    const goneLogs = ids.filter((id) => this.gone.has(id) && next[id] !== undefined && next[id] === whole.get(id));
    const changed = entries.length > 0 || Object.keys(marks).some((id) => marks[id] !== next[id]);
    if (!changed && goneLogs.length === 0) return;
    if (entries.length > 0) {
      const ops = inFoldOrder(entries).map((e) => e.op);
      const value = this.written(this.shape.apply(this.record.stored(), ops));
      // Never store what the record's reader would refuse: the logs stay as they are.
      const failure = this.accepts(value) ? storeValue(key, value, this.accepts, store) : 'refused';
      // The logs stay in storage, folded once there is room; a record that cannot be written is told.
      if (failure) return this.tell(failure);
      this.tell(null);
      this.recent = [...this.recent.filter(([ms]) => ms + COPY_LAG_MS > nowMs), [nowMs, ops]];
    }
    for (const id of goneLogs) {
      store.removeItem(logKey(key, id));
      delete next[id];
      this.gone.delete(id);
    }
    try {
      if (Object.keys(next).length > 0) store.setItem(marksKey(key), JSON.stringify(next));
      else store.removeItem(marksKey(key));
    } catch {
      // The marks stay behind: the next fold applies those operations again, in the same order, which changes nothing.
    }
    this.record.folded();
  }

  /**
   * The page goes less than COPY_LAG_MS after a fold, its record's lock with
   * it: a window of the earlier version may take that lock and write the
   * record from a copy of storage that has not yet heard the fold. The
   * operations folded in that time are left under a waiting key of this
   * window's, which such a window applies once it hears it (this window
   * gone), and this version folds as a list of that version's.
   */
  leaving(): void {
    const nowMs = performance.now();
    const ops = this.recent.filter(([ms]) => ms + COPY_LAG_MS > nowMs).flatMap(([, o]) => o);
    this.recent = [];
    const { key, window } = this.record;
    if (ops.length === 0) return;
    try {
      window.host.storage()?.setItem(waitingKey(key, window.id), JSON.stringify(ops));
    } catch {
      // No room: the fold stands as written.
    }
  }

  /** This window's log as a log read back: what it stored, without reading it again. */
  private ownLog(): { from: number; to: number; entries: Entry<Op>[]; whole: true; text: string } {
    const { from, entries } = this.record.ownLog();
    return { from, to: from + entries.length, entries, whole: true, text: '' };
  }

  /** Tells a fold that failed for another reason than room (the logs wait for room untold), and the first that succeeds after it. */
  private tell(failure: WriteFailure | null): void {
    if (failure === 'full' || failure === this.failed) return;
    this.failed = failure;
    if (failure)
      console.warn(`korvan: the changes logged for "${this.record.key}" could not be stored in it (${failure}); they stay in the logs`);
    this.record.onWritten?.(failure);
  }

  private written(record: T): unknown {
    return this.shape.write ? this.shape.write(record) : record;
  }

  /** The writer folds a window's log once more when that window is gone, and then removes it. */
  private watch(id: string): void {
    if (this.watched.has(id)) return;
    this.watched.add(id);
    const { window } = this.record;
    const earlier = earlierWindow(id);
    if (earlier !== null)
      void window.isOpen(earlier).then((open) => {
        if (open && this.watched.has(id) && !this.left.has(id)) this.open.add(id);
        this.queue();
      });
    void window
      .whenGone(earlier ?? id, () => (this.open.delete(id), this.left.add(id)))
      .then(() => {
        this.watched.delete(id);
        this.open.delete(id);
        this.left.delete(id);
        this.gone.add(id);
        this.queue();
      });
  }

  /**
   * Works out in idle moments the text of a record just read, so that the
   * next fold makes only the text of what it changed; stops once another
   * record is read. Only the writer writes the record.
   * @param stored the parsed stored value it was read from, walked after for its numbers (see storedTexts)
   */
  prepare(record: T | undefined, stored: unknown): void {
    this.preparing = record;
    const { window } = this.record;
    const idle = window.host.idle;
    if (!idle || record === undefined) return;
    const value = this.written(record);
    let from: number | null = 0;
    const step = (more: () => boolean) => {
      if (this.preparing !== record || !window.writes) return;
      from = prepareTexts(value, more, from ?? 0);
      if (from !== null) idle(step);
      // Then the stored value's parts are found written back as they were, once (see storedTexts).
      else if (stored !== undefined) idle(walk);
    };
    const walk = (more: () => boolean) => {
      if (this.preparing !== record || !window.writes) return;
      stored = rewritableFrom(stored, more);
      if (stored !== undefined) idle(walk);
    };
    idle(step);
  }
}
