/**
 * The small text pieces that generated sentences share: English ordinals,
 * English lists, and the Sanskrit names of grahas and rashis.
 */
import { GRAHA_BY_KEY, RASHIS, type GrahaKey } from '../engine/tables';

/**
 * A whole number with its English ordinal suffix.
 * @param n integer, 0 or more (1 → "1st", 12 → "12th", 21 → "21st")
 * @returns text
 */
export function ordinal(n: number): string {
  const teen = n % 100 >= 11 && n % 100 <= 13;
  const suffix = teen ? 'th' : (['th', 'st', 'nd', 'rd'][n % 10] ?? 'th');
  return `${n}${suffix}`;
}

/**
 * Items as an English list: one alone, two joined by " and ", more joined by
 * ", " with " and " before the last.
 * @param items texts, in order
 * @returns text, empty for no items
 */
export function englishList(items: readonly string[]): string {
  if (items.length <= 2) return items.join(' and ');
  return `${items.slice(0, -1).join(', ')} and ${items[items.length - 1]}`;
}

/**
 * The Sanskrit name of a graha.
 * @param key graha key
 * @returns "Surya", "Chandra" … "Ketu"
 */
export function grahaName(key: GrahaKey): string {
  return GRAHA_BY_KEY[key].sa;
}

/**
 * The Sanskrit name of a rashi.
 * @param sign rashi index 0–11 (0 = Mesha)
 * @returns "Mesha" … "Meena"
 * @throws RangeError when sign is not a rashi index
 */
export function rashiName(sign: number): string {
  const row = RASHIS[sign];
  if (!row) throw new RangeError(`no rashi ${sign}`);
  return row.sa;
}

/**
 * A text made safe to stand literally inside a regular expression.
 * @param text any text
 * @returns the text with every pattern character escaped
 */
export function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}
