/**
 * The Gochara table of the favour score: the houses counted from the natal
 * Moon's sign that favour each transiting graha.
 */
import type { GrahaKey } from '../engine/tables';

export const GOCHARA_GOOD_HOUSES: Readonly<Record<GrahaKey, readonly number[]>> = Object.freeze({
  sun: Object.freeze([3, 6, 10, 11]),
  moon: Object.freeze([1, 3, 6, 7, 10, 11]),
  mars: Object.freeze([3, 6, 11]),
  mercury: Object.freeze([2, 4, 6, 8, 10, 11]),
  jupiter: Object.freeze([2, 5, 7, 9, 11]),
  venus: Object.freeze([1, 2, 3, 4, 5, 8, 9, 11, 12]),
  saturn: Object.freeze([3, 6, 11]),
  rahu: Object.freeze([3, 6, 11]),
  ketu: Object.freeze([3, 6, 11]),
});

/** The full swing of the Gochara term, shared between favourable and other houses. */
export const GOCHARA_WEIGHT = 36;

/** Points of the sign-dignity term of the favour. */
export const SIGN_DIGNITY_POINTS = Object.freeze({ exalted: 12, debilitated: -14, own: 8 });

/** Points taken off a combust graha's favour. */
export const COMBUST_POINTS = -10;

/** Points added to a retrograde graha's favour (never a node). */
export const RETROGRADE_POINTS = 4;

/** Favour band thresholds: best, good, mixed, bad. */
export const FAVOUR_THRESHOLDS = Object.freeze([75, 60, 40, 25] as const);
