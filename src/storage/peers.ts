/**
 * The other windows of the origin, where the browser has locks: each window
 * holds a presence lock for as long as it is open, and answers the written
 * marks of the others. A lock alone does not make a write visible: each
 * window reads local storage from a copy that the browser brings up to date
 * a moment later, so the next holder of a record's lock could read it from
 * before the write. Every window therefore answers on a broadcast channel
 * each change of a stored value it is told of (the storage event comes once
 * its copy holds the value), and the writer keeps the lock until each other
 * window has answered its write or a short wait has run out. Nothing is
 * stored for it, so it holds when storage is full.
 *
 * The same lag makes a window's copy refuse a write as "full" after another
 * window has made room; a window refused asks the others how much their
 * copies hold (see roomElsewhere), and waits for the room to reach it.
 */
import { checksum } from '../lib/checksum';

/** The part of the Web Locks API the windows use. */
export interface PeerLocks {
  request(name: string, options: { mode: 'exclusive' }, callback: () => unknown): Promise<unknown>;
  query?(): Promise<{ held?: { name?: string }[] }>;
}

/** Opens the origin's broadcast channel of that name: `heard` gets each message of the others; answers the send. */
export type OpenChannel = (name: string, heard: (message: unknown) => void) => (message: unknown) => void;

/** Each window holds a lock of this prefix and its id for as long as it is open. */
const PRESENCE = 'korvan.window.';
const CHANNEL = 'korvan.storage';
/** Longest wait for the other windows' answers before the lock is let go anyway. */
export const ANSWER_WAIT_MS = 2_000;

interface Seen {
  type: 'seen';
  /** the key and a hash of the value seen (see markOf) */
  mark: string;
  by: string;
}

/**
 * A write of this window that waits for the others' answers. Its mark is
 * worked out when the first answer of the same key and length comes, so a
 * window alone never hashes what it writes.
 */
interface Awaited {
  key: string;
  text: string;
  /** the start of every mark that may name the write: its key and length */
  prefix: string;
  mark: string | null;
  answered: Set<string>;
  /** Looks again whether every other window has answered. */
  check: () => void;
}

/** Whether a mark of an answer names the write (see markOf). */
function names(write: Awaited, mark: string): boolean {
  if (!mark.startsWith(write.prefix)) return false;
  write.mark ??= markOf(write.key, write.text);
  return mark === write.mark;
}

/** A question how much storage a window's copy holds (`used` absent), or its answer. */
interface Used {
  type: 'used';
  by: string;
  to?: string;
  used?: number;
}

function isSeen(v: unknown): v is Seen {
  const m = v as Partial<Seen> | null;
  return typeof m === 'object' && m !== null && m.type === 'seen' && typeof m.mark === 'string' && typeof m.by === 'string';
}

function isUsed(v: unknown): v is Used {
  const m = v as Partial<Used> | null;
  return typeof m === 'object' && m !== null && m.type === 'used' && typeof m.by === 'string';
}

/** The characters of keys and values that storage holds, as this window's copy has it. */
function usedOf(store: Storage | null): number {
  let n = 0;
  try {
    for (let i = 0; store && i < store.length; i++) {
      const key = store.key(i) ?? '';
      n += key.length + (store.getItem(key)?.length ?? 0);
    }
  } catch {
    // storage gone: nothing held
  }
  return n;
}

/** A stored value of a key as the windows name it to each other: the key, the text's length and FNV-1a hash. */
export function markOf(key: string, text: string): string {
  return `${key} ${text.length} ${checksum(text).toString(36)}`;
}

/** One window among the others of the origin. */
export class Peers {
  /** The writes of this window waiting for answers. */
  private readonly awaited = new Set<Awaited>();
  private readonly send: (message: unknown) => void;
  private onUsed: ((by: string, used: number) => void) | null = null;

  /** Joins the windows under `id`, holding its presence lock until the page goes. */
  constructor(
    readonly id: string,
    private readonly locks: PeerLocks,
    channel: OpenChannel,
    private readonly storage: () => Storage | null,
  ) {
    this.send = channel(CHANNEL, (m) => {
      if (isSeen(m)) {
        for (const write of this.awaited) {
          if (!names(write, m.mark)) continue;
          write.answered.add(m.by);
          write.check();
        }
      } else if (isUsed(m) && m.used === undefined) {
        this.send({ type: 'used', by: this.id, to: m.by, used: usedOf(this.storage()) } satisfies Used);
      } else if (isUsed(m) && m.to === this.id && typeof m.used === 'number') {
        this.onUsed?.(m.by, m.used);
      }
    });
    // Held until the page goes; the browser lets it go then.
    locks.request(`${PRESENCE}${id}`, { mode: 'exclusive' }, () => new Promise(() => {})).catch(() => {});
  }

  /** Answers another window's write of a record (a storage event of one). */
  heard(key: string, value: string | null): void {
    if (value === null) return;
    this.send({ type: 'seen', mark: markOf(key, value), by: this.id } satisfies Seen);
  }

  /**
   * Resolves once the window of that id is gone (closed, reloaded or crashed:
   * the browser then lets its presence lock go), at once when none holds it.
   */
  async whenGone(id: string): Promise<void> {
    // Granted only when no window holds it; let go at once, so the window is not taken for open.
    await this.locks.request(`${PRESENCE}${id}`, { mode: 'exclusive' }, () => undefined);
  }

  /** The ids of the other windows that are open. */
  private async others(): Promise<string[]> {
    const { held = [] } = (await this.locks.query?.()) ?? {};
    return held
      .map((l) => l.name ?? '')
      .filter((name) => name.startsWith(PRESENCE) && name !== `${PRESENCE}${this.id}`)
      .map((name) => name.slice(PRESENCE.length));
  }

  /**
   * Resolves once every other window has seen `text` stored under `key` (a
   * write made under the key's lock), or after ANSWER_WAIT_MS.
   */
  async seenByAll(key: string, text: string): Promise<void> {
    const write: Awaited = { key, text, prefix: `${key} ${text.length} `, mark: null, answered: new Set(), check: () => {} };
    this.awaited.add(write);
    try {
      const others = await this.others();
      await new Promise<void>((done) => {
        const timer = setTimeout(done, ANSWER_WAIT_MS);
        write.check = () => {
          if (!others.every((w) => write.answered.has(w))) return;
          clearTimeout(timer);
          done();
        };
        write.check();
      });
    } catch {
      // No list of windows: the write stands; nothing to wait for.
    } finally {
      this.awaited.delete(write);
    }
  }

  /**
   * Whether another window's copy of storage holds less than this window's:
   * room was made there that has not reached this window yet. Answers false
   * once every other window has answered without, or after ANSWER_WAIT_MS.
   */
  async roomElsewhere(): Promise<boolean> {
    const mine = usedOf(this.storage());
    const others = await this.others().catch(() => []);
    if (others.length === 0) return false;
    return new Promise((done) => {
      const answered = new Set<string>();
      const finish = (room: boolean) => {
        clearTimeout(timer);
        this.onUsed = null;
        done(room);
      };
      const timer = setTimeout(() => finish(false), ANSWER_WAIT_MS);
      this.onUsed = (by, used) => {
        answered.add(by);
        if (used < mine) finish(true);
        else if (others.every((w) => answered.has(w))) finish(false);
      };
      this.send({ type: 'used', by: this.id } satisfies Used);
    });
  }
}
