/**
 * Windows of one origin for the tests of several windows: a lock manager
 * (FIFO per name; a window's locks and requests go with it), a broadcast
 * channel, and the origin's local storage with each window's own copy of it,
 * read at once and written through, that the others' writes reach after a
 * delay, in the order the origin stored them (as a browser keeps a copy per
 * web process). A copy's quota is counted on the copy, so a window may find
 * it full while room made elsewhere is on its way. The test's timers move
 * the delays.
 */
import { memoryStorage, type MemoryStorage } from './memoryStorage';
import type { PeerLocks, StorageChange, WindowHost } from '../storeWindow';

/** One window's page: its copy of storage, its locks, its listeners. */
export interface Page {
  readonly name: string;
  alive: boolean;
  readonly storage: Storage;
  readonly locks: PeerLocks & { query(): Promise<{ held?: { name?: string }[] }> };
  readonly listeners: Map<string, ((e: StorageChange) => void)[]>;
  /** Opens the channel "korvan.storage": `heard` gets the others' messages; answers the send. */
  channel: (heard: (message: unknown) => void) => (message: unknown) => void;
  listen: (type: 'storage' | 'pagehide', listener: (e: StorageChange) => void) => void;
  /** Called after each write this page makes (a test may end the page there). */
  onWrite: (() => void) | null;
}

export class Locks {
  private readonly held = new Map<string, { token: object; owner: Page }>();
  private queue: { name: string; owner: Page; grant: () => void }[] = [];

  of(owner: Page): Page['locks'] {
    return {
      request: (name, _options, callback) =>
        new Promise((resolve, reject) => {
          this.queue.push({
            name,
            owner,
            grant: () => {
              const token = {};
              this.held.set(name, { token, owner });
              Promise.resolve()
                .then(callback)
                .then(resolve, reject)
                .finally(() => {
                  if (this.held.get(name)?.token === token) this.held.delete(name);
                  this.pump();
                });
            },
          });
          this.pump();
        }),
      query: () => Promise.resolve({ held: [...this.held.keys()].map((name) => ({ name })) }),
    };
  }

  /** The window is gone: its locks are let go and its requests dropped. */
  drop(owner: Page): void {
    for (const [name, { owner: by }] of [...this.held]) if (by === owner) this.held.delete(name);
    this.queue = this.queue.filter((q) => q.owner !== owner);
    this.pump();
  }

  private pump(): void {
    for (const q of [...this.queue]) {
      if (this.held.has(q.name)) continue;
      this.queue.splice(this.queue.indexOf(q), 1);
      q.grant();
    }
  }
}

/** A window's copy of the origin's storage. */
class Copy {
  readonly map = new Map<string, string>();
  private size = 0;
  /** Key -> the number of this window's last write of it: an older write of another does not replace it. */
  private readonly mine = new Map<string, number>();
  /** When the last update sent to this copy arrives: updates arrive in order. */
  due = 0;

  constructor(
    from: MemoryStorage,
    private readonly quota: number,
  ) {
    for (let i = 0; i < from.length; i++) this.put(from.key(i), from.getItem(from.key(i)), 0, false);
  }

  fits(key: string, value: string): boolean {
    const was = this.map.get(key);
    return this.size - (was === undefined ? 0 : key.length + was.length) + key.length + value.length <= this.quota;
  }

  put(key: string, value: string | null, seq: number, own: boolean): void {
    if (!own && (this.mine.get(key) ?? -1) > seq) return;
    if (own) this.mine.set(key, seq);
    const was = this.map.get(key);
    if (was !== undefined) this.size -= key.length + was.length;
    if (value === null) this.map.delete(key);
    else {
      this.map.set(key, value);
      this.size += key.length + value.length;
    }
  }
}

export class Origin {
  /** The origin's storage as the browser keeps it: what a new window starts from. */
  readonly store = memoryStorage();
  readonly locks = new Locks();
  private seq = 0;
  private readonly pages: { page: Page; copy: Copy; heard: ((m: unknown) => void)[] }[] = [];
  /** The longest delay a copy was brought up to date after. */
  longestDelay = 0;

