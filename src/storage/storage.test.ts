import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { StoredRecord } from './record';
import type { RecordShape } from './shape';
import type { MemoryStorage } from './testing/memoryStorage';
import { stubLocalStorage } from './testing/localStorage';
import { corruptKey, readStored, storeValue } from './storage';
import { StoreWindow, type StorageChange } from './storeWindow';

let store: MemoryStorage;
beforeEach(() => {
  store = stubLocalStorage();
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('readStored', () => {
  it.each([
    ['absent', undefined, 'fb'],
    ['JSON null', 'null', 'fb'],
    ['not JSON', '{oops', 'fb'],
    ['a value', '{"a":1}', { a: 1 }],
    ['false', 'false', false],
  ])('%s', (_, text, want) => {
    if (text !== undefined) store.setItem('k', text);
    expect(readStored('k', 'fb')).toEqual(want);
  });

  it('answers the fallback when storage itself throws', () => {
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('denied');
      },
    });
    expect(readStored('k', 7)).toBe(7);
  });
});

describe('storeValue', () => {
  it('answers a failed write instead of throwing', () => {
    store.failWrites = true;
    expect(storeValue('k', { a: 1 })).toBe('full');
  });

  it('keeps an unreadable stored text aside before writing over it, and warns', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    store.setItem('k', '{"profiles": [trunc');
    storeValue('k', { fresh: true });
    expect(store.getItem(corruptKey('k'))).toBe('{"profiles": [trunc');
    expect(JSON.parse(store.getItem('k')!)).toEqual({ fresh: true });
    expect(warn).toHaveBeenCalledOnce();
    // A second, different damaged text does not replace the first one kept.
    store.setItem('k', 'also broken');
    storeValue('k', 1);
    const kept = [...Array(store.length).keys()].map((i) => store.key(i)).filter((k) => k.startsWith('k.corrupt'));
    expect(kept.map((k) => store.getItem(k)).sort()).toEqual(['{"profiles": [trunc', 'also broken'].sort());
  });

  const isObject = (v: unknown) => typeof v === 'object' && v !== null && !Array.isArray(v);

  it.each([
    ['a number', '5'],
    ['a list', '[1,2]'],
    ['a string', '"notes"'],
    ['true', 'true'],
    ['not JSON', '{"a":'],
  ])('keeps %s aside when the record is an object', (_, text) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    store.setItem('k', text);
    expect(storeValue('k', { a: 1 }, isObject)).toBeNull();
    expect(store.getItem(corruptKey('k'))).toBe(text);
  });

  it('writes over JSON null and a readable record without a copy', () => {
    for (const text of ['null', '{"a":2}']) {
      store.setItem('k', text);
      expect(storeValue('k', { a: 1 }, isObject)).toBeNull();
    }
    expect(store.getItem(corruptKey('k'))).toBeNull();
  });

  it('says why a write failed: full, unavailable, or an unreadable text with no room for its copy', () => {
    store.failWrites = true;
    expect(storeValue('k', 1)).toBe('full');
    vi.stubGlobal('localStorage', undefined);
    expect(storeValue('k', 1)).toBe('unavailable');
    const big = `{${'x'.repeat(3000)}`;
    store = stubLocalStorage({ j: big }, 5000);
    expect(storeValue('j', { note: 1 }, isObject)).toBe('unkept');
    expect(store.getItem('j')).toBe(big);
    expect(storeValue('s', { tab: 'kaala' })).toBeNull();
  });
});

type Rec = Record<string, number>;
/** A test record's operations: count a key up, or set keys. */
type Op = { inc: string } | { set: Rec };
const shape = {
  read: (v: unknown) => (typeof v === 'object' && v !== null ? (v as Rec) : {}),
  apply: (r: Rec, ops: readonly Op[]): Rec =>
    ops.reduce<Rec>((acc, op) => ('inc' in op ? { ...acc, [op.inc]: (acc[op.inc] ?? 0) + 1 } : { ...acc, ...op.set }), r),
  isOp: (v: unknown): v is Op => typeof v === 'object' && v !== null && ('inc' in v || 'set' in v),
};
const add = (k: string): Op => ({ inc: k });
const storedRec = () => JSON.parse(store.getItem('k')!) as Rec;

