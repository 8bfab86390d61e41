/**
 * The house groups, graha sets, sign-dignity tables and band words that every
 * chart analysis shares. Rashi indexes: 0 = Mesha.
 */
import type { GrahaKey, VisibleGrahaKey } from '../engine/tables';

export const KENDRA_HOUSES: readonly number[] = Object.freeze([1, 4, 7, 10]);
export const TRIKONA_HOUSES: readonly number[] = Object.freeze([1, 5, 9]);
export const DUSTHANA_HOUSES: readonly number[] = Object.freeze([6, 8, 12]);
export const PANAPHARA_HOUSES: readonly number[] = Object.freeze([2, 5, 8, 11]);
export const APOKLIMA_HOUSES: readonly number[] = Object.freeze([3, 6, 9, 12]);

/** The seven visible grahas, in this order. */
export const SEVEN_GRAHAS: readonly VisibleGrahaKey[] = Object.freeze(['sun', 'moon', 'mars', 'mercury', 'jupiter', 'venus', 'saturn']);

/** The two lunar nodes. */
export const NODES: readonly GrahaKey[] = Object.freeze(['rahu', 'ketu']);

/** The signs each graha owns; the nodes own none. */
export const OWN_SIGNS: Readonly<Record<VisibleGrahaKey, readonly number[]>> = Object.freeze({
  sun: Object.freeze([4]),
  moon: Object.freeze([3]),
  mars: Object.freeze([0, 7]),
  mercury: Object.freeze([2, 5]),
  jupiter: Object.freeze([8, 11]),
  venus: Object.freeze([1, 6]),
  saturn: Object.freeze([9, 10]),
});

/** The sign of each graha's exaltation. */
export const EXALTATION_SIGN: Readonly<Record<VisibleGrahaKey, number>> = Object.freeze({
  sun: 0,
  moon: 1,
  mars: 9,
  mercury: 5,
  jupiter: 3,
  venus: 11,
  saturn: 6,
});

/** The sign of each graha's debilitation, opposite its exaltation. */
export const DEBILITATION_SIGN: Readonly<Record<VisibleGrahaKey, number>> = Object.freeze({
  sun: 6,
  moon: 7,
  mars: 3,
  mercury: 11,
  jupiter: 9,
  venus: 5,
  saturn: 0,
});

/** The five band words, best first. */
export const BANDS = Object.freeze(['best', 'good', 'mixed', 'bad', 'worst'] as const);

export type Band = (typeof BANDS)[number];
