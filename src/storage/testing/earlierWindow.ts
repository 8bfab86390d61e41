/**
 * A stand-in for a window of the version before the one-writer design, as
 * far as the stored records go: what it writes, locks and removes, for the
 * tests of the two versions side by side. Its rules:
 * - A change is applied to the record as shown and kept, in order, under
 *   `<key>.waiting.<id>` as a JSON list of operations; it is written in the
 *   record's turn by applying every pending operation to the record as
 *   stored then, and the waiting key goes in the same task.
 * - The turn: with Web Locks, the lock named as the record's key, kept after
 *   the write until every other window holding a presence lock
 *   (`korvan.window.<id>`) has answered on the channel "korvan.storage" that
 *   it saw the write, or ANSWER_WAIT_MS have passed; without them, while it
 *   holds the writer lease (`korvan.writer`, presence under `korvan.present.<id>`).
 * - The waiting key of a window that is gone is applied in the record's
 *   turn, then removed; one that is not a list of the record's operations is
 *   copied under `.corrupt` and removed.
 * Its ids are base-36 text, as that version made them.
 */
import { anyValue, storeValue } from '../storage';
import type { PeerLocks, StorageChange } from '../storeWindow';

export const ANSWER_WAIT_MS = 2_000;
const LEASE_KEY = 'korvan.writer';
const LEASE_MS = 5_000;
const BEAT_MS = 1_000;
const PRESENCE_STALE_MS = 90_000;
const SETTLE_MS = 300;

/** What the earlier page reaches: its storage, locks and channel, and its page's events. */
export interface EarlierHost {
  storage: () => Storage;
  locks: (PeerLocks & { query(): Promise<{ held?: { name?: string }[] }> }) | null;
  /** The origin's broadcast channel "korvan.storage": `heard` gets the others' messages; answers the send. */
  channel: ((heard: (message: unknown) => void) => (message: unknown) => void) | null;
  listen: (type: 'storage' | 'pagehide', listener: (e: StorageChange) => void) => void;
}

/** How the earlier page reads and changes the record. */
export interface EarlierShape<T, Op> {
  read: (stored: unknown) => T;
  apply: (record: T, ops: readonly Op[]) => T;
  isOp: (value: unknown) => value is Op;
}

const mark = (key: string, text: string): string => {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193);
  return `${key} ${text.length} ${(h >>> 0).toString(36)}`;
};

export class EarlierWindow<T, Op> {
  readonly id = `${Date.now().toString(36)}${Math.random().toString(36).slice(2)}`;
  current: T;
  private pending: Op[] = [];
  private failed = false;
  private unkept = false;
  private queued: Promise<string | null> | null = null;
  private readonly adopting = new Set<string>();
  private readonly send: ((message: unknown) => void) | null = null;
  private readonly answers = new Set<(m: { mark: string; by: string }) => void>();
  private readonly lease: { timer: ReturnType<typeof setInterval>; claiming: boolean } | null = null;
  private leaseWaits: (() => void)[] = [];
  private goneWaits = new Map<string, (() => void)[]>();

  constructor(
    private readonly host: EarlierHost,
    readonly key: string,
    private readonly shape: EarlierShape<T, Op>,
  ) {
    this.current = this.readNow();
    const { locks, channel } = host;
    if (locks && channel) {
      this.send = channel((m) => {
        const msg = m as { type?: string; mark?: string; by?: string };
        if (msg.type === 'seen' && typeof msg.mark === 'string' && typeof msg.by === 'string')
          for (const answer of this.answers) answer({ mark: msg.mark, by: msg.by });
      });
      void locks.request(`korvan.window.${this.id}`, { mode: 'exclusive' }, () => new Promise(() => {}));
    } else if (!locks) {
      this.lease = { timer: setInterval(() => this.beat(), BEAT_MS), claiming: false };
      this.beat();
    }
    host.listen('storage', (e) => this.heard(e));
    host.listen('pagehide', () => this.leave());
    for (const id of this.waitingOwners()) this.adopt(id);
  }

  /** Applies an operation at once, keeps it waiting, and writes it in the record's turn. */
  update(op: Op): Promise<string | null> {
    if (!this.shape.isOp(op)) return Promise.resolve('refused');
    this.pending.push(op);
    this.current = this.shape.apply(this.current, [op]);
    this.keepWaiting();
    if (this.queued) return this.queued;
    let started = false;
    const queued = this.turn(async () => {
      started = true;
      this.queued = null;
      const written = this.write();
      if (written.text !== null) await this.seen(written.text);
      return written.failure;
    });
    if (!started) this.queued = queued;
    return queued;
  }

  /** Reads the record again as stored, with this window's pending operations. */
  refresh(): void {
    const saved = this.readNow();
    this.current = this.pending.length > 0 ? this.shape.apply(saved, this.pending) : saved;
  }

