// A seeded model check of the stored-record layer: several windows, each the
// real StoredRecord and StoreWindow code, each reading its own copy of the
// origin's storage that the others' writes reach after a random delay, in the
// order stored (as a browser keeps a copy per web process), with a fake lock
// manager (or none: the writer lease), windows that crash (their memory lost,
// their logs kept) or close, crashes between two writes of one step (a fold's
// record and its marks, say), storage filled and freed, and a stored clock
// damaged past what the clock can pass. In half the runs a window of the
// version before the one writer (testing/earlierWindow) opens now and then
// beside them, one at a time. Windows change items of their own and items
// every window shares, removing a shared one only once they show it. At the
// end the open windows of this version settle and must all show the same
// record; then
// every window is gone and a new one starts: it shows that same record, and
// whatever a window had acknowledged, or had stored in its log, must be there
// with its last value; a shared item holds the last value stored at once, or
// a later one (or one held in a window when it was made), so nothing removed
// is back.
//
// KORVAN_MODEL_SEEDS=200 runs seeds 1..200; KORVAN_MODEL_SEEDS=7,42 those two.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { seeded } from '../engine/testing/reference';
import { CLOCK_KEY, clockMemory, STAMP_CEILING } from './clock';
import { resetClockForTests } from './testing/clock';
import type { MemoryStorage } from './testing/memoryStorage';
import { EarlierWindow } from './testing/earlierWindow';
import { Origin, type Page } from './testing/origin';
import { StoredRecord } from './record';
import type { RecordShape } from './shape';
import { StoreWindow } from './storeWindow';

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

/** One simulated window. */
interface Sim {
  name: string;
  page: Page;
  /** A window of this version, or of the one before (its window and record in one). */
  win: StoreWindow | null;
  record: StoredRecord<Rec, Op> | EarlierWindow<Rec, Op>;
  earlier: EarlierWindow<Rec, Op> | null;
  /** Every operation made here, in order, and the last one known to be stored (or waiting). */
  ops: Op[];
  durable: number;
  /** Writes left before this window crashes in the middle of its step; null: none planned. */
  crashIn: number | null;
  /** The last stamp this window's clock issued or was shown (each page has its own memory). */
  clock: number;
}

/** Runs a window's change: its clock memory, and its copy as the page's storage. */
function act<R>(world: World, sim: Sim, fn: () => R): R {
  world.acting = sim;
  clockMemory.last = sim.clock;
  try {
    return fn();
  } finally {
    sim.clock = clockMemory.last;
    world.acting = null;
  }
}

/** The page's local storage of whichever window acts, for the stamp clock. */
function actingStorage(world: World): Storage {
  const at = () => world.acting?.page.storage ?? null;
  return {
    get length() {
      return at()?.length ?? 0;
    },
    key: (i: number) => at()?.key(i) ?? null,
    getItem: (k: string) => at()?.getItem(k) ?? null,
    setItem: (k: string, v: string) => at()?.setItem(k, v),
    removeItem: (k: string) => at()?.removeItem(k),
    clear: () => {},
  };
}

/** One change of a shared item, in the order made: whether it was stored at once. */
interface SharedChange {
  op: Op;
  atOnce: boolean;
}

interface World {
  rand: () => number;
  origin: Origin;
  /** The origin's storage as the browser keeps it: what a new window starts from. */
  store: MemoryStorage;
  locks: boolean;
  /** Whether windows of the version before open beside this version's. */
  earlier: boolean;
  /** The window whose code runs now: the page's storage, for the stamp clock, is its copy. */
  acting: Sim | null;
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
  const text = sim.page.storage.getItem(KEY) ?? '{}';
  const id = `old${world.carried.size}`;
  const next = text === '{}' ? `{"${id}":1e999}` : `${text.slice(0, -1)},"${id}":1e999}`;
  try {
    sim.page.storage.setItem(KEY, next);
  } catch {
    return; // no room: nothing stored
  }
  // A text replaced by the test's own next one is in it.
  if (world.handTexts.at(-1) === text) world.handTexts.pop();
  world.handTexts.push(next);
  world.carried.add(id);
  world.log.push(`${sim.name} stores by hand ${id}=1e999`);
}

