import { describe, expect, it } from 'vitest';
import { jsonDepth, jsonWithin } from './records';

/** What jsonWithin answers, by its definition: nesting and the JSON text's length. */
function reference(value: unknown, maxDepth: number, maxChars: number): boolean {
  if (jsonDepth(value, maxDepth) > maxDepth) return false;
  try {
    return (JSON.stringify(value) ?? '').length <= maxChars;
  } catch {
    return false;
  }
}

describe('jsonWithin', () => {
  const cycle: Record<string, unknown> = {};
  cycle.self = cycle;
  it.each<[string, unknown]>([
    ['a profile-like record', { id: 'p-1', name: 'Asha', birth: { date: '1990-01-01', lat: 17.385, lon: -78.48 }, natal: {} }],
    ['strings of escapes, six characters each', { text: '\u0001'.repeat(500), quote: '"'.repeat(100) }],
    ['long numbers and lists', { list: [-1.2345678901234567e-308, 1e21, 0.1, -0, Infinity, null, true] }],
    ['values JSON leaves out or writes as null', { a: undefined, f: () => 1, list: [undefined, Symbol('s')] }],
    ['a value with toJSON', { when: new Date(0), own: { toJSON: () => 'x'.repeat(300) } }],
    ['a BigInt', { n: 1n }],
    ['a cycle', cycle],
    ['a scalar', 'text'],
  ])('%s: within as its text and nesting say, at every bound around them', (_, value) => {
    let text = '';
    try {
      text = JSON.stringify(value) ?? '';
    } catch {
      // (unwritable: no bound is within)
    }
    for (const maxDepth of [1, 2, 3, 64])
      for (const maxChars of [0, 1, text.length - 1, text.length, text.length + 1, 64 * 1024, Infinity])
        expect(jsonWithin(value, maxDepth, maxChars), `depth ${maxDepth}, chars ${maxChars}`).toBe(reference(value, maxDepth, maxChars));
  });

  it('is false for a value whose getter throws', () => {
    const broken = Object.defineProperty({}, 'x', {
      enumerable: true,
      get: () => {
        throw new Error('no');
      },
    });
    expect(jsonWithin(broken, 8, 1000)).toBe(false);
  });
});
