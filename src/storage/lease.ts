/**
 * One writing window per origin where the browser has no locks (a page not
 * served securely). The writer holds a lease in storage, its id and an
 * expiry it renews with a heartbeat; every window also beats under a
 * presence key of its own. The first window to claim it writes; the others
 * keep their operations pending and take the lease when the writer goes: its page removes the lease and
 * its presence key on pagehide, and a crashed writer's lease runs out.
 *
 * Taking it: a window that finds no live lease stores its own claim, waits
 * SETTLE_MS for the claims of others to reach it, and is the writer only if
 * the lease then read is its own; when two claim at once every window ends
 * up reading the same last claim. The writer looks at the lease again before
 * each write and gives way when it is not its own or has run out.
 */

export const LEASE_KEY = 'korvan.writer';
const PRESENCE = 'korvan.present.';
export const BEAT_MS = 1_000;
/** A lease not renewed for this long has run out. */
export const LEASE_MS = 5_000;
/**
 * A presence key not renewed for this long is a crashed window's: a hidden
 * page's timers may run only once a minute, so it is well over a minute.
 */
export const PRESENCE_STALE_MS = 90_000;
export const SETTLE_MS = 300;

/** Where the window `id` beats. */
export function presenceKey(id: string): string {
  return `${PRESENCE}${id}`;
}

interface Held {
  id: string;
  until: number;
}

function held(store: Storage | null): Held | null {
  try {
    const value = JSON.parse(store?.getItem(LEASE_KEY) ?? 'null') as Partial<Held> | null;
    return value && typeof value.id === 'string' && typeof value.until === 'number' ? { id: value.id, until: value.until } : null;
  } catch {
    return null;
  }
}

function put(store: Storage | null, key: string, value: string): boolean {
  try {
    store?.setItem(key, value);
    return store !== null;
  } catch {
    return false;
  }
}

/** Who writes, as this window sees it: itself, another window, or none yet. */
export type Writer = 'this' | 'other' | 'none';

export class Lease {
  private writer: Writer | null = null;
  private claiming = false;
  private readonly toWrite: (() => void)[] = [];
  private readonly gone = new Map<string, (() => void)[]>();
  /** Windows whose presence key this window has seen removed, and since when others' were found absent. */
  private readonly removed = new Set<string>();
  private readonly absent = new Map<string, number>();
  private readonly timer: ReturnType<typeof setInterval>;

  /**
   * Starts the heartbeat of the window `id`.
   * @param onChange told whenever who writes changes, the first time at once
   */
  constructor(
    readonly id: string,
    private readonly storage: () => Storage | null,
    private readonly onChange: (writer: Writer) => void,
  ) {
    this.timer = setInterval(() => this.beat(), BEAT_MS);
    this.beat();
  }

  /** Whether this window is the writer now: the lease read now is its own and has not run out. */
  holds(): boolean {
    const lease = held(this.storage());
    const live = lease !== null && lease.until > Date.now();
    // A claim of this window not settled yet is no lease of it.
    const writer: Writer = !live ? 'none' : lease.id !== this.id ? 'other' : this.claiming ? 'none' : 'this';
    if (this.writer !== writer) this.become(writer);
    return writer === 'this';
  }

  /** Resolves once this window is the writer. */
  whenWriter(): Promise<void> {
    if (this.holds()) return Promise.resolve();
    return new Promise((done) => {
      this.toWrite.push(done);
      void this.claim();
    });
  }

  /** Resolves once the window `id` is gone: its presence key removed or not renewed for PRESENCE_STALE_MS. */
  whenGone(id: string): Promise<void> {
    if (this.isGone(id)) return Promise.resolve();
    return new Promise((done) => this.gone.set(id, [...(this.gone.get(id) ?? []), done]));
  }

  /** Whether the window `id` has a presence key renewed a moment ago. */
  isOpen(id: string): boolean {
    const beat = Number(this.storage()?.getItem(presenceKey(id)) ?? NaN);
    return Number.isFinite(beat) && !this.removed.has(id) && beat + PRESENCE_STALE_MS >= Date.now();
  }

  /** A storage event: a lease let go is claimed, a window gone is told. */
  heard(key: string, value: string | null): void {
    if (value !== null) return;
    if (key === LEASE_KEY) void this.claim();
    if (key.startsWith(PRESENCE)) {
      this.removed.add(key.slice(PRESENCE.length));
      this.tellGone();
    }
  }

  /** The page goes: its presence key and, when it writes, the lease go with it. */
  leave(): void {
    this.stop();
    const store = this.storage();
    try {
      if (held(store)?.id === this.id) store?.removeItem(LEASE_KEY);
      store?.removeItem(presenceKey(this.id));
    } catch {
      // storage gone with the page
    }
  }

  /** Stops the heartbeat (the page is gone). */
  stop(): void {
    clearInterval(this.timer);
  }

  /**
   * Whether the window `id` is gone: its presence key removed (its page went)
   * or not renewed for PRESENCE_STALE_MS. A window of this version whose key
   * is absent without this window seeing it go is gone once that lasts as
   * long: opened on full storage, it may never have stored it, and still log.
   */
  private isGone(id: string): boolean {
    const text = this.storage()?.getItem(presenceKey(id));
    if (text === null || text === undefined) {
      if (!id.includes('-') || this.removed.has(id)) return true;
      const since = this.absent.get(id) ?? Date.now();
      this.absent.set(id, since);
      return since + PRESENCE_STALE_MS < Date.now();
    }
    this.absent.delete(id);
    const beat = Number(text);
    return !Number.isFinite(beat) || beat + PRESENCE_STALE_MS < Date.now();
  }

  private tellGone(): void {
    for (const [id, waits] of [...this.gone]) {
      if (!this.isGone(id)) continue;
      this.gone.delete(id);
      for (const done of waits) done();
    }
  }

  private beat(): void {
    const store = this.storage();
    put(store, presenceKey(this.id), String(Date.now()));
    const lease = held(store);
    if (lease?.id === this.id && this.writer === 'this')
      put(store, LEASE_KEY, JSON.stringify({ id: this.id, until: Date.now() + LEASE_MS }));
    else void this.claim();
    this.holds();
    this.tellGone();
  }

  private async claim(): Promise<void> {
    const lease = held(this.storage());
    // A window of the earlier version gives way to a claim (its changes wait in its list, which every view
    // reads): the writer of this version folds every window's log, which that version leaves alone.
    const yields = lease !== null && !lease.id.includes('-');
    if (this.claiming || (lease && lease.id !== this.id && lease.until > Date.now() && !yields)) return;
    this.claiming = true;
    try {
      if (!put(this.storage(), LEASE_KEY, JSON.stringify({ id: this.id, until: Date.now() + LEASE_MS }))) return;
      await new Promise((done) => setTimeout(done, SETTLE_MS));
    } finally {
      this.claiming = false;
    }
    if (held(this.storage())?.id !== this.id) return;
    // Renewed: the settling took part of the lease's time.
    put(this.storage(), LEASE_KEY, JSON.stringify({ id: this.id, until: Date.now() + LEASE_MS }));
    this.holds();
  }

  private become(writer: Writer): void {
    this.writer = writer;
    if (writer === 'this') for (const done of this.toWrite.splice(0)) done();
    this.onChange(writer);
  }
}