/** A moment later, as the page runs its next task. */
function later(world: World, fn: () => void): void {
  setTimeout(fn, Math.floor(world.rand() * 4));
}

/** How long another window's copy takes to hear of a write: mostly a few ms, at times a busy process's tens or hundreds. */
function copyDelay(rand: () => number): number {
  const r = rand();
  return Math.floor(r < 0.85 ? rand() * 4 : r < 0.98 ? rand() * 40 : rand() * 400);
}

function open(world: World, name: string, earlier = false): Sim {
  const page = world.origin.open(name);
  const sim = { name, page, ops: [], durable: -1, crashIn: null, clock: 0, win: null, earlier: null } as unknown as Sim;
  // A write done, then the window dies before its next one, as a crash between two writes of a step.
  page.onWrite = () => {
    if (sim.crashIn !== null && --sim.crashIn <= 0) end(world, sim, 'crash');
  };
  world.sims.push(sim);
  if (earlier) {
    const host = { storage: () => page.storage, locks: world.locks ? page.locks : null, channel: page.channel, listen: page.listen };
    sim.earlier = new EarlierWindow(host, KEY, SHAPE);
    sim.record = sim.earlier;
    return sim;
  }
  sim.win = new StoreWindow(
    world.origin.host(page, {
      locks: world.locks,
      later: (work) => later(world, () => page.alive && work()),
      // Idle moments between the steps, some cut short, in which the texts of what was read are prepared.
      idle: (work) => later(world, () => page.alive && work(() => world.rand() < 0.7)),
    }),
  );
  sim.record = new StoredRecord(KEY, SHAPE, undefined, sim.win);
  return sim;
}

/** The window goes: with its pagehide (close) or without (crash). */
function end(world: World, sim: Sim, how: 'close' | 'crash'): void {
  if (!sim.page.alive) return;
  // A window of the version before that crashes while its changes are in it only (it removes their copy
  // to make room for the record's write) loses them: that version's own fault, not counted here.
  if (how === 'crash' && sim.earlier?.heldHere) sim.durable = -1;
  world.origin.end(sim.page, how);
  sim.win?.stop();
  sim.earlier?.stop();
  world.log.push(`${sim.name} ${how}`);
}

/** Whether the window's last change is held in it only (this version: not even its log could be stored). */
const heldHere = (sim: Sim): boolean => (sim.earlier ? sim.earlier.heldHere : (sim.record as StoredRecord<Rec, Op>).unsaved);

function change(world: World, sim: Sim): void {
  const ids = ['a', 'b', 'c', 'd', 'e'];
  // Each window changes ids of its own, as notes are filed under ids made by their window.
  const id = `${sim.name}.${ids[Math.floor(world.rand() * ids.length)]}`;
  const r = world.rand();
  const op: Op = { id, v: r < 0.25 ? null : r < 0.3 ? 'x'.repeat(TEXT_MAX + 1) : Math.floor(world.rand() * 1000) };
  if (!readable(op.v)) {
    // Refused where it is made: nothing of it is applied or stored.
    const before = sim.record.current;
    void act(world, sim, () => sim.record.update(op)).then((failure) => {
      if (failure !== 'refused' || sim.record.current !== before) world.refusedApplied.push(`${sim.name} ${id}`);
    });
    world.log.push(`${sim.name} put ${id}=(over-long, refused)`);
    return;
  }
  const index = sim.ops.push(op) - 1;
  const outcome = act(world, sim, () => sim.record.update(op));
  if (!heldHere(sim)) sim.durable = Math.max(sim.durable, index);
  void outcome.then((failure) => {
    if (failure === null && sim.page.alive) sim.durable = Math.max(sim.durable, index);
  });
  world.log.push(`${sim.name} ${op.v === null ? `remove ${id}` : `put ${id}=${op.v}`}${heldHere(sim) ? ' (held here)' : ''}`);
}

