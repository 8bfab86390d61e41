/**
 * Chart utilities: house counting, house lords, bands, the functional role
 * of a graha for a lagna, and the sign-dignity tests.
 */
import { norm360 } from '../engine/angles';
import { RASHIS, type GrahaKey, type VisibleGrahaKey } from '../engine/tables';
import { BANDS, DEBILITATION_SIGN, EXALTATION_SIGN, OWN_SIGNS, type Band } from './chartTables';

/** The graha record that the analysis reads; sky positions and natal grahas both qualify. */
export interface ChartGraha {
  key: GrahaKey;
  /** Sidereal degrees. */
  lon: number;
  /** Degrees a day, negative when retrograde; may be missing. */
  speed?: number;
  retrograde?: boolean;
  rashi?: { index: number };
  /** Only in a sky snapshot: null, or the distance from the Sun in degrees. */
  combustion?: { separation: number } | null;
}

/**
 * The house of a sign counted from another sign, which is house 1.
 * @param fromSign rashi index 0–11
 * @param sign rashi index 0–11
 * @returns 1–12
 */
export function houseFrom(fromSign: number, sign: number): number {
  return ((((sign - fromSign) % 12) + 12) % 12) + 1;
}

/**
 * The sign of a house for a lagna.
 * @param house 1–12
 * @param lagnaSign rashi index 0–11 of house 1
 * @returns rashi index 0–11
 */
export function signOfHouse(house: number, lagnaSign: number): number {
  return (((lagnaSign + house - 1) % 12) + 12) % 12;
}

/**
 * The lord of a house for a lagna: the lord of the house's sign.
 * @param house 1–12
 * @param lagnaSign rashi index 0–11
 * @returns graha key (one of the seven)
 */
export function lordOfHouse(house: number, lagnaSign: number): GrahaKey {
  return RASHIS[signOfHouse(house, lagnaSign)].lord;
}

/**
 * The band word of a value against four falling thresholds (inclusive).
 * @param value the figure; anything that is not a number is "worst"
 * @param thresholds [t1, t2, t3, t4], falling
 * @returns "best" at t1 and above, "good" at t2, "mixed" at t3, "bad" at t4, else "worst"
 */
export function bandOf(value: number, thresholds: readonly [number, number, number, number]): Band {
  if (typeof value !== 'number' || Number.isNaN(value)) return 'worst';
  const k = thresholds.findIndex((t) => value >= t);
  return BANDS[k < 0 ? 4 : k];
}

/**
 * The shorter arc between two longitudes.
 * @param a degrees
 * @param b degrees
 * @returns degrees, 0–180
 */
export function angularDistance(a: number, b: number): number {
  const d = norm360(a - b);
  return d > 180 ? 360 - d : d;
}

/** The rashi index of a graha record: its `rashi.index`, else from its longitude. */
export function signOf(g: ChartGraha): number {
  return g.rashi ? g.rashi.index : Math.floor(norm360(g.lon) / 30);
}

function isVisible(key: GrahaKey): key is VisibleGrahaKey {
  return key in OWN_SIGNS;
}

/** Whether sign is the graha's exaltation sign (never for a node). */
export function isExaltedIn(key: GrahaKey, sign: number): boolean {
  return isVisible(key) && EXALTATION_SIGN[key] === sign;
}

/** Whether sign is the graha's debilitation sign (never for a node). */
export function isDebilitatedIn(key: GrahaKey, sign: number): boolean {
  return isVisible(key) && DEBILITATION_SIGN[key] === sign;
}

/** Whether sign is one of the graha's own signs (never for a node). */
export function isOwnSign(key: GrahaKey, sign: number): boolean {
  return isVisible(key) && OWN_SIGNS[key].includes(sign);
}
