/**
 * Which window of the origin folds the logs into the stored records: the
 * holder of one origin-wide Web Lock, held for the page's life (the browser
 * gives it to the next window when the page goes, crashed or closed); where
 * the browser has no locks, the window that holds the lease (see lease).
 * With locks each window also holds a presence lock of its own for its
 * life, so the writer can tell when a window whose log it holds is gone.
 */
import { Lease } from './lease';

/** The part of the Web Locks API the windows use. */
export interface PeerLocks {
  request(name: string, options: { mode: 'exclusive' }, callback: () => unknown): Promise<unknown>;
  query?(): Promise<{ held?: { name?: string }[] }>;
}

const WRITER_LOCK = 'korvan.writer';
/** Each window holds a lock of this prefix and its id for as long as it is open. */
export const PRESENCE = 'korvan.window.';

/**
 * How long after a window's presence lock goes its last writes may still be
 * on their way to this window's copy of storage: the lock and the storage
 * reach each process by different paths.
 */
export const COPY_LAG_MS = 2_000;

const forever = (): Promise<never> => new Promise(() => {});

export class Writer {
  private writing = false;
  private readonly lease: Lease | null = null;

  /**
   * Joins the windows under `id` and asks to be the writer.
   * @param locks the origin's lock manager, or null (the lease then decides)
   * @param onWriter told when this window becomes the writer
   */
  constructor(
    readonly id: string,
    private readonly locks: PeerLocks | null,
    storage: () => Storage | null,
    private readonly onWriter: () => void,
  ) {
    if (locks) {
      const hold = (name: string, then: () => void) =>
        locks.request(name, { mode: 'exclusive' }, () => (then(), forever())).catch(() => this.become());
      void hold(`${PRESENCE}${id}`, () => {});
      // Taken over from a writer that just went, the lock comes before that writer's last writes
      // reach this window's copy: it folds once they have.
      const held = locks.query
        ? locks
            .query()
            .then(({ held = [] }) => held.some((l) => l.name === WRITER_LOCK))
            .catch(() => true)
        : Promise.resolve(true);
      void hold(WRITER_LOCK, () => void held.then((was) => (was ? setTimeout(() => this.become(), COPY_LAG_MS) : this.become())));
    } else {
      this.lease = new Lease(id, storage, (writer) => {
        if (writer === 'this') this.become();
        else this.writing = false;
      });
    }
  }

  /** Whether this window folds the logs now. */
  get writes(): boolean {
    return this.lease ? this.lease.holds() : this.writing;
  }

  /**
   * Resolves once the window `id` is gone and its last writes are in this
   * window's copy of storage (with the lease, its presence key's removal
   * comes after them).
   */
  async whenGone(id: string, absent?: () => void): Promise<void> {
    if (this.lease) return this.lease.whenGone(id).then(absent);
    // Granted only when no window holds it; let go at once, so the window is not taken for open.
    await this.locks?.request(`${PRESENCE}${id}`, { mode: 'exclusive' }, () => undefined);
    absent?.();
    await new Promise((done) => setTimeout(done, COPY_LAG_MS));
  }

  /** Whether the window `id` is known to be open now (false where that cannot be told). */
  async isOpen(id: string): Promise<boolean> {
    if (this.lease) return this.lease.isOpen(id);
    const { held = [] } = (await this.locks?.query?.().catch(() => null)) ?? {};
    return held.some((l) => l.name === `${PRESENCE}${id}`);
  }

  /** Whether another window of the origin is open (where the lock manager can tell; else false). */
  async othersOpen(): Promise<boolean> {
    const { held = [] } = (await this.locks?.query?.().catch(() => null)) ?? {};
    return held.some((l) => l.name?.startsWith(PRESENCE) && l.name !== `${PRESENCE}${this.id}`);
  }

  /** A storage event, for the lease. */
  heard(key: string, value: string | null): void {
    this.lease?.heard(key, value);
  }

  /** The page goes: its lease and presence with it. */
  leave(): void {
    this.lease?.leave();
  }

  /** Stops the lease's timers (a page that is gone, in tests). */
  stop(): void {
    this.lease?.stop();
  }

  private become(): void {
    // (A lock manager that refuses the request, an opaque origin, leaves this window the writer.)
    this.writing = true;
    this.onWriter();
  }
}
