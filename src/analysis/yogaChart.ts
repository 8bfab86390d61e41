/**
 * The chart that the yoga rules read, and the predicates they share: house
 * and sign of a graha, the chart's benefics and malefics, whole-sign drishti,
 * sign exchange and the relation of a pair.
 */
import { norm360 } from '../engine/angles';
import { GRAHA_KEYS, type GrahaKey } from '../engine/tables';
import { houseFrom, isOwnSign, type ChartGraha } from './chart';

/** A graha record of a yoga chart: rashi and house filled in. */
export type YogaGraha = ChartGraha & { rashi: { index: number }; house: number };

export interface YogaChart {
  /** Rashi index 0–11 of house 1. */
  lagnaSign: number;
  grahas: Partial<Record<GrahaKey, YogaGraha>>;
  kind: 'transit' | 'natal';
}

/**
 * The yoga chart of a grahas map: every record copied, its rashi taken from
 * its longitude when missing, its house counted from the lagna sign.
 * @param grahas graha key → record with at least key and lon
 * @param lagnaSign rashi index 0–11
 * @param kind "transit" (default) or "natal"
 */
export function yogaChart(
  grahas: Partial<Record<GrahaKey, ChartGraha>>,
  lagnaSign: number,
  kind: 'transit' | 'natal' = 'transit',
): YogaChart {
  const out: Partial<Record<GrahaKey, YogaGraha>> = {};
  for (const [key, g] of Object.entries(grahas) as [GrahaKey, ChartGraha | undefined][]) {
    if (!g) continue;
    const rashi = g.rashi ?? { index: Math.floor(norm360(g.lon) / 30) };
    out[key] = { ...g, rashi, house: houseFrom(lagnaSign, rashi.index) };
  }
  return { lagnaSign, grahas: out, kind };
}

/** The record of a graha; a rule that reads a missing graha fails, which counts as no match. */
export function need(c: YogaChart, key: GrahaKey): YogaGraha {
  const g = c.grahas[key];
  if (!g) throw new TypeError(`the chart has no ${key}`);
  return g;
}

/** The rashi index of a graha. */
export function sign(c: YogaChart, key: GrahaKey): number {
  return need(c, key).rashi.index;
}

/** The house of a graha from the lagna, 1–12. */
export function house(c: YogaChart, key: GrahaKey): number {
  return need(c, key).house;
}

/** The Moon is waxing: it is strictly between 0° and 180° ahead of the Sun. */
export function moonWaxing(c: YogaChart): boolean {
  const e = norm360(need(c, 'moon').lon - need(c, 'sun').lon);
  return e > 0 && e < 180;
}

const MERCURY_SPOILERS: readonly GrahaKey[] = ['sun', 'mars', 'saturn', 'rahu', 'ketu'];

/**
 * The benefics of a chart: jupiter, venus; the moon when waxing; mercury
 * unless its sign holds the Sun, Mars, Saturn or a node.
 */
export function beneficsOf(c: YogaChart): GrahaKey[] {
  const out: GrahaKey[] = ['jupiter', 'venus'];
  if (moonWaxing(c)) out.push('moon');
  const m = sign(c, 'mercury');
  if (!MERCURY_SPOILERS.some((k) => c.grahas[k]?.rashi.index === m)) out.push('mercury');
  return out;
}

/** The nine grahas in GRAHAS order less the chart's benefics. */
export function maleficsOf(c: YogaChart): GrahaKey[] {
  const benefics = beneficsOf(c);
  return GRAHA_KEYS.filter((k) => !benefics.includes(k));
}

/** The signs a graha aspects, as houses counted from its own sign; every graha not listed aspects the 7th only. */
export const GRAHA_DRISHTI: Readonly<Partial<Record<GrahaKey, readonly number[]>>> = Object.freeze({
  mars: Object.freeze([4, 7, 8]),
  jupiter: Object.freeze([5, 7, 9]),
  rahu: Object.freeze([5, 7, 9]),
  ketu: Object.freeze([5, 7, 9]),
  saturn: Object.freeze([3, 7, 10]),
});
const SEVENTH_ONLY: readonly number[] = Object.freeze([7]);

/** Whether g casts drishti on the sign of h (never on its own sign). */
export function aspectsSign(c: YogaChart, g: GrahaKey, h: GrahaKey): boolean {
  return (GRAHA_DRISHTI[g] ?? SEVENTH_ONLY).includes(houseFrom(sign(c, g), sign(c, h)));
}

/** Whether each of g and h stands in a sign that the other owns (never for a node). */
export function signExchange(c: YogaChart, g: GrahaKey, h: GrahaKey): boolean {
  return isOwnSign(g, sign(c, h)) && isOwnSign(h, sign(c, g));
}

export type PairRelation = 'conjunct' | 'exchange' | 'mutual aspect';

/**
 * How two grahas are joined, first match: same sign, sign exchange, mutual aspect.
 * @returns the relation, or null for one graha or unrelated grahas
 */
export function pairRelation(c: YogaChart, g: GrahaKey, h: GrahaKey): PairRelation | null {
  if (g === h) return null;
  if (sign(c, g) === sign(c, h)) return 'conjunct';
  if (signExchange(c, g, h)) return 'exchange';
  if (aspectsSign(c, g, h) && aspectsSign(c, h, g)) return 'mutual aspect';
  return null;
}
