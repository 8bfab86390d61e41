import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from './memoryStorage';
import { corruptKey, readStored, storeValue, StoredRecord, writeStored } from './storage';

let store: ReturnType<typeof memoryStorage>;
beforeEach(() => {
  store = memoryStorage();
  vi.stubGlobal('localStorage', store);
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

describe('writeStored', () => {
  it('swallows a failed write', () => {
    store.failWrites = true;
    expect(writeStored('k', { a: 1 })).toBe(false);
  });

  it('keeps an unreadable stored text aside before writing over it, and warns', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    store.setItem('k', '{"profiles": [trunc');
    writeStored('k', { fresh: true });
    expect(store.getItem(corruptKey('k'))).toBe('{"profiles": [trunc');
    expect(JSON.parse(store.getItem('k')!)).toEqual({ fresh: true });
    expect(warn).toHaveBeenCalledOnce();
    // A second, different damaged text does not replace the first one kept.
    store.setItem('k', 'also broken');
    writeStored('k', 1);
    const kept = [...Array(store.length).keys()].map((i) => store.key(i)).filter((k) => k.startsWith('k.corrupt'));
    expect(kept.map((k) => store.getItem(k)).sort()).toEqual(['{"profiles": [trunc', 'also broken'].sort());
  });
});

describe('storeValue', () => {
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
    vi.stubGlobal('localStorage', (store = memoryStorage({ j: big }, 5000)));
    expect(storeValue('j', { note: 1 }, isObject)).toBe('unkept');
    expect(store.getItem('j')).toBe(big);
    expect(storeValue('s', { tab: 'kaala' })).toBeNull();
  });
});

describe('StoredRecord', () => {
  type Rec = Record<string, number>;
  const shape = { read: (v: unknown) => (typeof v === 'object' && v !== null ? (v as Rec) : {}) };
  const add =
    (k: string) =>
    (r: Rec): Rec => ({ ...r, [k]: (r[k] ?? 0) + 1 });

  it('applies each change to the record as stored now, not to an earlier copy', () => {
    store.setItem('k', JSON.stringify({ a: 1, b: 1 }));
    const mine = new StoredRecord('k', shape);
    store.setItem('k', JSON.stringify({ a: 1, b: 2 })); // another window
    expect(mine.update(add('a'))).toBeNull();
    expect(mine.current).toEqual({ a: 2, b: 2 });
    expect(JSON.parse(store.getItem('k')!)).toEqual({ a: 2, b: 2 });
    expect(mine.update({ c: 5 })).toBeNull();
    expect(JSON.parse(store.getItem('k')!)).toEqual({ a: 2, b: 2, c: 5 });
  });

  it('keeps a failed change pending and applies it again, in order, on the record as stored then', () => {
    const a = new StoredRecord('k', shape);
    a.update(add('a1'));
    store.failWrites = true;
    expect(a.update(add('a2'))).toBe('full');
    expect(a.unsaved).toBe(true);
    expect(a.current).toEqual({ a1: 1, a2: 1 });
    expect(a.saved).toEqual({ a1: 1 });
    store.failWrites = false;
    store.setItem('k', JSON.stringify({ a1: 1, b1: 1, b2: 1 })); // the other window, once space is free
    expect(a.update(add('a3'))).toBeNull();
    expect(a.unsaved).toBe(false);
    expect(JSON.parse(store.getItem('k')!)).toEqual({ a1: 1, b1: 1, b2: 1, a2: 1, a3: 1 });
    expect(a.saved).toEqual(a.current);
  });

  it('retries without a new change, and with nothing pending only reads again', () => {
    const a = new StoredRecord('k', shape);
    store.failWrites = true;
    a.update(add('x'));
    store.failWrites = false;
    expect(a.update()).toBeNull();
    expect(JSON.parse(store.getItem('k')!)).toEqual({ x: 1 });
    store.setItem('k', JSON.stringify({ y: 1 }));
    expect(a.update()).toBeNull();
    expect(a.current).toEqual({ y: 1 });
  });
});
