/**
 * One window's part in the origin's stored records. Rule: the window is the
 * one owner of its records: one registry (the record of each key, for the
 * page's life), one listener of the `storage` event, which tells the
 * records and then, through one callback, the frame. It knows the storage
 * and lock manager it uses, its id among the other windows, and whether it
 * is the writer (see writer). The page has one (pageWindow); tests make
 * several that share one storage.
 */
import { recordOfKey } from './log';
import { pageStorage } from './pageStorage';
import { COPY_LAG_MS, PRESENCE, Writer, type PeerLocks } from './writer';

export type { PeerLocks };

/** A change of a stored value as another window's `storage` event tells it (a null key: storage cleared). */
export interface StorageChange {
  key: string | null;
  oldValue: string | null;
  newValue: string | null;
}

/** What a window reaches of its page. */
export interface WindowHost {
  storage(): Storage | null;
  locks(): PeerLocks | null;
  /**
   * Adds a listener of the page's events; null where there are none (no
   * page: nothing else shares the storage, and this window writes alone).
   */
  listen: ((type: 'storage' | 'pagehide', listener: (e: StorageChange) => void) => void) | null;
  /** Runs work in an idle moment of the page, `more` saying whether the moment lasts; absent where there are none. */
  idle?: (work: (more: () => boolean) => void) => void;
  /** Runs work a moment later, after what the page does now; absent: at once. */
  later?: (work: () => void) => void;
}

/** A record of this window, as the window drives it. */
export interface WindowRecord {
  readonly key: string;
  /** Whether operations of this window could not be stored (they are held in memory). */
  readonly unsaved: boolean;
  /** Stores the held operations again, now. */
  retry(): void;
  /** The storage keys this window writes for the record. */
  ownKeys(): string[];
  /** The storage keys whose texts hold this window's changes of the record (those it writes among them). */
  keptKeys(): string[];
  /** A stored value of the record, its log or its marks changed (null: several may have; `room`: a value shrank). */
  heard(storageKey: string | null, room: boolean): void;
  /** Folds the logs into the stored record now, when this window is the writer. */
  fold(): void;
  /** The page goes while an earlier version's window may be open (see RecordFold.leaving). */
  leaving(): void;
}

/** How long after another window's last change this one takes it for quiet. */
const OTHERS_QUIET_MS = 60_000;
/** How long after a change its window's logs are folded: they are in storage already. */
const FOLD_DELAY_MS = 300;
/** Idle work stops with this much of the idle moment left, as the frame's own work follows it. */
const IDLE_MARGIN_MS = 1;
/** The least idle work done at a time, however short the moment the browser offers: input waits no longer. */
const IDLE_LEAST_MS = 5;

