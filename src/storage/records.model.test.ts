// A seeded model check of the stored-record layer: several windows, each the
// real StoredRecord and StoreWindow code, share one in-memory storage, with a
// fake lock manager (or none: the writer lease), storage events that arrive a
// moment late, windows that crash (their memory lost, their logs kept)
// or close, crashes between two writes of one step (a fold's record and its
// marks, say), and storage filled and freed. Windows change items of their own
// and items every window shares, removing a shared one only once they show it.
// At the end every window is gone and a new one starts: whatever a window had
// acknowledged, or had stored in its log, must be there with its last value; a
// shared item holds the last value stored at once, or a later one (or one held
// in a window when it was made), so nothing removed is back.
//
// KORVAN_MODEL_SEEDS=200 runs seeds 1..200; KORVAN_MODEL_SEEDS=7,42 those two.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { seeded } from '../engine/testing/reference';
import { resetClockForTests } from './testing/clock';
import { memoryStorage } from './testing/memoryStorage';
import { StoredRecord } from './record';
import type { RecordShape } from './shape';
import { StoreWindow, type PeerLocks, type StorageChange, type WindowHost } from './storeWindow';

type Rec = Record<string, number | string | null>;
/** Puts a value under an id, or removes it (v null). */
interface Op {
  id: string;
  v: number | string | null;
}

/** The longest text the reader takes: a longer one it leaves out, as the settings' reader leaves out an over-long profile. */
const TEXT_MAX = 16;
const readable = (v: unknown) => typeof v !== 'string' || v.length <= TEXT_MAX;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);
const SHAPE: RecordShape<Rec, Op> = {
  read: (stored) => (isRec(stored) ? Object.fromEntries(Object.entries(stored).filter(([, v]) => readable(v))) : {}),
  accepts: (v) => isRec(v) && Object.values(v).every(readable),
  apply: (rec, ops) => {
    const out = { ...rec };
    for (const op of ops) {
      if (op.v === null) delete out[op.id];
      else out[op.id] = op.v;
    }
    return out;
  },
  isOp: (v): v is Op =>
    isRec(v) && typeof v.id === 'string' && (v.v === null || typeof v.v === 'number' || (typeof v.v === 'string' && readable(v.v))),
};
const KEY = 'model.rec';
const QUOTA = 6_000;

/** The origin's lock manager: FIFO per name; a window's locks and requests go with it. */
class Locks {
  private readonly held = new Map<string, object>();
  private queue: { name: string; owner: Sim; grant: () => void }[] = [];

  of(owner: Sim): PeerLocks {
    return {
      request: (name, _options, callback) =>
        new Promise((resolve, reject) => {
          this.queue.push({
            name,
            owner,
            grant: () => {
              const token = {};
              this.held.set(name, token);
              owner.holding.set(token, name);
              Promise.resolve()
                .then(callback)
                .then(resolve, reject)
                .finally(() => {
                  if (this.held.get(name) === token) this.held.delete(name);
                  owner.holding.delete(token);
                  this.pump();
                });
            },
          });
          this.pump();
        }),
    };
  }

