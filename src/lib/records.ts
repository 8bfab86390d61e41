/** Telling stored and received values apart before they are read. */

/** Whether a stored or received value is a plain record (an object that is not a list). */
export const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Whether a stored or received value is a number that is neither NaN nor infinite. */
export const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** Whether a stored or received value is a count: a whole number from 0 that a double holds exactly. */
export const count = (v: unknown): v is number => Number.isSafeInteger(v) && (v as number) >= 0;

/**
 * A list field of a stored record: the list, or an empty one when it is
 * missing or, in a damaged record, not a list.
 */
export function listField<T>(value: readonly T[] | null | undefined): readonly T[] {
  // Array.isArray narrows a readonly list to any[]; the element type is the caller's.
  return Array.isArray(value) ? (value as readonly T[]) : [];
}

/**
 * How deep a JSON value nests (a scalar is 0, a record or list of scalars 1),
 * counted without recursion so that any depth can be measured; stops
 * counting past `limit`.
 * @returns the depth, or limit + 1 when deeper than the limit
 */
export function jsonDepth(value: unknown, limit: number): number {
  let deepest = 0;
  const stack: [unknown, number][] = [[value, 0]];
  while (stack.length > 0) {
    const [v, depth] = stack.pop()!;
    if (typeof v !== 'object' || v === null) continue;
    const here = depth + 1;
    if (here > limit) return limit + 1;
    deepest = Math.max(deepest, here);
    for (const child of Object.values(v)) stack.push([child, here]);
  }
  return deepest;
}

/** The longest JSON text of one number, in characters (-1.2345678901234567e-308). */
const NUMBER_MAX_CHARS = 24;
/** The longest JSON text of one character of a string (an escape, \uXXXX). */
const CHAR_MAX_CHARS = 6;

/**
 * A bound of a value's JSON length, from one walk without recursion.
 * @returns the bound in characters; -1 when the value nests deeper than
 *   `maxDepth`; NaN when only JSON.stringify can tell (a toJSON, a BigInt)
 * @throws what a getter of the value throws
 */
function jsonCharsBound(value: unknown, maxDepth: number): number {
  let chars = 0;
  // Two stacks, of the values to walk and of their depths, so that the walk makes no pair per value.
  const values: unknown[] = [value];
  const depths: number[] = [0];
  while (values.length > 0) {
    const v = values.pop();
    const depth = depths.pop()!;
    if (typeof v === 'string') chars += 2 + CHAR_MAX_CHARS * v.length;
    else if (typeof v === 'bigint') return NaN;
    else if (typeof v !== 'object' || v === null) chars += NUMBER_MAX_CHARS;
    else if (depth + 1 > maxDepth) return -1;
    else if (typeof (v as { toJSON?: unknown }).toJSON === 'function') return NaN;
    else {
      chars += 2;
      const record = v as Record<string, unknown>;
      // Each entry: its key quoted, a colon and a comma (a list's items are counted as keyed too).
      for (const key of Object.keys(record)) {
        chars += 4 + CHAR_MAX_CHARS * key.length;
        values.push(record[key]);
        depths.push(depth + 1);
      }
    }
  }
  return chars;
}

/**
 * Whether a value nests no deeper than `maxDepth` and its JSON text is no
 * longer than `maxChars`; a value JSON cannot write is not within them. A
 * value whose bound of its length (see jsonCharsBound) is within is not
 * written to be measured.
 */
export function jsonWithin(value: unknown, maxDepth: number, maxChars: number): boolean {
  try {
    const bound = jsonCharsBound(value, maxDepth);
    if (bound < 0) return false;
    // (NaN is within no bound: the text is written and measured.)
    if (bound <= maxChars) return true;
    return (JSON.stringify(value) ?? '').length <= maxChars;
  } catch {
    return false;
  }
}

/**
 * Whether JSON writes a value back as it was read, nesting no deeper than
 * `maxDepth` (see jsonDepth): every number it holds is finite, where a number
 * past the double range in a stored text (1e999) is parsed as Infinity,
 * which JSON writes as null. One walk, without recursion.
 */
export function jsonRewritable(value: unknown, maxDepth: number): boolean {
  // Two stacks, of the values to walk and of their depths, so that the walk makes no pair per value.
  const values: unknown[] = [value];
  const depths: number[] = [0];
  while (values.length > 0) {
    const v = values.pop();
    const depth = depths.pop()!;
    if (typeof v === 'number' && !Number.isFinite(v)) return false;
    if (typeof v !== 'object' || v === null) continue;
    if (depth + 1 > maxDepth) return false;
    const record = v as Record<string, unknown>;
    for (const key of Object.keys(record)) {
      values.push(record[key]);
      depths.push(depth + 1);
    }
  }
  return true;
}