  /** The page goes: its lease and presence with it (the browser lets its locks go). */
  leave(): void {
    if (!this.lease) return;
    clearInterval(this.lease.timer);
    const store = this.host.storage();
    try {
      if (this.held()?.id === this.id) store.removeItem(LEASE_KEY);
      store.removeItem(`korvan.present.${this.id}`);
    } catch {
      // storage gone with the page
    }
  }

  /** Stops its timers, as a page that crashed. */
  stop(): void {
    if (this.lease) clearInterval(this.lease.timer);
  }

  private waitingKey(id: string): string {
    return `${this.key}.waiting.${id}`;
  }

  private waitingOwners(): string[] {
    const store = this.host.storage();
    const prefix = `${this.key}.waiting.`;
    const ids: string[] = [];
    for (let i = 0; i < store.length; i++) {
      const k = store.key(i) ?? '';
      if (k.startsWith(prefix) && k.length > prefix.length && !k.slice(prefix.length).includes('.')) ids.push(k.slice(prefix.length));
    }
    return ids;
  }

  private readNow(): T {
    try {
      return this.shape.read(JSON.parse(this.host.storage().getItem(this.key) ?? 'null') ?? undefined);
    } catch {
      return this.shape.read(undefined);
    }
  }

  private keepWaiting(): void {
    const store = this.host.storage();
    try {
      if (this.pending.length > 0) store.setItem(this.waitingKey(this.id), JSON.stringify(this.pending));
      else store.removeItem(this.waitingKey(this.id));
      this.unkept = false;
    } catch {
      this.unkept = this.pending.length > 0;
    }
  }

  /** Whether pending operations are held in this window only: not even its waiting key could be stored. */
  get heldHere(): boolean {
    return this.unkept && this.pending.length > 0;
  }

  /** Applies operations to the record as stored now and writes it; a stored text it cannot write back as it was is kept aside first. */
  private storeApplied(ops: readonly Op[]): { failure: string | null; text: string | null } {
    const store = this.host.storage();
    const before = store.getItem(this.key);
    const failure = storeValue(this.key, this.shape.apply(this.readNow(), ops), anyValue, store);
    if (failure) return { failure, text: null };
    const text = store.getItem(this.key);
    return { failure: null, text: text !== before ? text : null };
  }

  private write(): { failure: string | null; text: string | null } {
    if (this.pending.length === 0) {
      this.refresh();
      this.failed = false;
      return { failure: null, text: null };
    }
    let written = this.storeApplied(this.pending);
    const store = this.host.storage();
    if (written.failure === 'full' && store.getItem(this.waitingKey(this.id)) !== null) {
      // Its copy removed to make room, the pending operations are in this window only until written.
      this.unkept = true;
      store.removeItem(this.waitingKey(this.id));
      written = this.storeApplied(this.pending);
    }
    this.failed = written.failure !== null;
    if (!written.failure) this.pending = [];
    this.keepWaiting();
    this.refresh();
    return written;
  }

  private turn<R>(work: () => Promise<R>): Promise<R> {
    const { locks } = this.host;
    if (locks) return locks.request(this.key, { mode: 'exclusive' }, work) as Promise<R>;
    const inTurn = async (): Promise<R> => {
      await this.whenWriter();
      return this.holds() ? work() : inTurn();
    };
    return inTurn();
  }

  /** Waits until every other window holding a presence lock has answered the write, or ANSWER_WAIT_MS. */
  private async seen(text: string): Promise<void> {
    if (!this.host.locks || !this.send) return;
    const { held = [] } = await this.host.locks.query();
    const others = held
      .map((l) => l.name ?? '')
      .filter((n) => n.startsWith('korvan.window.') && n !== `korvan.window.${this.id}`)
      .map((n) => n.slice('korvan.window.'.length));
    const want = mark(this.key, text);
    const answered = new Set<string>();
    await new Promise<void>((done) => {
      const finish = () => {
        clearTimeout(timer);
        this.answers.delete(answer);
        done();
      };
      const answer = (m: { mark: string; by: string }) => {
        if (m.mark === want) answered.add(m.by);
        if (others.every((w) => answered.has(w))) finish();
      };
      const timer = setTimeout(finish, ANSWER_WAIT_MS);
      this.answers.add(answer);
      if (others.length === 0) finish();
    });
  }