  /** The window is gone: its locks are let go and its requests dropped. */
  drop(owner: Sim): void {
    for (const [token, name] of owner.holding) if (this.held.get(name) === token) this.held.delete(name);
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

/** One simulated window. */
interface Sim {
  name: string;
  alive: boolean;
  holding: Map<object, string>;
  listeners: Map<string, ((e: StorageChange) => void)[]>;
  win: StoreWindow;
  record: StoredRecord<Rec, Op>;
  /** Every operation made here, in order, and the last one known to be stored (or waiting). */
  ops: Op[];
  durable: number;
  /** Writes left before this window crashes in the middle of its step; null: none planned. */
  crashIn: number | null;
}

/** One change of a shared item, in the order made: whether it was stored at once. */
interface SharedChange {
  op: Op;
  atOnce: boolean;
}

interface World {
  rand: () => number;
  store: ReturnType<typeof memoryStorage>;
  locks: Locks | null;
  sims: Sim[];
  log: string[];
  /** Over-long changes that were applied or not refused. */
  refusedApplied: string[];
  /** Stored texts an earlier version wrote by hand, with a number past the double range: each is kept, as it was. */
  handTexts: string[];
  /** The ids those texts carried: no write may drop them. */
  carried: Set<string>;
  shared: SharedChange[];
}

/** An earlier version stores the record with one more item holding a number past the double range. */
function storeByHand(world: World, sim: Sim): void {
  const text = world.store.getItem(KEY) ?? '{}';
  const id = `old${world.carried.size}`;
  const next = text === '{}' ? `{"${id}":1e999}` : `${text.slice(0, -1)},"${id}":1e999}`;
  try {
    sim.win.host.storage()!.setItem(KEY, next);
  } catch {
    return; // no room: nothing stored
  }
  // A text replaced by the test's own next one is in it.
  if (world.handTexts.at(-1) === text) world.handTexts.pop();
  world.handTexts.push(next);
  world.carried.add(id);
  world.log.push(`${sim.name} stores by hand ${id}=1e999`);
}

/** A moment later, as the browser tells other windows. */
function later(world: World, fn: () => void): void {
  setTimeout(fn, Math.floor(world.rand() * 4));
}

function hostOf(world: World, sim: Sim): WindowHost {
  const { store } = world;
  const tell = (key: string, oldValue: string | null, newValue: string | null) => {
    for (const other of world.sims) {
      if (other === sim || oldValue === newValue) continue;
      later(world, () => {
        if (other.alive) for (const l of other.listeners.get('storage') ?? []) l({ key, oldValue, newValue });
      });
    }
  };
  const dead = () => {
    if (!sim.alive) throw new DOMException('gone', 'SecurityError');
  };
  // A write done, then the window dies before its next one, as a crash between two writes of a step.
  const wrote = () => {
    if (sim.crashIn !== null && --sim.crashIn <= 0) end(world, sim, 'crash');
  };
  const facade = {
    // A crashed window's code that still runs (the rest of its step) reads nothing and writes nothing.
    get length() {
      return sim.alive ? store.length : 0;
    },
    key: (i: number) => (sim.alive ? store.key(i) : null),
    getItem: (k: string) => (sim.alive ? store.getItem(k) : null),
    setItem: (k: string, v: string) => {
      dead();
      const old = store.getItem(k);
      store.setItem(k, v);
      tell(k, old, String(v));
      wrote();
    },
    removeItem: (k: string) => {
      dead();
      const old = store.getItem(k);
      store.removeItem(k);
      tell(k, old, null);
      wrote();
    },
    clear: () => store.clear(),
  } as Storage;
  const locks = world.locks?.of(sim) ?? null;
  return {
    storage: () => facade,
    locks: () => locks,
    listen: (type, listener) => sim.listeners.set(type, [...(sim.listeners.get(type) ?? []), listener]),
    // Idle moments between the steps, some cut short, in which the texts of what was read are prepared.
    idle: (work) => later(world, () => sim.alive && work(() => world.rand() < 0.7)),
    later: (work) => later(world, () => sim.alive && work()),
  };
}

function open(world: World, name: string): Sim {
  const sim = { name, alive: true, holding: new Map(), listeners: new Map(), ops: [], durable: -1, crashIn: null } as unknown as Sim;
  world.sims.push(sim);
  sim.win = new StoreWindow(hostOf(world, sim));
  sim.record = new StoredRecord(KEY, SHAPE, undefined, sim.win);
  return sim;
}

/** The window goes: with its pagehide (close) or without (crash). */
function end(world: World, sim: Sim, how: 'close' | 'crash'): void {
  if (!sim.alive) return;
  if (how === 'close') for (const l of sim.listeners.get('pagehide') ?? []) l({ key: null, oldValue: null, newValue: null });
  sim.alive = false;
  sim.win.stop();
  world.locks?.drop(sim);
  world.log.push(`${sim.name} ${how}`);
}

function change(world: World, sim: Sim): void {
  const ids = ['a', 'b', 'c', 'd', 'e'];
  // Each window changes ids of its own, as notes are filed under ids made by their window.
  const id = `${sim.name}.${ids[Math.floor(world.rand() * ids.length)]}`;
  const r = world.rand();
  const op: Op = { id, v: r < 0.25 ? null : r < 0.3 ? 'x'.repeat(TEXT_MAX + 1) : Math.floor(world.rand() * 1000) };
  if (!readable(op.v)) {
    // Refused where it is made: nothing of it is applied or stored.
    const before = sim.record.current;
    void sim.record.update(op).then((failure) => {
      if (failure !== 'refused' || sim.record.current !== before) world.refusedApplied.push(`${sim.name} ${id}`);
    });
    world.log.push(`${sim.name} put ${id}=(over-long, refused)`);
    return;
  }
  const index = sim.ops.push(op) - 1;
  const outcome = sim.record.update(op);
  if (!sim.record.unsaved) sim.durable = Math.max(sim.durable, index);
  void outcome.then((failure) => {
    if (failure === null && sim.alive) sim.durable = Math.max(sim.durable, index);
  });
  world.log.push(`${sim.name} ${op.v === null ? `remove ${id}` : `put ${id}=${op.v}`}${sim.record.unsaved ? ' (held here)' : ''}`);
}

/** A change of an item every window shares: a put, or the removal of one this window shows. */
function changeShared(world: World, sim: Sim): void {
  const id = `s.${['a', 'b', 'c'][Math.floor(world.rand() * 3)]}`;
  const shown = sim.record.current[id] !== undefined;
  const op: Op = { id, v: shown && world.rand() < 0.5 ? null : Math.floor(world.rand() * 1000) };
  void sim.record.update(op);
  world.shared.push({ op, atOnce: !sim.record.unsaved && sim.alive });
  world.log.push(`${sim.name} ${op.v === null ? `remove ${id}` : `put ${id}=${op.v}`} (shared)${sim.record.unsaved ? ' (held here)' : ''}`);
}

/** What a shared item may hold at the end: the last change stored at once, one after it, or one held when made. */
function allowedShared(changes: SharedChange[]): Map<string, Set<number | string | null>> {
  const out = new Map<string, Set<number | string | null>>();
  for (const id of new Set(changes.map((c) => c.op.id))) {
    const mine = changes.filter((c) => c.op.id === id);
    const last = mine.map((c) => c.atOnce).lastIndexOf(true);
    const set = new Set<number | string | null>(last < 0 ? [null] : []);
    mine.forEach((c, i) => {
      if (i >= last || !c.atOnce) set.add(c.op.v);
    });
    out.set(id, set);
  }
  return out;
}

/** What may be stored under each id: the value after the last durable operation of its window, or after a later one. */
function allowed(sims: Sim[]): Map<string, Set<number | string | null>> {
  const out = new Map<string, Set<number | string | null>>();
  for (const sim of sims) {
    sim.ops.forEach((op, i) => {
      const set = out.get(op.id) ?? new Set<number | string | null>([null]);
      if (i <= sim.durable) set.clear();
      set.add(op.v);
      out.set(op.id, set);
    });
  }
  return out;
}

interface Counts {
  operations: number;
  faults: number;
  lost: string[];
}

async function run(seed: number, steps: number): Promise<Counts & { log: string[] }> {
  // One start for every run, so that a seed repeats its run exactly.
  vi.setSystemTime(Date.UTC(2026, 0, 1));
  resetClockForTests();
  // (The windows' ids are random: from the seed too.)
  vi.spyOn(Math, 'random').mockImplementation(seeded(seed + 1_000_003));
  const rand = seeded(seed);
  const world: World = {
    rand,
    store: memoryStorage({}, QUOTA),
    locks: seed % 2 === 0 ? null : new Locks(),
    sims: [],
    log: [],
    refusedApplied: [],
    handTexts: [],
    carried: new Set(),
    shared: [],
  };
  world.log.push(`seed ${seed}, ${world.locks ? 'locks' : 'no locks (lease)'}`);
  let opened = 0;
  let faults = 0;
  open(world, `w${opened++}`);
  for (let step = 0; step < steps; step++) {
    const live = world.sims.filter((s) => s.alive);
    const r = rand();
    if (live.length === 0 || (r < 0.06 && live.length < 4)) {
      open(world, `w${opened++}`);
      world.log.push(`w${opened - 1} opens`);
    } else if (r < 0.1) {
      end(world, live[Math.floor(rand() * live.length)], rand() < 0.5 ? 'close' : 'crash');
      faults += 1;
    } else if (r < 0.13) {
      const room =
        QUOTA -
        [...Array(world.store.length).keys()].reduce(
          (n, i) => n + world.store.key(i).length + world.store.getItem(world.store.key(i))!.length,
          0,
        );
      if (world.store.getItem('filler') === null && room > 10) {
        live[0].win.host.storage()!.setItem('filler', 'x'.repeat(room - 10 - 'filler'.length));
        world.log.push('storage filled');
        faults += 1;
      }
    } else if (r < 0.14) {
      storeByHand(world, live[Math.floor(rand() * live.length)]);
    } else if (r < 0.16) {
      const sim = live[Math.floor(rand() * live.length)];
      sim.crashIn = 1 + Math.floor(rand() * 3);
      world.log.push(`${sim.name} crashes after ${sim.crashIn} more writes`);
      faults += 1;
    } else if (r < 0.3) {
      changeShared(world, live[Math.floor(rand() * live.length)]);
    } else if (r < 0.34 && world.store.getItem('filler') !== null) {
      live[Math.floor(rand() * live.length)].win.host.storage()!.removeItem('filler');
      world.log.push('storage freed');
    } else {
      change(world, live[Math.floor(rand() * live.length)]);
    }
    // Now and then long enough for a lease to run out.
    await vi.advanceTimersByTimeAsync(rand() < 0.03 ? 6_000 : Math.floor(rand() * 40));
  }
  for (const sim of world.sims.filter((s) => s.alive)) end(world, sim, rand() < 0.5 ? 'close' : 'crash');
  world.store.removeItem('filler');
  // A new start, once every lease and presence of the gone windows has run out.
  await vi.advanceTimersByTimeAsync(100_000);
  const next = open(world, 'next');
  world.log.push('next starts');
  let settled = false;
  void next.win.settled().then(() => (settled = true));
  for (let waited = 0; !settled && waited < 60_000; waited += 1_000) await vi.advanceTimersByTimeAsync(1_000);
  if (!settled) world.log.push('the new start never settled');
  const stored = JSON.parse(world.store.getItem(KEY) ?? '{}') as Rec;
  const lost: string[] = [];
  for (const [id, values] of [...allowed(world.sims), ...allowedShared(world.shared)]) {
    const have = id in stored ? stored[id] : null;
    if (!values.has(have)) lost.push(`${id}: stored ${have}, allowed ${[...values].join('|')}`);
  }
  // No write drops an item: what an earlier version stored is there still (JSON writes its number as null).
  for (const id of world.carried) if (!(id in stored)) lost.push(`${id}, stored by hand, dropped`);
  const keys = [...Array(world.store.length).keys()].map((i) => world.store.key(i));
  const texts = new Set(keys.filter((k) => k === KEY || k.startsWith(`${KEY}.corrupt`)).map((k) => world.store.getItem(k)));
  for (const text of world.handTexts) if (!texts.has(text)) lost.push(`a stored text with 1e999 written over without a copy: ${text}`);
  for (const what of world.refusedApplied) lost.push(`an over-long change applied: ${what}`);
  const waiting = [...Array(world.store.length).keys()].map((i) => world.store.key(i)).filter((k) => k.includes('.waiting.'));
  if (waiting.length > 0) lost.push(`waiting keys left: ${waiting.join(', ')}`);
  if (!settled) lost.push('the new start never settled');
  // The new start goes too, so no timer of this run outlives it.
  next.win.stop();
  const operations = world.sims.reduce((n, s) => n + s.ops.length, 0);
  return { operations, faults, lost, log: world.log };
}

function seeds(): number[] {
  const env = process.env.KORVAN_MODEL_SEEDS;
  if (!env) return [1, 2, 3, 4];
  if (/^\d+$/.test(env)) return Array.from({ length: Number(env) }, (_, i) => i + 1);
  return env.split(',').map(Number);
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('stored records across windows that crash, close and fill the storage', () => {
  it('keep every acknowledged or waiting change, once, with its last value', { timeout: 60_000 + seeds().length * 10_000 }, async () => {
    const total = { seeds: 0, operations: 0, faults: 0, lost: 0 };
    const failed: string[] = [];
    for (const seed of seeds()) {
      const result = await run(seed, 150);
      total.seeds += 1;
      total.operations += result.operations;
      total.faults += result.faults;
      total.lost += result.lost.length;
      if (result.lost.length > 0) failed.push(`seed ${seed}:\n  ${result.lost.join('\n  ')}\n  log:\n    ${result.log.join('\n    ')}`);
    }
    if (process.env.KORVAN_MODEL_SEEDS) console.log(`model: ${JSON.stringify(total)}`);
    expect(failed.join('\n')).toBe('');
  });
});
