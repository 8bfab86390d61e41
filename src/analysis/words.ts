/**
 * The small text pieces that generated sentences share: English ordinals and
 * lists (the shared ones of lib/), and the Sanskrit names of grahas and rashis.
 */
import { GRAHA_BY_KEY, RASHIS, type GrahaKey } from '../engine/tables';

export { joinAnd, ordinal } from '../lib/text';

/**
 * The Sanskrit name of a graha.
 * @param key graha key
 * @returns "Surya", "Chandra" … "Ketu"
 */
export function grahaName(key: GrahaKey): string {
  return GRAHA_BY_KEY[key].sa;
}

/**
 * A graha's Sanskrit name with its English name in brackets.
 * @returns "Surya (Sun)", "Rahu (N. Node)"
 */
export function grahaLabel(key: GrahaKey): string {
  const g = GRAHA_BY_KEY[key];
  return `${g.sa} (${g.en})`;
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
