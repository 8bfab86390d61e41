/** The small text pieces of the combination readings. */

/**
 * A word with its indefinite article: "an" before a vowel letter (a, e, i,
 * o, u in either case), else "a".
 * @returns "an enemy", "a friend"
 */
export function withArticle(word: string): string {
  return `${/^[aeiou]/i.test(word) ? 'an' : 'a'} ${word}`;
}

export { joinAnd } from '../../lib/text';
export { isGrahaKey } from '../../engine';

/** Every pair i < j of a list, earlier first, the outer loop first. */
export function allPairs<T>(items: readonly T[]): [T, T][] {
  const out: [T, T][] = [];
  for (let i = 0; i < items.length; i++) for (let j = i + 1; j < items.length; j++) out.push([items[i], items[j]]);
  return out;
}

/** The value of an own property of a table, or undefined (never an inherited one). */
export function ownValue<T>(table: Readonly<Record<string, T>>, key: unknown): T | undefined {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}