/** A window's id: base-36 time and a random part, with a dash, which the earlier version's ids lack. */
function newId(): string {
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

/** Whether a held lock is the presence of a window of the earlier version. */
const isEarlierPresence = (name: string | undefined): boolean => Boolean(name?.startsWith(PRESENCE) && !name.includes('-'));

/** A record's lock as the writer holds it for its folds. */
interface RecordTurn {
  held: boolean;
  /** The fold that waits for the lock. */
  waiting: (() => void) | null;
  timer: ReturnType<typeof setTimeout> | null;
  letGo: (() => void) | null;
}

export class StoreWindow {
  readonly id = newId();
  private writer: Writer | null = null;
  private readonly turns = new Map<string, RecordTurn>();
  /** Whether a window of the earlier version held its presence lock when this one last took a record's lock. */
  private earlierOpen = false;
  /** When this window last heard another window's change, on the page's monotonic clock (null: never). */
  private lastHeard: number | null = null;
  /** The one record of each key, for the window's life. */
  readonly records = new Map<string, WindowRecord>();
  /**
   * Told after the records have heard another window's change: the key of
   * the record it changes (its own, or that whose log or marks changed; null: storage cleared).
   */
  onChange: ((recordKey: string | null) => void) | null = null;

  constructor(readonly host: WindowHost) {
    host.listen?.('storage', (e) => this.heardChange(e));
    host.listen?.('pagehide', () => {
      if (this.earlierOpen && this.writer?.writes) for (const record of this.records.values()) record.leaving();
      this.writer?.leave();
    });
  }

  /** Whether this window folds the logs: the writer, or alone where nothing shares the storage. */
  get writes(): boolean {
    if (!this.host.listen || !this.host.storage()) return true;
    this.writer ??= new Writer(
      this.id,
      this.host.locks(),
      () => this.host.storage(),
      () => this.foldAll(),
    );
    return this.writer.writes;
  }

  /** Resolves once the window `id` is gone; never where this window writes alone. */
  whenGone(id: string, absent?: () => void): Promise<void> {
    return this.writes && this.writer ? this.writer.whenGone(id, absent) : new Promise(() => {});
  }

  /** Whether the window `id` is known to be open now. */
  isOpen(id: string): Promise<boolean> {
    return this.writer?.isOpen(id) ?? Promise.resolve(false);
  }

  /** Whether another window of the origin is open, as far as this one can tell. */
  othersOpen(): Promise<boolean> {
    return this.writer?.othersOpen() ?? Promise.resolve(false);
  }

  /**
   * Whether another window wrote a moment ago: its changes may still be on
   * their way to this window's copy of storage.
   * @param nowMs the page's monotonic clock (performance.now())
   */
  othersWriting(nowMs: number): boolean {
    return this.lastHeard !== null && nowMs - this.lastHeard < OTHERS_QUIET_MS;
  }

  /**
   * Runs a fold of the record under `key` in its turn. With Web Locks that is
   * while holding the lock named as the key, under which a window of the
   * earlier version writes the record, kept COPY_LAG_MS after the last fold
   * so that such a window's next write reads this one (and it kept its own
   * lock as long after its write); at once otherwise.
   */
  inRecordTurn(key: string, work: () => void): void {
    const locks = this.host.locks();
    if (!locks || !this.host.listen) return work();
    const turn = this.turns.get(key);
    if (turn?.held) {
      work();
      void this.lookForEarlier(locks);
      return this.keepTurn(key, turn);
    }
    if (turn) {
      turn.waiting = work;
      return;
    }
    const asked: RecordTurn = { held: false, waiting: work, timer: null, letGo: null };
    this.turns.set(key, asked);
    // Taken from another window just after its write (or let go by one that crashed after it, which
    // only a window of the earlier version does), the lock comes before that write reaches this copy.
    const heldNow = this.lookForEarlier(locks);
    const taken = this.othersWriting(performance.now())
      ? Promise.resolve(true)
      : heldNow.then((held) => held.includes(key) || this.earlierOpen);
    const start = () => {
      asked.held = true;
      const waiting = asked.waiting;
      asked.waiting = null;
      waiting?.();
      this.keepTurn(key, asked);
    };
    locks
      .request(
        key,
        { mode: 'exclusive' },
        () =>
          new Promise<void>((letGo) => {
            asked.letGo = letGo;
            void taken.then((was) => (was ? void setTimeout(start, COPY_LAG_MS) : start()));
          }),
      )
      .catch(() => {
        // A lock manager that refuses (an opaque origin): the fold runs without it.
        this.turns.delete(key);
        asked.waiting?.();
      });
  }

  /** The locks held now (none known: the earlier version's window taken for open). */
  private lookForEarlier(locks: PeerLocks): Promise<string[]> {
    if (!locks.query) {
      this.earlierOpen = true;
      return Promise.resolve([]);
    }
    return locks
      .query()
      .then(({ held = [] }) => {
        this.earlierOpen = held.some((l) => isEarlierPresence(l.name));
        return held.map((l) => l.name ?? '');
      })
      .catch(() => {
        this.earlierOpen = true;
        return [];
      });
  }

  private keepTurn(key: string, turn: RecordTurn): void {
    if (turn.timer) clearTimeout(turn.timer);
    turn.timer = setTimeout(() => {
      this.turns.delete(key);
      turn.letGo?.();
    }, COPY_LAG_MS);
  }

  /** Counts a record as this window's: the one of its key. */
  join(record: WindowRecord): void {
    this.records.set(record.key, record);
  }

  /** Tries again, at once, the held operations of every record. */
  retryHeld(): void {
    for (const record of [...this.records.values()]) record.retry();
  }

  /** How many records hold operations that could not be stored. */
  unsavedRecords(): number {
    let n = 0;
    for (const record of this.records.values()) if (record.unsaved) n += 1;
    return n;
  }

  /** The storage keys whose texts hold this window's changes: its logs, and the records they are folded into. */
  keptKeys(): string[] {
    return [...new Set([...this.records.values()].flatMap((record) => record.keptKeys()))];
  }

  /** The storage keys this window writes for its records. */
  ownKeys(): string[] {
    return [...new Set([...this.records.values()].flatMap((record) => record.ownKeys()))];
  }

  /** Resolves once what this window holds is folded into the stored records, where it is the writer. */
  async settled(): Promise<void> {
    await Promise.resolve();
    this.foldAll();
  }

  /** Stops this window's timers, as a page that is gone; for tests that model one. */
  stop(): void {
    this.writer?.stop();
  }

  private foldAll(): void {
    for (const record of this.records.values()) record.fold();
  }

  private heardChange(e: StorageChange): void {
    this.lastHeard = performance.now();
    if (e.key !== null) this.writer?.heard(e.key, e.newValue);
    const room = e.oldValue !== null && (e.newValue === null || e.newValue.length < e.oldValue.length);
    const key = e.key === null ? null : recordOfKey(e.key);
    if (key === null || room) for (const record of this.records.values()) record.heard(e.key, room);
    else this.records.get(key)?.heard(e.key, false);
    this.onChange?.(key);
  }
}

/** What of the page's scheduling a fold may use, where the browser has it. */
interface PageGlobals {
  scheduler?: { postTask?: (work: () => void, options: { priority: 'background'; delay: number }) => Promise<void> };
}

/**
 * Runs a fold FOLD_DELAY_MS after a change, so that the change's own frame
 * is not kept waiting and a burst of changes is folded once: as a
 * background task where the browser has them (a test's held page clock does
 * not stop it), else after a timer.
 */
function laterOf(page: PageGlobals): (work: () => void) => void {
  const { scheduler } = page;
  if (typeof scheduler?.postTask === 'function')
    return (work) => void scheduler.postTask!(work, { priority: 'background', delay: FOLD_DELAY_MS });
  return (work) => void setTimeout(work, FOLD_DELAY_MS);
}

function pageHost(): WindowHost {
  const events = typeof globalThis.addEventListener === 'function';
  return {
    storage: pageStorage,
    locks: () => {
      try {
        return (globalThis.navigator as { locks?: PeerLocks } | undefined)?.locks ?? null;
      } catch {
        return null;
      }
    },
    listen: events
      ? (type, listener) =>
          globalThis.addEventListener(type, (e) => {
            // (Session storage's events are no change of these records.)
            const area = (e as StorageEvent).storageArea;
            if (type !== 'storage' || area === null || area === pageStorage()) listener(e as StorageEvent);
          })
      : null,
    later: laterOf(globalThis as PageGlobals),
    idle:
      typeof requestIdleCallback === 'function'
        ? (work) =>
            void requestIdleCallback((deadline) => {
              const untilMs = performance.now() + Math.max(deadline.timeRemaining() - IDLE_MARGIN_MS, IDLE_LEAST_MS);
              work(() => performance.now() < untilMs);
            })
        : undefined,
  };
}

let page: StoreWindow | null = null;

/** This page's window, made on first use. */
export function pageWindow(): StoreWindow {
  page ??= new StoreWindow(pageHost());
  return page;
}
