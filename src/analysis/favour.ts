/**
 * The favour score: how well a graha sits for a person, 0–100, from its
 * Gochara house, functional role, sign dignity, combustion and retrogression.
 */
import { GRAHA_BY_KEY, type Graha, type GrahaKey } from '../engine/tables';
import { bandOf, houseFrom, isDebilitatedIn, isExaltedIn, isOwnSign, signOf, type ChartGraha } from './chart';
import type { Band } from './chartTables';
import {
  COMBUST_POINTS,
  FAVOUR_THRESHOLDS,
  GOCHARA_GOOD_HOUSES,
  GOCHARA_WEIGHT,
  RETROGRADE_POINTS,
  SIGN_DIGNITY_POINTS,
} from './favourTables';
import { functionalRole } from './functionalRole';
import { fixed, roundHalfUp } from './round';
import { grahaName, ordinal, rashiName } from './words';

export interface FavourFactor {
  label: string;
  /** Signed whole number added to the score. */
  delta: number;
  note: string;
}

export interface Favour {
  key: GrahaKey;
  /** 0–100. */
  pct: number;
  band: Band;
  /** In the order the terms were applied. */
  factors: FavourFactor[];
  /** The graha runs one of the given dasha periods; the number does not change. */
  amplified: boolean;
  meta: Graha;
}

export interface FavourOptions {
  /** Rashi index 0–11 of the lagna. */
  lagnaSign: number;
  /** Rashi index 0–11 of the natal Moon. */
  moonSign: number;
  /** Keys of the running dasha lords (default none). */
  dashaLords?: readonly GrahaKey[];
  /** "natal" leaves out the Gochara term (default "transit"). */
  kind?: 'transit' | 'natal';
}

/**
 * The Gochara term of a transiting graha in a house from the natal Moon.
 * @param key graha key
 * @param house 1–12 counted from the natal Moon's sign
 * @returns whole points: 36 × (1 − n/12) in a favourable house, else −36 × n/12, rounded
 */
export function gocharaScore(key: GrahaKey, house: number): number {
  const good = GOCHARA_GOOD_HOUSES[key];
  const share = good.length / 12;
  return roundHalfUp(good.includes(house) ? GOCHARA_WEIGHT * (1 - share) : -GOCHARA_WEIGHT * share);
}

/**
 * The sign-dignity term of a graha in a sign, first match: exalted, debilitated, own sign.
 * @param key graha key
 * @param sign rashi index 0–11
 * @returns the label and points, or null when the sign gives nothing (always for a node)
 */
export function signDignityScore(key: GrahaKey, sign: number): { label: string; delta: number } | null {
  if (isExaltedIn(key, sign)) return { label: 'exalted', delta: SIGN_DIGNITY_POINTS.exalted };
  if (isDebilitatedIn(key, sign)) return { label: 'debilitated', delta: SIGN_DIGNITY_POINTS.debilitated };
  if (isOwnSign(key, sign)) return { label: 'own sign', delta: SIGN_DIGNITY_POINTS.own };
  return null;
}

/**
 * The favour of one graha.
 * @param graha its record (sky position or natal graha)
 * @param options lagna and natal Moon signs, running dasha lords, chart kind
 * @returns the score with its factors
 */
export function favourOf(graha: ChartGraha, options: FavourOptions): Favour {
  const { lagnaSign, moonSign, dashaLords = [], kind = 'transit' } = options;
  const key = graha.key;
  const sign = signOf(graha);
  const factors: FavourFactor[] = [];
  if (kind !== 'natal') {
    const h = houseFrom(moonSign, sign);
    const good = GOCHARA_GOOD_HOUSES[key];
    const which = good.includes(h) ? 'a' : 'not a';
    factors.push({
      label: `${ordinal(h)} from natal Moon`,
      delta: gocharaScore(key, h),
      note: `${which} favourable Gochara house — ${grahaName(key)} has ${good.length} of 12`,
    });
  }
  const role = functionalRole(key, lagnaSign);
  if (role.score !== 0 || role.contested) {
    const houses = `rules house ${role.houses.join(' and ')}`;
    const note = role.contested ? `${houses} — the sources disagree, so neither is scored` : houses;
    factors.push({ label: role.label, delta: role.score, note });
  }
  const dignity = signDignityScore(key, sign);
  if (dignity) factors.push({ ...dignity, note: rashiName(sign) });
  if (graha.combustion) {
    factors.push({ label: 'combust', delta: COMBUST_POINTS, note: `${fixed(graha.combustion.separation, 1)}° from the Sun` });
  }
  if (graha.retrograde === true && key !== 'rahu' && key !== 'ketu') {
    factors.push({ label: 'retrograde', delta: RETROGRADE_POINTS, note: 'a retrograde graha is classically reckoned stronger' });
  }
  const sum = factors.reduce((s, f) => s + f.delta, 50);
  const pct = Math.min(100, Math.max(0, roundHalfUp(sum)));
  return {
    key,
    pct,
    band: bandOf(pct, FAVOUR_THRESHOLDS),
    factors,
    amplified: dashaLords.includes(key),
    meta: GRAHA_BY_KEY[key],
  };
}

/**
 * The favour of every graha of a chart.
 * @param chart a record whose `grahas` maps graha key to its record
 * @param options as favourOf
 * @returns graha key → Favour, in the order of chart.grahas
 */
export function favourTable(
  chart: { grahas: Partial<Record<GrahaKey, ChartGraha>> },
  options: FavourOptions,
): Partial<Record<GrahaKey, Favour>> {
  const out: Partial<Record<GrahaKey, Favour>> = {};
  for (const [key, graha] of Object.entries(chart.grahas) as [GrahaKey, ChartGraha | undefined][]) {
    if (graha) out[key] = favourOf(graha, options);
  }
  return out;
}
