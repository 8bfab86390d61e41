/**
 * The tables of the six-part graha strength (bala), for the seven visible
 * grahas. Values are in virupas, 60 to a rupa.
 */
import type { VisibleGrahaKey } from '../engine/tables';

/** Exaltation points in sidereal degrees (the engine's EXALTATION table holds the same seven). */
export const EXALTATION_POINT: Readonly<Record<VisibleGrahaKey, number>> = Object.freeze({
  sun: 10,
  moon: 33,
  mars: 298,
  mercury: 165,
  jupiter: 95,
  venus: 357,
  saturn: 200,
});

/** The house whose cusp gives each graha its full directional strength. */
export const DIG_HOUSE: Readonly<Record<VisibleGrahaKey, number>> = Object.freeze({
  sun: 10,
  moon: 4,
  mars: 10,
  mercury: 1,
  jupiter: 1,
  venus: 4,
  saturn: 7,
});

/** Mean daily motion, degrees a day. */
export const MEAN_DAILY_MOTION: Readonly<Record<VisibleGrahaKey, number>> = Object.freeze({
  sun: 0.9856,
  moon: 13.176,
  mars: 0.524,
  mercury: 1.383,
  jupiter: 0.083,
  venus: 1.602,
  saturn: 0.034,
});

/** Natural rank, weakest first; the value is the place (1–7) × 60/7. */
export const NAISARGIKA_ORDER: readonly VisibleGrahaKey[] = Object.freeze(['saturn', 'mars', 'mercury', 'jupiter', 'venus', 'moon', 'sun']);

/** The grahas that the paksha part counts as benefics (Mercury always). */
export const PAKSHA_BENEFICS: readonly VisibleGrahaKey[] = Object.freeze(['jupiter', 'venus', 'mercury', 'moon']);

export type BalaPartId = 'uchcha' | 'dig' | 'cheshta' | 'naisargika' | 'paksha' | 'kendradi';

/** The six parts in their fixed order. */
export const BALA_PARTS: readonly { readonly id: BalaPartId; readonly label: string; readonly of: string }[] = Object.freeze(
  [
    { id: 'uchcha', label: 'Uchcha', of: 'nearness to its own exaltation' },
    { id: 'dig', label: 'Dig', of: 'the quarter of the sky it is at home in' },
    { id: 'cheshta', label: 'Cheshta', of: 'its motion against its own average' },
    { id: 'naisargika', label: 'Naisargika', of: 'its permanent natural rank' },
    { id: 'paksha', label: 'Paksha', of: 'the Moon’s phase, which benefics and malefics read opposite ways' },
    { id: 'kendradi', label: 'Kendradi', of: 'whether it stands in an angle' },
  ].map((p) => Object.freeze(p as { id: BalaPartId; label: string; of: string })),
);

/** Six parts of at most 60 virupas. */
export const BALA_MAX_VIRUPAS = 360;

/** The parts of the classical six-fold strength that are not computed. */
export const BALA_OMITTED: readonly string[] = Object.freeze([
  'Saptavargaja bala — dignity across the seven divisional charts',
  'Ojha-Yugma, Drekkana — the odd/even and decanate parts of Sthana bala',
  'Nathonnatha, Tribhaga, Varsha–Masa–Dina–Hora, Ayana, Yuddha — the rest of Kala bala',
  'Drik bala — the net of benefic and malefic aspects received',
]);

export interface CheshtaState {
  state: string;
  label: string;
  /** Virupas. */
  bala: number;
}

/** Motion classes after the retrograde and stationary tests, by speed / mean below `below`. */
export const CHESHTA_CLASSES: readonly (CheshtaState & { below: number })[] = Object.freeze([
  { below: 0.5, state: 'mandatara', label: 'very slow', bala: 7.5 },
  { below: 0.9, state: 'manda', label: 'slow', bala: 15 },
  { below: 1.1, state: 'sama', label: 'even', bala: 30 },
  { below: 1.5, state: 'chara', label: 'swift', bala: 30 },
  { below: Infinity, state: 'atichara', label: 'very swift', bala: 45 },
]);
export const CHESHTA_RETROGRADE: CheshtaState = Object.freeze({ state: 'vakra', label: 'retrograde', bala: 60 });
export const CHESHTA_STATIONARY: CheshtaState = Object.freeze({ state: 'vikala', label: 'stationary', bala: 15 });
/** Below this share of its mean motion a graha counts as standing still. */
export const STATIONARY_SHARE = 0.05;

/** Kendradi part by house group: angles, succedent, cadent. */
export const KENDRADI_VIRUPAS = Object.freeze({ kendra: 60, panaphara: 30, apoklima: 15 });

/** Strength band thresholds in percent of 360: best, good, mixed, bad. */
export const BALA_THRESHOLDS = Object.freeze([66, 55, 45, 34] as const);