  private heard(e: StorageChange): void {
    if (e.key === null) return;
    if (e.newValue !== null) this.send?.({ type: 'seen', mark: mark(e.key, e.newValue), by: this.id });
    if (e.key === LEASE_KEY && e.newValue === null) void this.claim();
    if (e.key.startsWith('korvan.present.') && e.newValue === null) this.tellGone();
    const prefix = `${this.key}.waiting.`;
    if (e.newValue !== null && e.key.startsWith(prefix) && !e.key.slice(prefix.length).includes('.'))
      this.adopt(e.key.slice(prefix.length));
    if (e.key === this.key) this.refresh();
    if (e.oldValue !== null && (e.newValue === null || e.newValue.length < e.oldValue.length)) this.retryUnsaved();
  }

  private retryUnsaved(): void {
    if (this.failed && this.pending.length > 0) void this.update(this.pending.pop()!);
    for (const id of this.waitingOwners()) this.adopt(id);
  }

  private adopt(id: string): void {
    if (id === this.id || this.adopting.has(id)) return;
    const { locks } = this.host;
    const gone = locks
      ? locks.request(`korvan.window.${id}`, { mode: 'exclusive' }, () => undefined)
      : this.lease
        ? this.whenGone(id)
        : null;
    if (!gone) return;
    this.adopting.add(id);
    void gone
      .then(() => this.turn(() => this.applyLeft(id)))
      .catch(() => {})
      .finally(() => this.adopting.delete(id));
  }

  private async applyLeft(id: string): Promise<void> {
    const store = this.host.storage();
    const name = this.waitingKey(id);
    const text = store.getItem(name);
    if (text === null) return;
    let ops: Op[] | null = null;
    try {
      const value = JSON.parse(text) as unknown;
      if (Array.isArray(value) && value.every((v) => this.shape.isOp(v))) ops = value;
    } catch {
      ops = null;
    }
    if (!ops) {
      try {
        store.setItem(`${name}.corrupt`, text);
      } catch {
        return;
      }
      store.removeItem(name);
      return;
    }
    const written = this.storeApplied(ops);
    if (written.failure) return;
    store.removeItem(name);
    this.refresh();
    if (written.text !== null) await this.seen(written.text);
  }

  // The writer lease, as that version kept it.

  private held(): { id: string; until: number } | null {
    try {
      const v = JSON.parse(this.host.storage().getItem(LEASE_KEY) ?? 'null') as { id?: unknown; until?: unknown } | null;
      return v && typeof v.id === 'string' && typeof v.until === 'number' ? { id: v.id, until: v.until } : null;
    } catch {
      return null;
    }
  }

  private put(key: string, value: string): boolean {
    try {
      this.host.storage().setItem(key, value);
      return true;
    } catch {
      return false;
    }
  }

  private holds(): boolean {
    const lease = this.held();
    const mine = lease !== null && lease.until > Date.now() && lease.id === this.id && !this.lease?.claiming;
    if (mine) {
      for (const done of this.leaseWaits.splice(0)) done();
      for (const id of this.waitingOwners()) this.adopt(id);
    }
    return mine;
  }

  private whenWriter(): Promise<void> {
    if (this.holds()) return Promise.resolve();
    return new Promise((done) => {
      this.leaseWaits.push(done);
      void this.claim();
    });
  }

  private isGone(id: string): boolean {
    const beat = Number(this.host.storage().getItem(`korvan.present.${id}`) ?? Number.NaN);
    return !Number.isFinite(beat) || beat + PRESENCE_STALE_MS < Date.now();
  }

  private whenGone(id: string): Promise<void> {
    if (this.isGone(id)) return Promise.resolve();
    return new Promise((done) => this.goneWaits.set(id, [...(this.goneWaits.get(id) ?? []), done]));
  }

  private tellGone(): void {
    for (const [id, waits] of [...this.goneWaits]) {
      if (!this.isGone(id)) continue;
      this.goneWaits.delete(id);
      for (const done of waits) done();
    }
  }

  private beat(): void {
    this.put(`korvan.present.${this.id}`, String(Date.now()));
    const lease = this.held();
    if (lease?.id === this.id && lease.until > Date.now() && !this.lease?.claiming)
      this.put(LEASE_KEY, JSON.stringify({ id: this.id, until: Date.now() + LEASE_MS }));
    else void this.claim();
    if (this.holds() && this.failed) this.retryUnsaved();
    this.tellGone();
  }

  private async claim(): Promise<void> {
    const lease = this.held();
    if (!this.lease || this.lease.claiming || (lease && lease.id !== this.id && lease.until > Date.now())) return;
    this.lease.claiming = true;
    try {
      if (!this.put(LEASE_KEY, JSON.stringify({ id: this.id, until: Date.now() + LEASE_MS }))) return;
      await new Promise((done) => setTimeout(done, SETTLE_MS));
    } finally {
      this.lease.claiming = false;
    }
    if (this.held()?.id !== this.id) return;
    this.put(LEASE_KEY, JSON.stringify({ id: this.id, until: Date.now() + LEASE_MS }));
    this.holds();
  }
}
