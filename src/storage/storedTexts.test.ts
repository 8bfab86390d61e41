import { describe, expect, it, vi } from 'vitest';
import { acceptedOnce, parseStored } from './storedTexts';

describe('stored texts parsed once', () => {
  it('give the same value for the same text of a key, and parse anew when the text or the key differs', () => {
    const first = parseStored('a', '{"n":[1,2]}');
    expect(parseStored('a', '{"n":[1,2]}')).toBe(first);
    expect(parseStored('b', '{"n":[1,2]}')).not.toBe(first);
    expect(parseStored('a', '{"n":[1,3]}')).toEqual({ n: [1, 3] });
    expect(parseStored('a', '{"n":[1,2]}')).not.toBe(first);
  });

  it('throw for a text that is not JSON and keep the last good parse', () => {
    const good = parseStored('c', '[1]');
    expect(() => parseStored('c', '[1')).toThrow(SyntaxError);
    expect(parseStored('c', '[1]')).toBe(good);
  });

  it('ask a reader once per accepted value, and again for a refused one', () => {
    const accepts = vi.fn((v: unknown) => Array.isArray(v));
    const list = parseStored('d', '[1]');
    const record = parseStored('e', '{}');
    expect([acceptedOnce(list, accepts), acceptedOnce(list, accepts)]).toEqual([true, true]);
    expect([acceptedOnce(record, accepts), acceptedOnce(record, accepts)]).toEqual([false, false]);
    expect(accepts).toHaveBeenCalledTimes(3);
  });
});
