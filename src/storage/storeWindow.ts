/**
 * One window's part in the origin's stored records: the storage and lock
 * manager it uses, its id among the other windows, and the turn of each
 * write. With locks a write takes the lock of its record's key and the
 * other windows answer it before the lock goes (see peers); without them
 * this window writes only while it holds the writer lease (see lease). The
 * page has one (pageWindow); tests make several that share one storage.
 */
import { Lease, type Writer } from './lease';
import { pageStorage } from './pageStorage';
import { Peers, type OpenChannel, type PeerLocks } from './peers';
import { waitingOwner, waitingOwners } from './waiting';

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
   * page: nothing else shares the storage, and writes happen at once).
   */
  listen: ((type: 'storage' | 'pagehide', listener: (e: StorageChange) => void) => void) | null;
  /** Opens a broadcast channel of the origin; null where there is none. */
  channel: OpenChannel | null;
  /** Tells this page's own listeners that a record changed in storage, as another window's write would. */
  announce?: (key: string) => void;
  /** Runs work in an idle moment of the page, `more` saying whether the moment lasts; absent where there are none. */
  idle?: (work: (more: () => boolean) => void) => void;
}

/** A record of this window, as the window drives it. */
export interface WindowRecord {
  readonly key: string;
  /** Whether operations of this window wait for a write that was refused. */
  readonly unsaved: boolean;
  retry(): void;
  /** Applies, under the record's lock, what the gone window `id` left waiting. */
  applyLeft(id: string): Promise<void>;
}

/** Longest wait for room that another window made to reach this one. */
const ROOM_WAIT_MS = 5_000;
/** Idle work stops with this much of the idle moment left, as the frame's own work follows it. */
const IDLE_MARGIN_MS = 1;
/** The least idle work done at a time, however short the moment the browser offers: input waits no longer. */
const IDLE_LEAST_MS = 5;

function newId(): string {
  return `${Date.now().toString(36)}${Math.random().toString(36).slice(2)}`;
}

export class StoreWindow {
  readonly id = newId();
  private writerNow: Writer = 'this';
  private writerListener: ((another: boolean) => void) | null = null;
  private peers: Peers | null = null;
  private lease: Lease | null = null;
  private readonly records: WindowRecord[] = [];
  /** The waiting keys of other windows this window watches or applies now. */
  private readonly adopting = new Set<string>();
  /** The writes of this window that wait for their turn or run in it. */
  private readonly queued = new Set<Promise<unknown>>();
  /** Told when a storage event says room was made. */
  private readonly roomMade = new Set<() => void>();

  constructor(readonly host: WindowHost) {
    host.listen?.('storage', (e) => this.heard(e));
    host.listen?.('pagehide', () => this.lease?.leave());
  }

  /**
   * Calls `listener` now and whenever it changes with whether another window
   * writes the origin's records while this one keeps its changes (only
   * where there are no locks).
   */
  watchWriter(listener: (another: boolean) => void): void {
    this.writerListener = listener;
    listener(this.writerNow === 'other');
  }

  /** How writes take turns here: under locks, under the lease, or at once where nothing else shares the storage. */
  private mode(): 'locks' | 'lease' | 'alone' {
    if (this.host.locks()) return 'locks';
    return this.host.listen && this.host.storage() ? 'lease' : 'alone';
  }

  /** The id under which this window's operations wait in storage; null where they need not. */
  get owner(): string | null {
    const mode = this.mode();
    if (mode === 'lease') this.leaseOf();
    else if (mode === 'locks') this.peersOf();
    return this.peers || this.lease ? this.id : null;
  }

  private peersOf(): Peers | null {
    const locks = this.host.locks();
    if (!this.peers && locks?.query && this.host.channel && this.host.listen)
      this.peers = new Peers(this.id, locks, this.host.channel, () => this.host.storage());
    return this.peers;
  }

  private leaseOf(): Lease {
    if (!this.lease) {
      this.lease = new Lease(
        this.id,
        () => this.host.storage(),
        (writer) => {
          this.writerNow = writer;
          this.writerListener?.(writer === 'other');
          // What was refused before is tried again by the new writer (once the lease is this window's).
          if (writer === 'this' && this.lease) this.retryUnsaved();
        },
      );
    }
    return this.lease;
  }

  /** Counts a record as this window's and applies what windows gone before it left waiting. */
  join(record: WindowRecord): void {
    this.records.push(record);
    const store = this.host.storage();
    if (this.owner && store) for (const id of waitingOwners(store, record.key)) this.adopt(record, id);
  }

