import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type * as RecordModule from './record';
import type { MemoryStorage } from './testing/memoryStorage';
import { stubLocalStorage } from './testing/localStorage';
import type * as StorageModule from './storage';
import type * as BackingModule from './backing';

type Rec = Record<string, number>;
type Op = { set: Rec };
const shape = {
  read: (v: unknown) => (typeof v === 'object' && v !== null ? (v as Rec) : {}),
  apply: (r: Rec, ops: readonly Op[]): Rec => ops.reduce<Rec>((acc, op) => ({ ...acc, ...op.set }), r),
  isOp: (v: unknown): v is Op => typeof v === 'object' && v !== null && 'set' in v,
};

let store: MemoryStorage;
let storage: typeof StorageModule;
let record: typeof RecordModule;
let backing: typeof BackingModule;
beforeEach(async () => {
  store = stubLocalStorage();
  // No locks: each write happens at once, so the outcome is seen without waiting.
  vi.stubGlobal('navigator', {});
  vi.resetModules();
  storage = await import('./storage');
  record = await import('./record');
  backing = await import('./backing');
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe('writes refused from outside', () => {
  it.each(['full', 'unavailable'] as const)(
    'refuse every write as %s, keep the operations, and write them all at once when allowed',
    async (why) => {
      store.setItem('a', JSON.stringify({ theirs: 1 }));
      const a = new record.StoredRecord('a', shape);
      const b = new record.StoredRecord('b', shape);
      const told: (string | null)[] = [];
      a.onWritten = (failure) => told.push(failure);
      const tried = vi.fn();
      backing.afterWrites(tried);
      backing.refuseWrites(why);
      expect(backing.writesRefused()).toBe(why);
      expect(await a.update({ set: { mine: 1 } })).toBe(why);
      // Whoever counts what is held hears of a refused change too.
      expect(tried).toHaveBeenCalledTimes(1);
      expect(await b.update({ set: { other: 2 } })).toBe(why);
      expect(storage.storeValue('c', 1)).toBe(why);
      expect(a.unsaved).toBe(true);
      expect(a.current).toEqual({ theirs: 1, mine: 1 });
      expect(JSON.parse(store.getItem('a')!)).toEqual({ theirs: 1 });
      expect(store.getItem('b')).toBeNull();
      // Another window stores meanwhile; the retry applies the operations to that.
      store.setItem('a', JSON.stringify({ theirs: 2 }));
      backing.refuseWrites(null);
      expect(backing.writesRefused()).toBeNull();
      expect(JSON.parse(store.getItem('a')!)).toEqual({ theirs: 2, mine: 1 });
      expect(JSON.parse(store.getItem('b')!)).toEqual({ other: 2 });
      expect(a.unsaved || b.unsaved).toBe(false);
      expect(told).toEqual([why, null]);
    },
  );

  it('allowing writes with nothing pending writes nothing', () => {
    const a = new record.StoredRecord('a', shape);
    backing.refuseWrites('full');
    backing.refuseWrites(null);
    expect(a.unsaved).toBe(false);
    expect(store.length).toBe(0);
  });
});

describe('records that could not be read', () => {
  it('are never written over: each change waits in its log, through a refusal and after it, and a later page folds it into what is stored', async () => {
    // What the page read: nothing, as the stored data was held aside.
    const a = new record.StoredRecord('a', shape);
    backing.markUnread();
    backing.refuseWrites('full');
    expect(await a.update({ set: { meanwhile: 1 } })).toBe('full');
    backing.refuseWrites(null);
    expect(a.unsaved).toBe(false);
    expect(a.current).toEqual({ meanwhile: 1 });
    await a.update({ set: { later: 2 } });
    a.fold();
    expect(store.getItem('a')).toBeNull();
    expect(Array.from({ length: store.length }, (_, i) => store.key(i)).some((k) => k !== 'a' && k?.startsWith('a'))).toBe(true);

    // The next start reads the stored record back, with this page's log beside it.
    store.setItem('a', JSON.stringify({ theirs: 1 }));
    vi.resetModules();
    const next = await import('./record');
    const again = new next.StoredRecord('a', shape);
    again.fold();
    expect(JSON.parse(store.getItem('a')!)).toEqual({ theirs: 1, meanwhile: 1, later: 2 });
  });
});
