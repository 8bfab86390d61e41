import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from './memoryStorage';
import { corruptKey, readStored, updateStored, writeStored } from './storage';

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
    vi.stubGlobal('localStorage', { getItem: () => { throw new Error('denied'); } });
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
    const kept = [...Array(store.length).keys()].map((i) => store.key(i)!).filter((k) => k.startsWith('k.corrupt'));
    expect(kept.map((k) => store.getItem(k)).sort()).toEqual(['{"profiles": [trunc', 'also broken'].sort());
  });
});

describe('updateStored', () => {
  it('applies the change to what is stored now, not to an earlier copy', () => {
    store.setItem('k', JSON.stringify({ a: 1, b: 1 }));
    const mine = readStored('k', {} as Record<string, number>);
    store.setItem('k', JSON.stringify({ a: 1, b: 2 })); // another window
    const next = updateStored('k', {} as Record<string, number>, { a: mine.a + 1 });
    expect(next).toEqual({ a: 2, b: 2 });
    expect(JSON.parse(store.getItem('k')!)).toEqual({ a: 2, b: 2 });
  });

  it('takes a function, starts from the fallback when nothing is stored, and runs the repair first', () => {
    const next = updateStored<{ n: number[] }>('j', { n: [] }, (s) => ({ n: [...s.n, s.n.length] }), (s) => ({ n: [...s.n, 9] }));
    expect(next).toEqual({ n: [9, 1] });
  });
});
