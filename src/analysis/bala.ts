/**
 * The six-part strength (bala) of the seven visible grahas: uchcha, dig,
 * cheshta, naisargika, paksha and kendradi, each 0–60 virupas.
 */
import { norm360 } from '../engine/angles';
import { GRAHA_BY_KEY, type Graha, type GrahaKey, type VisibleGrahaKey } from '../engine/tables';
import { angularDistance, bandOf, houseFrom, signOf, type ChartGraha } from './chart';
import { KENDRA_HOUSES, PANAPHARA_HOUSES, SEVEN_GRAHAS, type Band } from './chartTables';
import {
  BALA_MAX_VIRUPAS,
  BALA_PARTS,
  BALA_THRESHOLDS,
  CHESHTA_CLASSES,
  CHESHTA_RETROGRADE,
  CHESHTA_STATIONARY,
  DIG_HOUSE,
  EXALTATION_POINT,
  KENDRADI_VIRUPAS,
  MEAN_DAILY_MOTION,
  NAISARGIKA_ORDER,
  PAKSHA_BENEFICS,
  STATIONARY_SHARE,
  type BalaPartId,
  type CheshtaState,
} from './balaTables';
import { roundHalfUp } from './round';
import { ordinal, rashiName } from './words';

export interface BalaPart {
  id: BalaPartId;
  /** Virupas 0–60, one decimal. */
  value: number;
  note: string;
}

export interface GrahaBala {
  key: VisibleGrahaKey;
  meta: Graha;
  /** 1–12 from the lagna sign. */
  house: number;
  /** The six parts in BALA_PARTS order. */
  parts: BalaPart[];
  /** Sum of the parts, one decimal. */
  virupas: number;
  /** virupas / 60, two decimals. */
  rupas: number;
  /** The sum as a whole percentage of 360. */
  pct: number;
  band: Band;
  /** The ascendant degree was known. */
  exact: boolean;
  /** The first part with the largest value. */
  high: BalaPart;
  /** The first part with the smallest value. */
  low: BalaPart;
}

export interface BalaOptions {
  /** Rashi index 0–11 of the lagna. */
  lagnaSign: number;
  /** Sidereal ascendant in degrees when the birth time is known, else null (default). */
  ascendantDeg?: number | null;
}

function visibleKey(key: GrahaKey): VisibleGrahaKey {
  if (!(key in MEAN_DAILY_MOTION)) throw new RangeError(`${key} has no bala`);
  return key as VisibleGrahaKey;
}

/**
 * Uchcha: nearness to the exaltation point.
 * @returns virupas 0–60 (unrounded) and the note naming the point
 */
export function uchchaBala(key: VisibleGrahaKey, lon: number): { value: number; note: string } {
  const point = EXALTATION_POINT[key];
  const sign = Math.floor(point / 30);
  return {
    value: angularDistance(lon, norm360(point + 180)) / 3,
    note: `${rashiName(sign)} ${roundHalfUp(point - sign * 30)}° is its exaltation`,
  };
}

/**
 * Dig: 60 on the cusp of the graha's own quarter, 0 opposite it.
 * @param reference the ascendant in degrees, or the start of the lagna sign when not exact
 */
export function digBala(key: VisibleGrahaKey, lon: number, reference: number, exact: boolean): { value: number; note: string } {
  const cusp = norm360(reference + (DIG_HOUSE[key] - 1) * 30);
  const suffix = exact ? '' : ' — from the sign’s start, no birth time recorded';
  return { value: angularDistance(lon, cusp + 180) / 3, note: `strongest in the ${ordinal(DIG_HOUSE[key])}${suffix}` };
}

/**
 * The motion class of a graha from its speed.
 * @param speed degrees a day, negative when retrograde; missing counts as the mean motion
 */
export function cheshtaOf(key: VisibleGrahaKey, speed?: number): CheshtaState {
  const m = MEAN_DAILY_MOTION[key];
  const v = typeof speed === 'number' && Number.isFinite(speed) ? speed : m;
  if (v < 0) return CHESHTA_RETROGRADE;
  if (Math.abs(v) < STATIONARY_SHARE * m) return CHESHTA_STATIONARY;
  const { state, label, bala } = CHESHTA_CLASSES.find((c) => v / m < c.below) ?? CHESHTA_CLASSES[CHESHTA_CLASSES.length - 1];
  return { state, label, bala };
}