/** A change of an item every window shares: a put, or the removal of one this window shows. */
function changeShared(world: World, sim: Sim): void {
  const id = `s.${['a', 'b', 'c'][Math.floor(world.rand() * 3)]}`;
  const shown = sim.record.current[id] !== undefined;
  const op: Op = { id, v: shown && world.rand() < 0.5 ? null : Math.floor(world.rand() * 1000) };
  void act(world, sim, () => sim.record.update(op));
  // A window of the version before writes its change into the record in its turn, which may come late (after
  // its crash, by another window): the change is kept, but in no fixed place among the others.
  world.shared.push({ op, atOnce: !heldHere(sim) && sim.page.alive && !sim.earlier });
  world.log.push(`${sim.name} ${op.v === null ? `remove ${id}` : `put ${id}=${op.v}`} (shared)${heldHere(sim) ? ' (held here)' : ''}`);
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

async function run(seed: number, steps: number): Promise<Counts & { log: string[]; longestDelay: number; earlier: number }> {
  // One start for every run, so that a seed repeats its run exactly.
  vi.setSystemTime(Date.UTC(2026, 0, 1));
  resetClockForTests();
  // (The windows' ids are random: from the seed too.)
  vi.spyOn(Math, 'random').mockImplementation(seeded(seed + 1_000_003));
  const rand = seeded(seed);
  const origin = new Origin(() => copyDelay(rand), QUOTA);
  const world: World = {
    rand,
    origin,
    store: origin.store,
    acting: null,
    locks: seed % 2 === 1,
    // Half the runs have windows of the version before beside this one's.
    earlier: seed % 4 >= 2,
    sims: [],
    log: [],
    refusedApplied: [],
    handTexts: [],
    carried: new Set(),
    shared: [],
  };
  vi.stubGlobal('localStorage', actingStorage(world));
  world.log.push(`seed ${seed}, ${world.locks ? 'locks' : 'no locks (lease)'}${world.earlier ? ', with earlier windows' : ''}`);
  let opened = 0;
  let faults = 0;
  open(world, `w${opened++}`);
  for (let step = 0; step < steps; step++) {
    const live = world.sims.filter((s) => s.page.alive);
    const r = rand();
    if (live.length === 0 || (r < 0.06 && live.length < 4)) {
      // One window of the version before at a time: two of them race each other as that version does alone.
      const earlier = world.earlier && rand() < 0.35 && !live.some((s) => s.earlier);
      open(world, `w${opened++}`, earlier);
      world.log.push(`w${opened - 1} opens${earlier ? ' (the version before)' : ''}`);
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
        try {
          live[0].page.storage.setItem('filler', 'x'.repeat(room - 10 - 'filler'.length));
          world.log.push('storage filled');
          faults += 1;
        } catch {
          // this window's copy holds more: no room for it there
        }
      }
    } else if (r < 0.14) {
      // (Stored by the writer, when no window of the version before writes the record too.)
      const writer = live.find((s) => s.win?.writes);
      if (writer && !live.some((s) => s.earlier)) storeByHand(world, writer);
    } else if (r < 0.16) {
      const sim = live[Math.floor(rand() * live.length)];
      sim.crashIn = 1 + Math.floor(rand() * 3);
      world.log.push(`${sim.name} crashes after ${sim.crashIn} more writes`);
      faults += 1;
    } else if (r < 0.17) {
      const sim = live[Math.floor(rand() * live.length)];
      const damaged = [STAMP_CEILING, STAMP_CEILING + 1, 1e308][Math.floor(rand() * 3)];
      try {
        sim.page.storage.setItem(CLOCK_KEY, String(damaged));
        world.log.push(`${sim.name} stores the clock at ${damaged}`);
        faults += 1;
      } catch {
        // no room
      }
    } else if (r < 0.3) {
      changeShared(world, live[Math.floor(rand() * live.length)]);
    } else if (r < 0.34 && world.store.getItem('filler') !== null) {
      live[Math.floor(rand() * live.length)].page.storage.removeItem('filler');
      world.log.push('storage freed');
    } else {
      change(world, live[Math.floor(rand() * live.length)]);
    }
    // Now and then long enough for a lease to run out; at least a millisecond, so that each
    // window's clock, its own, orders a change after every one made at an earlier step.
    await vi.advanceTimersByTimeAsync(rand() < 0.03 ? 6_000 : 1 + Math.floor(rand() * 40));
  }
  // The open windows settle, with room again: each shows the same record, as a reload will.
  const openAtEnd = world.sims.filter((s) => s.page.alive);
  if (world.store.getItem('filler') !== null) {
    if (openAtEnd.length > 0) openAtEnd[0].page.storage.removeItem('filler');
    else world.store.removeItem('filler');
  }
  await vi.advanceTimersByTimeAsync(10_000);
  // (A window of the version before shows the record as stored with its own changes: not another's list. The
  // window that stored an item by hand does not hear its own write.)
  const shown = openAtEnd
    .filter((s) => s.page.alive && !heldHere(s) && !s.earlier)
    .map((s) => ({ name: s.name, view: canonical(s.record.current, world.carried) }));
  for (const sim of world.sims.filter((s) => s.page.alive)) end(world, sim, rand() < 0.5 ? 'close' : 'crash');
  // A new start, once every lease and presence of the gone windows has run out.
  await vi.advanceTimersByTimeAsync(100_000);
  const next = open(world, 'next');
  world.log.push('next starts');
  let settled = false;
  void next.win!.settled().then(() => (settled = true));
  for (let waited = 0; !settled && waited < 60_000; waited += 1_000) await vi.advanceTimersByTimeAsync(1_000);
  if (!settled) world.log.push('the new start never settled');
  // Its folds wait for the record's lock and for what the gone windows last wrote to reach its copy.
  await vi.advanceTimersByTimeAsync(20_000);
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
  const reloaded = canonical(next.record.current, world.carried);
  for (const { name, view } of shown) if (view !== reloaded) lost.push(`${name} showed ${view} at the end; a reload shows ${reloaded}`);
  // The new start goes too, so no timer of this run outlives it.
  next.win!.stop();
  const operations = world.sims.reduce((n, s) => n + s.ops.length, 0);
  return {
    operations,
    faults,
    lost,
    log: world.log,
    longestDelay: origin.longestDelay,
    earlier: world.sims.filter((s) => s.earlier).length,
  };
}

