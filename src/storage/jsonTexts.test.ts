import { describe, expect, it, vi } from 'vitest';
import { prepareTexts, writtenJson } from './jsonTexts';

const withProtoKey = JSON.parse('{"__proto__":{"x":1},"a":[{"__proto__":2}]}') as unknown;
const noPrototype = Object.assign(Object.create(null) as object, { a: 1 });

describe('written JSON', () => {
  it.each<[string, unknown]>([
    ['plain data, nested past the remembered parts', { a: [{ b: { c: [1, 'x', true, null] } }], n: 2.5 }],
    ['integer-like keys, written first', { b: 1, 2: { 10: 'x', 1: 'y' } }],
    ['a key "__proto__" at each depth', withProtoKey],
    ['numbers JSON cannot write back', { a: [Infinity, -0, NaN], b: { c: -Infinity } }],
    ['undefined, functions and symbols, left out or null', { a: undefined, b: [undefined, () => 1, Symbol('s')], c: { d: undefined } }],
    ['a list with holes', { a: [1, , 3] }], // eslint-disable-line no-sparse-arrays
    ['values with toJSON', { when: new Date(0), own: { toJSON: () => 'own' }, deep: [{ x: new Date(1) }] }],
    ['a record without a prototype', { a: noPrototype }],
    ['a list at the top', [{ a: 1 }, [2, [3]]]],
    ['a scalar at the top', 'text'],
  ])('%s: the text JSON.stringify writes, and the value JSON.parse reads of it', (_, value) => {
    const written = writtenJson(value)!;
    expect(written.text).toBe(JSON.stringify(value));
    expect(written.parsed).toStrictEqual(JSON.parse(written.text));
    // Asked again (now from the parts remembered), the same.
    expect(writtenJson(value)).toStrictEqual(written);
  });

  it('give no text for undefined, and throw for a cycle as JSON.stringify does', () => {
    expect(writtenJson(undefined)).toBeUndefined();
    const cycle: Record<string, unknown> = { a: [1] };
    cycle.self = { back: cycle };
    expect(() => writtenJson(cycle)).toThrow(TypeError);
  });

  it('reuse the unchanged parts of a record as their own parse, and write a changed record anew', () => {
    const kept = { id: 'a', at: 1 };
    const odd = { id: 'b', at: Infinity };
    const many = Array.from({ length: 100 }, (_, i) => ({ id: `n${i}`, at: i }));
    const first = { list: [kept, odd, ...many], small: [{ n: 1 }], n: 1 };
    const parsed = writtenJson(first)!.parsed as typeof first;
    expect([parsed.list[0], parsed.small]).toEqual([kept, first.small]);
    expect(parsed.list[0]).toBe(kept);
    expect(parsed.small).toBe(first.small);
    expect(parsed.list[1]).not.toBe(odd);
    // Written again with one item more and one changed: from the parts' texts, now remembered.
    for (const next of [
      { ...first, list: [...first.list, { id: 'c', at: 3 }] },
      { ...first, list: [kept, { id: 'b', at: 2 }, ...many], small: [{ n: 2 }] },
    ]) {
      const written = writtenJson(next)!;
      expect(written.text).toBe(JSON.stringify(next));
      expect(written.parsed).toStrictEqual(JSON.parse(written.text));
      expect((written.parsed as typeof next).list[2]).toBe(many[0]);
    }
  });

  it('prepared field by field ahead of a write, write the unchanged fields from their remembered texts', () => {
    const days = Array.from({ length: 5 }, (_, i) => [{ id: `e${i}`, at: i, text: `note ${i}` }]);
    const odd = [{ at: -0 }];
    const record: Record<string, unknown> = { ...Object.fromEntries(days.map((d, i) => [`d${i}`, d])), odd };
    // One field at least each time, however short the time.
    const steps: (number | null)[] = [];
    for (let from: number | null = 0; from !== null;) steps.push((from = prepareTexts(record, () => false, from)));
    expect(steps).toEqual([1, 2, 3, 4, 5, null]);
    expect(prepareTexts(record, () => true)).toBeNull();
    const next = { ...record, d0: [...days[0], { id: 'x', at: 9, text: 'new' }] };
    const stringify = vi.spyOn(JSON, 'stringify');
    const written = writtenJson(next)!;
    const made: unknown[] = stringify.mock.calls.map(([v]) => v as unknown);
    stringify.mockRestore();
    expect(written.text).toBe(JSON.stringify(next));
    expect(days.slice(1).some((d) => made.includes(d))).toBe(false);
  });
});