/** Naisargika: the fixed natural rank, (place 1–7) × 60/7 virupas. */
export function naisargikaBala(key: VisibleGrahaKey): number {
  return ((NAISARGIKA_ORDER.indexOf(key) + 1) * 60) / 7;
}

/**
 * Paksha: benefics fill with the Moon, malefics as it empties; the Moon's own value doubles, capped at 60.
 * @param elongation Moon–Sun elongation folded into 0–180 degrees
 */
export function pakshaBala(key: VisibleGrahaKey, elongation: number): { value: number; note: string } {
  const e = (elongation / 180) * 60;
  const benefic = PAKSHA_BENEFICS.includes(key);
  let value = benefic ? e : 60 - e;
  if (key === 'moon') value = Math.min(60, value * 2);
  return { value, note: benefic ? 'a benefic, so it fills with the Moon' : 'a malefic, so it fills as the Moon empties' };
}

/** Kendradi: 60 in an angle, 30 in a succedent house, else 15. */
export function kendradiBala(house: number): number {
  if (KENDRA_HOUSES.includes(house)) return KENDRADI_VIRUPAS.kendra;
  return PANAPHARA_HOUSES.includes(house) ? KENDRADI_VIRUPAS.panaphara : KENDRADI_VIRUPAS.apoklima;
}

/**
 * The six-part strength of one of the seven grahas.
 * @param graha its record; key one of sun … saturn
 * @param options lagna sign, ascendant degree or null, and the Moon–Sun elongation folded into 0–180°
 * @returns the parts, their sum and band
 * @throws RangeError for rahu or ketu
 */
export function grahaBala(graha: ChartGraha, options: BalaOptions & { elongation: number }): GrahaBala {
  const key = visibleKey(graha.key);
  const { lagnaSign, ascendantDeg = null, elongation } = options;
  const house = houseFrom(lagnaSign, signOf(graha));
  const exact = typeof ascendantDeg === 'number' && Number.isFinite(ascendantDeg);
  const reference = exact ? ascendantDeg : lagnaSign * 30;
  const cheshta = cheshtaOf(key, graha.speed);
  const raw: Record<BalaPartId, { value: number; note: string }> = {
    uchcha: uchchaBala(key, graha.lon),
    dig: digBala(key, graha.lon, reference, exact),
    cheshta: { value: cheshta.bala, note: cheshta.label },
    naisargika: { value: naisargikaBala(key), note: 'fixed for every chart' },
    paksha: pakshaBala(key, elongation),
    kendradi: { value: kendradiBala(house), note: `house ${house}` },
  };
  const parts = BALA_PARTS.map(({ id }) => ({ id, value: roundHalfUp(raw[id].value, 1), note: raw[id].note }));
  const sum = parts.reduce((s, p) => s + p.value, 0);
  const pct = roundHalfUp((sum / BALA_MAX_VIRUPAS) * 100);
  const high = parts.reduce((best, p) => (p.value > best.value ? p : best));
  const low = parts.reduce((worst, p) => (p.value < worst.value ? p : worst));
  return {
    key,
    meta: GRAHA_BY_KEY[key],
    house,
    parts,
    virupas: roundHalfUp(sum, 1),
    rupas: roundHalfUp(sum / 60, 2),
    pct,
    band: bandOf(pct, BALA_THRESHOLDS),
    exact,
    high,
    low,
  };
}

/**
 * The strength of the seven grahas of a chart.
 * @param chart a record whose `grahas` holds at least sun … saturn
 * @param options lagna sign and ascendant degree (null without a birth time)
 * @returns seven GrahaBala in SEVEN_GRAHAS order
 * @throws TypeError when one of the seven is missing from the chart
 */
export function balaTable(chart: { grahas: Partial<Record<GrahaKey, ChartGraha>> }, options: BalaOptions): GrahaBala[] {
  const sun = chart.grahas.sun;
  const moon = chart.grahas.moon;
  if (!sun || !moon) throw new TypeError('the chart has no Sun or no Moon');
  const elongation = angularDistance(moon.lon, sun.lon);
  return SEVEN_GRAHAS.map((key) => {
    const graha = chart.grahas[key];
    if (!graha) throw new TypeError(`the chart has no ${key}`);
    return grahaBala(graha, { ...options, elongation });
  });
}
