/**
 * The six areas of life with their houses and karakas, the weights of the
 * ways a graha touches an area, the stored norms of the raw scores, and the
 * divisional charts of each area.
 */
import type { GrahaKey } from '../engine/tables';

export type LifeAreaId = 'work' | 'wealth' | 'home' | 'health' | 'bonds' | 'learning';

export interface LifeArea {
  readonly id: LifeAreaId;
  readonly label: string;
  /** Visited in this order. */
  readonly houses: readonly number[];
  readonly karaka: GrahaKey;
  readonly of: string;
}

export const LIFE_AREAS: readonly LifeArea[] = Object.freeze(
  [
    { id: 'work', label: 'Work', houses: [10, 6], karaka: 'saturn', of: 'career, standing, and the daily grind of service' },
    { id: 'wealth', label: 'Wealth', houses: [2, 11], karaka: 'jupiter', of: 'what you hold and what comes in' },
    { id: 'home', label: 'Home', houses: [4], karaka: 'moon', of: 'house, mother, and ordinary comfort' },
    { id: 'health', label: 'Health', houses: [1, 6], karaka: 'sun', of: 'the body itself and what wears at it' },
    { id: 'bonds', label: 'Bonds', houses: [7, 5], karaka: 'venus', of: 'partner, romance, and the people you choose' },
    { id: 'learning', label: 'Learning', houses: [9, 5], karaka: 'mercury', of: 'study, counsel, and the longer view' },
  ].map((a) => Object.freeze({ ...a, houses: Object.freeze(a.houses) }) as LifeArea),
);

export type AreaRole = 'in' | 'lord' | 'karaka' | 'aspects';

/** How much each way of touching an area counts. */
export const ROLE_WEIGHTS: Readonly<Record<AreaRole, number>> = Object.freeze({ in: 3, lord: 2, karaka: 2, aspects: 1 });

export interface AreaNorm {
  readonly mean: number;
  readonly deviation: number;
}

/** Mean and standard deviation of each area's raw score, by chart kind. */
export const AREA_NORMS: Readonly<Record<LifeAreaId, { readonly transit: AreaNorm; readonly natal: AreaNorm }>> = Object.freeze({
  work: { transit: { mean: 51.6, deviation: 13.6 }, natal: { mean: 50.3, deviation: 8.7 } },
  wealth: { transit: { mean: 53.9, deviation: 12.6 }, natal: { mean: 49.5, deviation: 7.5 } },
  home: { transit: { mean: 55.3, deviation: 14.4 }, natal: { mean: 54.5, deviation: 9.2 } },
  health: { transit: { mean: 47.3, deviation: 13.6 }, natal: { mean: 46, deviation: 6.8 } },
  bonds: { transit: { mean: 51.5, deviation: 13.3 }, natal: { mean: 53.4, deviation: 7.4 } },
  learning: { transit: { mean: 51.3, deviation: 13.4 }, natal: { mean: 54.7, deviation: 8.3 } },
});

/** The spread a normalised score is scaled to, and the deviation of an area without norms. */
export const NORM_SPREAD = 13.6;

/** Score thresholds of the area bands: best, good, mixed, bad (below: worst). */
export const AREA_BAND_THRESHOLDS = Object.freeze([63, 55, 47, 37] as const);

/** The divisional charts of each area's life reading, with the house read in each. */
export const AREA_VARGAS: Readonly<Record<LifeAreaId, readonly { readonly varga: string; readonly house: number }[]>> = Object.freeze({
  work: [{ varga: 'D10', house: 10 }],
  wealth: [
    { varga: 'D2', house: 2 },
    { varga: 'D2', house: 11 },
  ],
  home: [{ varga: 'D4', house: 4 }],
  health: [
    { varga: 'D30', house: 1 },
    { varga: 'D30', house: 6 },
  ],
  bonds: [
    { varga: 'D9', house: 7 },
    { varga: 'D7', house: 5 },
  ],
  learning: [
    { varga: 'D24', house: 9 },
    { varga: 'D24', house: 5 },
  ],
});