  /**
   * Runs `write` in the record's turn: under the lock of `key`, or once this
   * window holds the lease, or at once.
   */
  turn<R>(key: string, write: () => R | Promise<R>): Promise<R> {
    const locks = this.host.locks();
    let run: Promise<R>;
    if (locks) {
      let ran = false;
      const once = () => ((ran = true), write());
      // A lock manager that refuses the request (an opaque origin) leaves the write unlocked.
      run = locks.request(key, { mode: 'exclusive' }, once).then(
        (r) => r as R,
        (err: unknown) => {
          if (ran) throw err;
          return once();
        },
      );
    } else if (this.mode() === 'lease') {
      const lease = this.leaseOf();
      const inTurn = async (): Promise<R> => {
        await lease.whenWriter();
        // Given way meanwhile: wait for the lease again.
        return lease.holds() ? write() : inTurn();
      };
      run = inTurn();
    } else run = Promise.resolve(write());
    const queued = run.finally(() => this.queued.delete(queued));
    this.queued.add(queued);
    return queued;
  }

  /** Resolves once every other window has seen `text` stored under `key`; at once without locks. */
  async seen(key: string, text: string): Promise<void> {
    await this.peers?.seenByAll(key, text);
  }

  /**
   * After a write refused as full: whether room made in another window is on
   * its way to this one; then resolves once it has come (a value removed or
   * shrunk) or ROOM_WAIT_MS have passed.
   */
  async roomComing(): Promise<boolean> {
    if (!(await this.peers?.roomElsewhere())) return false;
    // Without such an event within the wait the write is tried once more all the same.
    await new Promise<void>((done) => {
      const made = () => {
        clearTimeout(timer);
        this.roomMade.delete(made);
        done();
      };
      const timer = setTimeout(made, ROOM_WAIT_MS);
      this.roomMade.add(made);
    });
    return true;
  }

  /** Resolves once every write this window has queued is done, those queued meanwhile included. */
  async settled(): Promise<void> {
    while (this.queued.size > 0) await Promise.allSettled([...this.queued]);
  }

  /** Stops this window's timers, as a page that is gone; for tests that model one. */
  stop(): void {
    this.lease?.stop();
  }

  private heard(e: StorageChange): void {
    if (e.key === null) return;
    this.peers?.heard(e.key, e.newValue);
    this.lease?.heard(e.key, e.newValue);
    // Another window stored its waiting operations: they are watched, to be applied if it goes with them.
    if (e.newValue !== null) {
      for (const record of this.records) {
        const id = waitingOwner(record.key, e.key);
        if (id) this.adopt(record, id);
      }
    }
    // Room was made: what was refused, here or left by a gone window, is tried again.
    if (e.oldValue !== null && (e.newValue === null || e.newValue.length < e.oldValue.length)) {
      for (const made of [...this.roomMade]) made();
      this.retryUnsaved();
    }
  }

  private retryUnsaved(): void {
    const store = this.host.storage();
    for (const record of this.records) {
      if (record.unsaved) record.retry();
      if (this.owner && store) for (const id of waitingOwners(store, record.key)) this.adopt(record, id);
    }
  }

  /** Applies, once its window is gone, what another window left waiting on the record. */
  private adopt(record: WindowRecord, id: string): void {
    const name = `${record.key}\n${id}`;
    if (id === this.id || this.adopting.has(name)) return;
    const gone = this.peersOf()?.whenGone(id) ?? (this.mode() === 'lease' ? this.leaseOf().whenGone(id) : null);
    if (!gone) return;
    this.adopting.add(name);
    gone
      .then(() => this.turn(record.key, () => record.applyLeft(id)))
      .catch((err: unknown) => console.warn(`korvan: the operations that window ${id} left on "${record.key}" were not applied`, err))
      .finally(() => this.adopting.delete(name));
  }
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
    listen: events ? (type, listener) => globalThis.addEventListener(type, (e) => listener(e as StorageEvent)) : null,
    channel:
      typeof BroadcastChannel === 'function'
        ? (name, heard) => {
            const channel = new BroadcastChannel(name);
            channel.onmessage = (e: MessageEvent) => heard(e.data);
            return (message) => channel.postMessage(message);
          }
        : null,
    idle:
      typeof requestIdleCallback === 'function'
        ? (work) =>
            void requestIdleCallback((deadline) => {
              const untilMs = performance.now() + Math.max(deadline.timeRemaining() - IDLE_MARGIN_MS, IDLE_LEAST_MS);
              work(() => performance.now() < untilMs);
            })
        : undefined,
    announce: (key) => {
      if (!events || typeof StorageEvent !== 'function') return;
      globalThis.dispatchEvent(new StorageEvent('storage', { key, storageArea: pageStorage() }));
    },
  };
}

let page: StoreWindow | null = null;

/** This page's window, made on first use. */
export function pageWindow(): StoreWindow {
  page ??= new StoreWindow(pageHost());
  return page;
}
