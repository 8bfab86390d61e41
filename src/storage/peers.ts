/**
 * The other windows of the origin that hold stored records, and their word
 * that a write has reached them. A lock alone does not make a write visible:
 * each window reads local storage from a copy that the browser brings up to
 * date a moment later, so the next holder of a record's lock could read it
 * from before the write. The writer therefore marks its write under
 * `<key>.written`, which every other window sees after the record itself and
 * answers on a broadcast channel, and keeps the lock until each has answered
 * or a short wait has run out.
 */

/** The part of the Web Locks API used to list the windows. */
export interface PeerLocks {
  request(name: string, options: { mode: 'exclusive' }, callback: () => unknown): Promise<unknown>;
  query?(): Promise<{ held?: { name?: string }[] }>;
}

/** Each window holds a lock of this prefix and its id for as long as it is open. */
const PRESENCE = 'korvan.window.';
const CHANNEL = 'korvan.storage';
/** Longest wait for the other windows' answers before the lock is let go anyway. */
export const ANSWER_WAIT_MS = 2_000;

/** Where a write of a record is marked. */
export function writtenKey(key: string): string {
  return `${key}.written`;
}

interface Seen {
  type: 'seen';
  stamp: string;
  by: string;
}

interface Self {
  id: string;
  locks: PeerLocks;
  channel: BroadcastChannel;
  count: number;
  /** Which windows answered each stamp of this window. */
  answers: Map<string, Set<string>>;
  /** The wait of each stamp for answers still missing. */
  waits: Map<string, () => void>;
}

let self: Self | null = null;
const WRITTEN = /\.written$/;

function isSeen(v: unknown): v is Seen {
  const m = v as Partial<Seen> | null;
  return typeof m === 'object' && m !== null && m.type === 'seen' && typeof m.stamp === 'string' && typeof m.by === 'string';
}

/**
 * Joins the windows of the origin, once per page, from then on answering
 * their writes; null where the browser lacks what it takes.
 */
export function joinWindows(locks: PeerLocks): Self | null {
  if (self) return self;
  if (typeof BroadcastChannel !== 'function' || typeof locks.query !== 'function' || typeof addEventListener !== 'function') return null;
  const id = `${Date.now().toString(36)}${Math.random().toString(36).slice(2)}`;
  const channel = new BroadcastChannel(CHANNEL);
  const joined: Self = { id, locks, channel, count: 0, answers: new Map(), waits: new Map() };
  channel.onmessage = (e: MessageEvent) => {
    if (!isSeen(e.data) || !e.data.stamp.startsWith(`${id} `)) return;
    const answered = joined.answers.get(e.data.stamp);
    if (!answered) return;
    answered.add(e.data.by);
    joined.waits.get(e.data.stamp)?.();
  };
  addEventListener('storage', (e: StorageEvent) => {
    if (e.key === null || !WRITTEN.test(e.key) || !e.newValue || e.newValue.startsWith(`${id} `)) return;
    channel.postMessage({ type: 'seen', stamp: e.newValue, by: id } satisfies Seen);
  });
  // Held until the page goes; the browser lets it go then.
  locks.request(`${PRESENCE}${id}`, { mode: 'exclusive' }, () => new Promise(() => {})).catch(() => {});
  self = joined;
  return joined;
}

/**
 * Resolves once the window of that id is gone (closed, reloaded or crashed:
 * the browser then lets its presence lock go), at once when none holds it;
 * rejects where the lock manager refuses the request.
 */
export async function whenGone(locks: PeerLocks, id: string): Promise<void> {
  // Granted only when no window holds it; let go at once, so the window is not taken for open.
  await locks.request(`${PRESENCE}${id}`, { mode: 'exclusive' }, () => undefined);
}

/** The ids of the other windows that hold stored records. */
async function otherWindows(me: Self): Promise<string[]> {
  const { held = [] } = (await me.locks.query?.()) ?? {};
  return held
    .map((l) => l.name ?? '')
    .filter((name) => name.startsWith(PRESENCE) && name !== `${PRESENCE}${me.id}`)
    .map((name) => name.slice(PRESENCE.length));
}

/**
 * Marks a write of the record under `key`, made under its lock, and resolves
 * once every other window has seen it, or after ANSWER_WAIT_MS; at once when
 * the mark cannot be stored or the browser lacks what it takes.
 */
export async function seenByAll(locks: PeerLocks, key: string, storage: Storage): Promise<void> {
  const me = joinWindows(locks);
  if (!me) return;
  me.count += 1;
  const stamp = `${me.id} ${me.count}`;
  const answered = new Set<string>();
  me.answers.set(stamp, answered);
  try {
    storage.setItem(writtenKey(key), stamp);
    const others = await otherWindows(me);
    await new Promise<void>((done) => {
      const timer = setTimeout(done, ANSWER_WAIT_MS);
      const check = () => {
        if (!others.every((w) => answered.has(w))) return;
        clearTimeout(timer);
        done();
      };
      me.waits.set(stamp, check);
      check();
    }).finally(() => me.waits.delete(stamp));
  } catch {
    // No room for the mark, or no list of windows: the write stands; nothing to wait for.
  } finally {
    me.answers.delete(stamp);
  }
}
