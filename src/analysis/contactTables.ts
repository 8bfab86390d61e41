/**
 * The aspects of the transit contacts, the orbs of the contact points, the
 * weights of the transiting grahas and the natural benefic and malefic lists.
 */
import type { GrahaKey } from '../engine/tables';

export type AspectId = 'conjunction' | 'sextile' | 'square' | 'trine' | 'opposition';

export interface Aspect {
  readonly id: AspectId;
  /** Degrees. */
  readonly angle: number;
  readonly glyph: string;
  readonly name: string;
  readonly verb: string;
  readonly weight: number;
  /** −1 to 1: how welcome the aspect is. */
  readonly tone: number;
  readonly rel: string;
}

export const ASPECTS: readonly Aspect[] = Object.freeze(
  [
    { id: 'conjunction', angle: 0, glyph: '☌', name: 'Conjunction', verb: 'sits on', weight: 1, tone: 0, rel: 'the same point' },
    {
      id: 'sextile',
      angle: 60,
      glyph: '⚹',
      name: 'Sextile',
      verb: 'is sextile to',
      weight: 0.55,
      tone: 0.7,
      rel: 'the 3rd/11th relation, friendly in Tajika',
    },
    {
      id: 'square',
      angle: 90,
      glyph: '□',
      name: 'Square',
      verb: 'squares',
      weight: 0.8,
      tone: -0.8,
      rel: 'the 4th/10th relation, inimical in Tajika',
    },
    {
      id: 'trine',
      angle: 120,
      glyph: '△',
      name: 'Trine',
      verb: 'trines',
      weight: 0.75,
      tone: 1,
      rel: 'the 5th/9th relation, friendly in Tajika',
    },
    {
      id: 'opposition',
      angle: 180,
      glyph: '☍',
      name: 'Opposition',
      verb: 'opposes',
      weight: 0.9,
      tone: -1,
      rel: 'the 7th relation, inimical in Tajika',
    },
  ].map((a) => Object.freeze(a as Aspect)),
);

export const ASPECT_BY_ID: Readonly<Record<AspectId, Aspect>> = Object.freeze(
  Object.fromEntries(ASPECTS.map((a) => [a.id, a])) as Record<AspectId, Aspect>,
);

/** The five aspect ids in order; also the default contact kinds of the settings. */
export const ASPECT_IDS: readonly AspectId[] = Object.freeze(ASPECTS.map((a) => a.id));

/** A contact point: a natal graha or the lagna degree. */
export type ContactPoint = GrahaKey | 'lagna';

/** Orb of each contact point, degrees; a pair allows the mean of its two. */
export const CONTACT_ORBS: Readonly<Record<ContactPoint, number>> = Object.freeze({
  sun: 15,
  moon: 12,
  mars: 8,
  mercury: 7,
  jupiter: 9,
  venus: 7,
  saturn: 9,
  rahu: 0,
  ketu: 0,
  lagna: 0,
});

/** No pair allows less than this, degrees. */
export const MIN_CONTACT_ORB = 3;

/** Weight of the transiting graha; any other key weighs TRANSIT_WEIGHT_DEFAULT. */
export const TRANSIT_WEIGHT: Readonly<Record<GrahaKey, number>> = Object.freeze({
  saturn: 1,
  rahu: 0.95,
  ketu: 0.95,
  jupiter: 0.9,
  mars: 0.7,
  sun: 0.6,
  venus: 0.55,
  mercury: 0.5,
  moon: 0.3,
});
export const TRANSIT_WEIGHT_DEFAULT = 0.5;

/** D at which the impact reads 100 × √(1/1.3) ≈ 88: an exact applying Saturn conjunction on the natal Moon. */
export const IMPACT_SCALE = 1.3;
/** Phase factor of a separating contact. */
export const SEPARATING_PHASE = 0.85;
/** Strength factor when the transit graha runs the maha or antar period. */
export const DASHA_FACTOR = 1.15;
/** The natal weight never exceeds this. */
export const NATAL_WEIGHT_CAP = 1.6;

/** The day summary: 50 + SUMMARY_GAIN × (weighted top three − SUMMARY_PIVOT). */
export const SUMMARY_GAIN = 2.5;
export const SUMMARY_PIVOT = 63;

/** Lean thresholds of one contact's tone and of the day's tone: best, good, mixed, bad. */
export const CONTACT_LEAN_THRESHOLDS = Object.freeze([0.6, 0.25, -0.25, -0.6] as const);
export const SUMMARY_LEAN_THRESHOLDS = Object.freeze([0.5, 0.2, -0.2, -0.5] as const);

const BENEFICS: readonly GrahaKey[] = ['jupiter', 'venus', 'moon', 'mercury'];
const MALEFICS: readonly GrahaKey[] = ['sun', 'mars', 'saturn', 'rahu', 'ketu'];

/** A natural benefic: jupiter, venus, moon or mercury, whatever the chart. */
export function isBenefic(key: string): boolean {
  return BENEFICS.includes(key as GrahaKey);
}

/** A natural malefic: sun, mars, saturn, rahu or ketu, whatever the chart. */
export function isMalefic(key: string): boolean {
  return MALEFICS.includes(key as GrahaKey);
}