describe('StoredRecord without locks', () => {
  // A browser without the Web Locks API.
  beforeEach(() => vi.stubGlobal('navigator', {}));

  it('applies each change to the record as stored now, not to an earlier copy', async () => {
    store.setItem('k', JSON.stringify({ a: 1, b: 1 }));
    const mine = new StoredRecord('k', shape);
    store.setItem('k', JSON.stringify({ a: 1, b: 2 })); // another window
    const written = mine.update(add('a'));
    // No lock to wait for: written at once.
    expect(storedRec()).toEqual({ a: 2, b: 2 });
    expect(await written).toBeNull();
    expect(mine.current).toEqual({ a: 2, b: 2 });
    expect(await mine.update({ set: { c: 5 } })).toBeNull();
    expect(storedRec()).toEqual({ a: 2, b: 2, c: 5 });
  });

  it('keeps a failed change pending and applies it again, in order, on the record as stored then', async () => {
    const a = new StoredRecord('k', shape);
    await a.update(add('a1'));
    store.failWrites = true;
    expect(await a.update(add('a2'))).toBe('full');
    expect(a.unsaved).toBe(true);
    expect(a.current).toEqual({ a1: 1, a2: 1 });
    expect(a.saved).toEqual({ a1: 1 });
    store.failWrites = false;
    store.setItem('k', JSON.stringify({ a1: 1, b1: 1, b2: 1 })); // the other window, once space is free
    expect(await a.update(add('a3'))).toBeNull();
    expect(a.unsaved).toBe(false);
    expect(storedRec()).toEqual({ a1: 1, b1: 1, b2: 1, a2: 1, a3: 1 });
    expect(a.saved).toEqual(a.current);
  });

  it('retries without a new change, and with nothing pending only reads again', async () => {
    const a = new StoredRecord('k', shape);
    store.failWrites = true;
    await a.update(add('x'));
    store.failWrites = false;
    expect(await a.update()).toBeNull();
    expect(storedRec()).toEqual({ x: 1 });
    store.setItem('k', JSON.stringify({ y: 1 }));
    expect(await a.update()).toBeNull();
    expect(a.current).toEqual({ y: 1 });
  });

  it('refresh reads what another window stored, with the changes that wait laid over it', async () => {
    const a = new StoredRecord('k', shape);
    store.failWrites = true;
    await a.update(add('mine'));
    store.failWrites = false;
    store.setItem('k', JSON.stringify({ theirs: 1 }));
    a.refresh();
    expect(a.current).toEqual({ theirs: 1, mine: 1 });
    expect(a.saved).toEqual({ theirs: 1 });
    expect(storedRec()).toEqual({ theirs: 1 });
  });
});

/** Windows of one origin on one storage: storage events reach the others at once; the writer lock waits for the test. */
function origin() {
  const listeners: { win: object; type: string; listener: (e: StorageChange) => void }[] = [];
  const waiting: { name: string; run: () => void }[] = [];
  const held = new Set<string>();
  let windows = 0;
  const open = () => {
    const me = { n: windows++ };
    const tell = (key: string, oldValue: string | null, newValue: string | null) => {
      for (const l of listeners) if (l.win !== me && l.type === 'storage' && oldValue !== newValue) l.listener({ key, oldValue, newValue });
    };
    const facade = {
      get length() {
        return store.length;
      },
      key: (i: number) => store.key(i),
      getItem: (k: string) => store.getItem(k),
      setItem: (k: string, v: string) => {
        const old = store.getItem(k);
        store.setItem(k, v);
        tell(k, old, v);
      },
      removeItem: (k: string) => {
        const old = store.getItem(k);
        store.removeItem(k);
        tell(k, old, null);
      },
    } as Storage;
    return new StoreWindow({
      storage: () => facade,
      locks: () => ({
        query: () => Promise.resolve({ held: [] }),
        request: (name, _options, callback) => {
          // The writer lock waits for grant(); another is granted when free and held until its callback is done.
          if (name === 'korvan.writer') return new Promise((done) => waiting.push({ name, run: () => done(callback()) }));
          if (held.has(name)) return new Promise(() => {});
          held.add(name);
          return Promise.resolve(callback()).finally(() => held.delete(name));
        },
      }),
      listen: (type, listener) => void listeners.push({ win: me, type, listener }),
    });
  };
  return { open, grant: () => waiting.shift()?.run() };
}

