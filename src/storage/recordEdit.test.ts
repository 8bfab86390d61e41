import { describe, expect, it } from 'vitest';
import { applyEdit, isRecordEdit, recordEdit, type RecordEdit } from './recordEdit';

const note = (id: string, at: number) => ({ id, slot: 3, at, text: id });

describe('an edit made on one copy, applied to the record as stored later', () => {
  it.each([
    ['a key set', { a: 1 }, { a: 1, b: 2 }, { a: 1, c: 3 }, { a: 1, b: 2, c: 3 }],
    ['a key changed', { tab: 'snapshot' }, { tab: 'kaala' }, { tab: 'journal', place: 'x' }, { tab: 'kaala', place: 'x' }],
    ['a key removed', { d1: [1], d2: [2] }, { d2: [2] }, { d1: [1], d2: [2], d3: [3] }, { d2: [2], d3: [3] }],
    ['a nested key', { c: { x: 1, y: 1 } }, { c: { x: 2, y: 1 } }, { c: { x: 1, y: 5 } }, { c: { x: 2, y: 5 } }],
    [
      "a note added to a day another window added to (both kept, the other's where it was)",
      { d: [note('a1', 1)] },
      { d: [note('a1', 1), note('a2', 5)] },
      { d: [note('a1', 1), note('b1', 3)] },
      { d: [note('a1', 1), note('a2', 5), note('b1', 3)] },
    ],
    [
      'a note deleted that another window deleted too',
      { d: [note('a1', 1), note('a2', 2)] },
      { d: [note('a2', 2)] },
      { d: [note('a2', 2), note('b1', 3)] },
      { d: [note('a2', 2), note('b1', 3)] },
    ],
    ['a list only reordered', { recent: ['p', 'q'] }, { recent: ['q', 'p'] }, { recent: ['p', 'q', 'r'] }, { recent: ['q', 'p'] }],
    ['onto nothing stored', { a: 1 }, { a: 1, b: [1] }, undefined, { b: [1] }],
  ])('%s', (_, base, next, storedNow, want) => {
    const edit = recordEdit(base, next)!;
    const once = applyEdit(edit, storedNow);
    expect(once).toEqual(want);
    // A window that dies after the record is written but before its copy is removed: applied again, nothing more changes.
    expect(applyEdit(edit, once)).toEqual(want);
    // Stored text and back, as another window reads it.
    expect(applyEdit(JSON.parse(JSON.stringify(edit)) as RecordEdit, storedNow)).toEqual(want);
  });

  it('is null between equal values, whatever the order of their keys', () => {
    expect(recordEdit({ a: 1, b: { x: [1, { p: 1, q: 2 }] } }, { b: { x: [1, { q: 2, p: 1 }] }, a: 1 })).toBeNull();
  });

  it('keeps a key "__proto__" a key, never a prototype', () => {
    const next = JSON.parse('{"__proto__": {"polluted": true}, "a": 1}') as Record<string, unknown>;
    const edit = recordEdit({ a: 1 }, next)!;
    const out = applyEdit(JSON.parse(JSON.stringify(edit)) as RecordEdit, { a: 1 }) as Record<string, unknown>;
    expect(Object.getPrototypeOf(out)).toBe(Object.prototype);
    expect(Object.hasOwn(out, '__proto__')).toBe(true);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe('isRecordEdit', () => {
  it.each([
    [{ set: 1 }, true],
    [{ set: null }, true],
    [{ keys: { a: { del: true }, b: { add: [[0, 'x']], drop: ['y'] } } }, true],
    [{ del: true }, false],
    [{ keys: { a: { del: 1 } } }, false],
    [{ add: [[-1, 'x']], drop: [] }, false],
    [{ add: [['0', 'x']], drop: [] }, false],
    [{ add: [], drop: 'y' }, false],
    [{ set: 1, keys: {} }, false],
    [{ keys: [] }, false],
    ['{"set":1}', false],
    [null, false],
  ])('%j: %s', (value, want) => {
    expect(isRecordEdit(value)).toBe(want);
  });
});
