/**
 * Whole-sign drishti: the signs a graha aspects from its own sign, and one
 * graha's aspect relations with the others of a chart.
 */
import { GRAHA_KEYS, type GrahaKey } from '../engine/tables';
import { houseFrom } from './chart';
import { GRAHA_DRISHTI } from './yogaChart';

/** The houses from its own sign (the 1st) that each graha aspects; the figures the yoga rules use. */
export const SIGN_DRISHTI: Readonly<Record<GrahaKey, readonly number[]>> = Object.freeze(
  Object.fromEntries(GRAHA_KEYS.map((k) => [k, GRAHA_DRISHTI[k] ?? Object.freeze([7])])) as Record<GrahaKey, readonly number[]>,
);
const SEVENTH_ONLY: readonly number[] = Object.freeze([7]);

/** One graha's sign aspects in a chart. */
export interface Drishti {
  graha: string;
  /** Its rashi index 0–11. */
  sign: number;
  /** The rashi indexes it aspects, in the order of its houses. */
  castsOn: number[];
  /** Other grahas in its sign. */
  conjunct: string[];
  /** Other grahas standing in a sign it aspects. */
  aspected: string[];
  /** Other grahas whose aspects fall on its sign. */
  aspecting: string[];
  /** Those both aspected and aspecting, in the order of aspected. */
  mutual: string[];
  /** Other grahas in the 5th or 9th sign from it. */
  trine: string[];
  /** Its SIGN_DRISHTI row. */
  houses: readonly number[];
}

function drishtiHouses(key: string): readonly number[] {
  return SIGN_DRISHTI[key as GrahaKey] ?? SEVENTH_ONLY;
}

/**
 * The signs a graha aspects from a sign.
 * @param key graha key (any other key aspects the 7th only)
 * @param sign rashi index 0–11 it stands in
 * @returns rashi indexes 0–11, in the order of its drishti houses
 */
export function drishtiSigns(key: string, sign: number): number[] {
  return drishtiHouses(key).map((h) => (sign + h - 1) % 12);
}

/**
 * One graha's sign drishti among the grahas of a chart.
 * @param key graha key
 * @param signs graha key → rashi index 0–11, for any set of grahas; visited in its own order
 * @returns the relations, or null when key has no sign in signs
 */
export function drishtiOf(key: string, signs: Readonly<Record<string, number>>): Drishti | null {
  const sign = signs[key];
  if (typeof sign !== 'number') return null;
  const castsOn = drishtiSigns(key, sign);
  const d: Drishti = {
    graha: key,
    sign,
    castsOn,
    conjunct: [],
    aspected: [],
    aspecting: [],
    mutual: [],
    trine: [],
    houses: drishtiHouses(key),
  };
  for (const [other, s] of Object.entries(signs)) {
    if (other === key || typeof s !== 'number') continue;
    if (s === sign) d.conjunct.push(other);
    else if (castsOn.includes(s)) d.aspected.push(other);
    if (drishtiSigns(other, s).includes(sign)) d.aspecting.push(other);
    const h = houseFrom(sign, s);
    if (h === 5 || h === 9) d.trine.push(other);
  }
  d.mutual = d.aspected.filter((k) => d.aspecting.includes(k));
  return d;
}
