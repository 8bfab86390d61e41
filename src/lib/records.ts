/** Telling stored and received values apart before they are read. */

/** Whether a stored or received value is a plain record (an object that is not a list). */
export const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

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

/**
 * Whether a value nests no deeper than `maxDepth` and its JSON text is no
 * longer than `maxChars`; a value JSON cannot write is not within them.
 */
export function jsonWithin(value: unknown, maxDepth: number, maxChars: number): boolean {
  if (jsonDepth(value, maxDepth) > maxDepth) return false;
  try {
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
  const stack: [unknown, number][] = [[value, 0]];
  while (stack.length > 0) {
    const [v, depth] = stack.pop()!;
    if (typeof v === 'number' && !Number.isFinite(v)) return false;
    if (typeof v !== 'object' || v === null) continue;
    if (depth + 1 > maxDepth) return false;
    for (const child of Object.values(v)) stack.push([child, depth + 1]);
  }
  return true;
}
