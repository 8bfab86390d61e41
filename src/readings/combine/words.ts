/** The small text pieces of the combination readings. */
import { englishList } from '../../analysis';
import { GRAHA_BY_KEY, type GrahaKey } from '../../engine';

/**
 * A word with its indefinite article: "an" before a vowel letter (a, e, i,
 * o, u in either case), else "a".
 * @returns "an enemy", "a friend"
 */
export function withArticle(word: string): string {
  return `${/^[aeiou]/i.test(word) ? 'an' : 'a'} ${word}`;
}

/**
 * Items as an English list: empty for none, the item for one, else all but
 * the last joined by ", " with " and " before the last.
 */
export const joinAnd: (items: readonly string[]) => string = englishList;

/**
 * A graha's Sanskrit name with its English name in brackets.
 * @returns "Surya (Sun)", "Rahu (N. Node)"
 */
export function grahaLabel(key: GrahaKey): string {
  const g = GRAHA_BY_KEY[key];
  return `${g.sa} (${g.en})`;
}

/** Every pair i < j of a list, earlier first, the outer loop first. */
export function allPairs<T>(items: readonly T[]): [T, T][] {
  const out: [T, T][] = [];
  for (let i = 0; i < items.length; i++) for (let j = i + 1; j < items.length; j++) out.push([items[i], items[j]]);
  return out;
}

/** Whether a stored text names a graha (own keys only: "constructor" is no graha). */
export function isGrahaKey(key: unknown): key is GrahaKey {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(GRAHA_BY_KEY, key);
}

/** The value of an own property of a table, or undefined (never an inherited one). */
export function ownValue<T>(table: Readonly<Record<string, T>>, key: unknown): T | undefined {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}