describe('StoredRecord in windows that share a storage', () => {
  it('appends a change at once to its own log; the writer folds every log into the record, and each window trims its own', async () => {
    const world = origin();
    const a = world.open();
    const b = world.open();
    const ra = new StoredRecord('k', shape, undefined, a);
    const rb = new StoredRecord('k', shape, undefined, b);
    expect(await rb.update({ set: { b: 1 } })).toBeNull();
    // Not folded yet (no writer), but in storage, and read by the other window with the logs applied.
    expect(store.getItem('k')).toBeNull();
    expect(store.getItem(`k.log.${b.id}`)).not.toBeNull();
    expect(ra.current).toEqual({ b: 1 });
    world.grant();
    await vi.waitFor(() => expect(storedRec()).toEqual({ b: 1 }), { timeout: 5_000 });
    expect(await ra.update({ set: { a: 2 } })).toBeNull();
    // Folded once the change has been in storage long enough for the other's earlier ones to have come.
    await vi.waitFor(() => expect(storedRec()).toEqual({ a: 2, b: 1 }), { timeout: 5_000 });
    const keys = Array.from({ length: store.length }, (_, i) => store.key(i));
    expect(keys.filter((k) => k?.includes('.log.'))).toEqual([]);
    expect(rb.current).toEqual({ a: 2, b: 1 });
    expect(rb.saved).toEqual(rb.current);
  });

  it("tells the frame of another window's change once, by the record's key, after its record has read it", async () => {
    const world = origin();
    const a = world.open();
    const b = world.open();
    const ra = new StoredRecord('k', shape, undefined, a);
    const rb = new StoredRecord('k', shape, undefined, b);
    const told: [string | null, Rec][] = [];
    b.onChange = (key) => told.push([key, rb.current]);
    expect(await ra.update({ set: { a: 1 } })).toBeNull();
    expect(told).toEqual([['k', { a: 1 }]]);
  });

  it('folds and removes a log an earlier version left (a plain list), once its window is gone', async () => {
    store.setItem('k', JSON.stringify({ x: 1 }));
    store.setItem('k.waiting.old1', JSON.stringify([{ set: { y: 2 } }]));
    const world = origin();
    const a = world.open();
    const ra = new StoredRecord('k', shape, undefined, a);
    expect(ra.current).toEqual({ x: 1, y: 2 });
    world.grant();
    await vi.waitFor(() => expect(store.getItem('k.waiting.old1')).toBeNull(), { timeout: 5_000 });
    expect(storedRec()).toEqual({ x: 1, y: 2 });
  });
});

describe('StoredRecord in idle moments', () => {
  type Days = Record<string, { n: number }[]>;
  const days: RecordShape<Days, { day: string; n: number }> = {
    read: (v) => (typeof v === 'object' && v !== null ? (v as Days) : {}),
    apply: (r, ops) => ops.reduce<Days>((acc, op) => ({ ...acc, [op.day]: [...(acc[op.day] ?? []), { n: op.n }] }), r),
    isOp: (v): v is { day: string; n: number } => typeof v === 'object' && v !== null && 'day' in v,
  };

  it('works out the text of the record read, a field a moment, so that its first write makes the changed one alone', async () => {
    const moments: ((more: () => boolean) => void)[] = [];
    const win = new StoreWindow({
      storage: () => store,
      locks: () => null,
      listen: null,
      idle: (work) => void moments.push(work),
    });
    store.setItem('k', JSON.stringify({ d1: [{ n: 1 }], d2: [{ n: 2 }], d3: [{ n: 3 }] }));
    const record = new StoredRecord('k', days, undefined, win);
    const { d2, d3 } = record.saved;
    let count = 0;
    for (; moments.length > 0; count++) moments.shift()!(() => false);
    // A field a moment: its text, then its numbers checked (see storedTexts).
    expect(count).toBe(6);
    const stringify = vi.spyOn(JSON, 'stringify');
    expect(await record.update({ day: 'd1', n: 9 })).toBeNull();
    const made: unknown[] = stringify.mock.calls.map(([v]) => v as unknown);
    stringify.mockRestore();
    expect(made.includes(d2) || made.includes(d3)).toBe(false);
    expect(storedRec()).toEqual({ d1: [{ n: 1 }, { n: 9 }], d2: [{ n: 2 }], d3: [{ n: 3 }] });
  });
});