/** A record as one text, whatever order its items were put in, without the items stored by hand (checked apart). */
function canonical(rec: Rec, byHand: Set<string>): string {
  return JSON.stringify(
    Object.entries(rec)
      .filter(([id]) => !byHand.has(id))
      .sort(([a], [b]) => (a < b ? -1 : 1)),
  );
}

function seeds(): number[] {
  const env = process.env.KORVAN_MODEL_SEEDS;
  if (!env) return [1, 2, 3, 4];
  if (/^\d+$/.test(env)) return Array.from({ length: Number(env) }, (_, i) => i + 1);
  return env.split(',').map(Number);
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date', 'performance'] });
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('stored records across windows that crash, close and fill the storage', () => {
  it('keep every acknowledged or waiting change, once, with its last value', { timeout: 60_000 + seeds().length * 10_000 }, async () => {
    const total = { seeds: 0, operations: 0, faults: 0, earlierWindows: 0, longestDelayMs: 0, lost: 0 };
    const failed: string[] = [];
    for (const seed of seeds()) {
      const result = await run(seed, 150);
      total.seeds += 1;
      total.operations += result.operations;
      total.faults += result.faults;
      total.earlierWindows += result.earlier;
      total.longestDelayMs = Math.max(total.longestDelayMs, result.longestDelay);
      total.lost += result.lost.length;
      if (result.lost.length > 0) failed.push(`seed ${seed}:\n  ${result.lost.join('\n  ')}\n  log:\n    ${result.log.join('\n    ')}`);
    }
    if (process.env.KORVAN_MODEL_SEEDS) console.log(`model: ${JSON.stringify(total)}`);
    expect(failed.join('\n')).toBe('');
  });
});