  /**
   * @param delay how long another window's copy takes to hear of a write, in ms
   * @param quota the characters of keys and values a copy takes
   */
  constructor(
    private readonly delay: () => number = () => 0,
    private readonly quota = Infinity,
  ) {}

  /** Opens a window: its copy is the origin's storage as it is now. */
  open(name: string): Page {
    const copy = new Copy(this.store, this.quota);
    const heard: ((m: unknown) => void)[] = [];
    const listeners = new Map<string, ((e: StorageChange) => void)[]>();
    const dead = () => {
      if (!page.alive) throw new DOMException('gone', 'SecurityError');
    };
    const write = (k: string, v: string | null) => {
      dead();
      if (v !== null && !copy.fits(k, v)) throw new DOMException('full', 'QuotaExceededError');
      const old = this.store.getItem(k);
      if (v === null) this.store.removeItem(k);
      else this.store.setItem(k, v);
      const seq = ++this.seq;
      copy.put(k, v, seq, true);
      if (old !== v)
        for (const other of this.pages) if (other.page !== page) this.deliver(other, { key: k, oldValue: old, newValue: v }, seq);
      page.onWrite?.();
    };
    const storage = {
      // A crashed window's code that still runs (the rest of its step) reads nothing and writes nothing.
      get length() {
        return page.alive ? copy.map.size : 0;
      },
      key: (i: number) => (page.alive ? ([...copy.map.keys()][i] ?? null) : null),
      getItem: (k: string) => (page.alive ? (copy.map.get(k) ?? null) : null),
      setItem: (k: string, v: string) => write(k, String(v)),
      removeItem: (k: string) => write(k, null),
      clear: () => {},
    } as Storage;
    const page: Page = {
      name,
      alive: true,
      storage,
      locks: null as unknown as Page['locks'],
      listeners,
      channel: (fn) => {
        heard.push(fn);
        return (message) => {
          for (const other of this.pages) {
            if (other.page === page) continue;
            setTimeout(() => {
              if (other.page.alive) for (const h of other.heard) h(message);
            }, this.delay());
          }
        };
      },
      listen: (type, listener) => listeners.set(type, [...(listeners.get(type) ?? []), listener]),
      onWrite: null,
    };
    (page as { locks: Page['locks'] }).locks = this.locks.of(page);
    this.pages.push({ page, copy, heard });
    return page;
  }

  /** The window goes: with its pagehide (close) or without (crash); its locks go with it. */
  end(page: Page, how: 'close' | 'crash'): void {
    if (!page.alive) return;
    if (how === 'close') for (const l of page.listeners.get('pagehide') ?? []) l({ key: null, oldValue: null, newValue: null });
    page.alive = false;
    this.locks.drop(page);
  }

  /** A host of the stored records for a page: with locks, or without (the lease), and the given scheduling. */
  host(
    page: Page,
    { locks = true, later, idle }: { locks?: boolean; later?: WindowHost['later']; idle?: WindowHost['idle'] } = {},
  ): WindowHost {
    return {
      storage: () => page.storage,
      locks: () => (locks ? page.locks : null),
      listen: page.listen,
      later: later ?? ((work) => void setTimeout(() => page.alive && work(), 0)),
      idle,
    };
  }

  private deliver(to: { page: Page; copy: Copy }, change: StorageChange, seq: number): void {
    if (!to.page.alive) return;
    const now = Date.now();
    const ms = this.delay();
    this.longestDelay = Math.max(this.longestDelay, ms);
    to.copy.due = Math.max(to.copy.due, now + ms);
    setTimeout(() => {
      if (!to.page.alive) return;
      to.copy.put(change.key!, change.newValue, seq, false);
      for (const l of to.page.listeners.get('storage') ?? []) l(change);
    }, to.copy.due - now);
  }
}
