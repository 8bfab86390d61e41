/**
 * What a reading takes from a stored profile, read defensively: stored
 * records may be older, partial or damaged, and nothing here may turn them
 * into NaN houses.
 */
import type { BirthData } from '../engine/birth';
import { isGrahaKey, type GrahaKey } from '../engine/tables';
import { isObject } from '../lib/records';
import { DASHA_LEVELS } from './chartKinds';

/** The profile fields a reading reads; any may be missing or of the wrong type in stored data. */
export interface ReadingProfile {
  id?: string;
  name?: string;
  /** Rashi index 0–11 entered by hand; stands in when there is no birth chart. */
  lagnaSign?: unknown;
  /** Rashi index 0–11 entered by hand; stands in when there is no birth chart. */
  moonSign?: unknown;
  updatedAt?: number;
  birth?: BirthData | null;
  /** Older data: graha key → sidereal longitude in degrees, typed by hand. */
  natal?: unknown;
  /** Older data: the lords of a dasha as recorded (maha, antar, pratyantar). */
  dasha?: unknown;
}

export type DashaLevelName = keyof typeof DASHA_LEVELS;
/** The three dasha levels, maha first. */
export const DASHA_LEVEL_KEYS: readonly DashaLevelName[] = Object.freeze(Object.keys(DASHA_LEVELS) as DashaLevelName[]);

/**
 * A stored sign, when it is one.
 * @param value anything stored
 * @returns the rashi index when value is an integer 0–11, else null (strings are not read)
 */
export function storedSign(value: unknown): number | null {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0 && value <= 11 ? value : null;
}

/**
 * The legacy birth longitudes of a profile.
 * @returns graha key → degrees, in the stored order, keeping only graha keys with finite numbers
 */
export function legacyNatalPoints(profile: ReadingProfile): Partial<Record<GrahaKey, number>> {
  const out: Partial<Record<GrahaKey, number>> = {};
  if (!isObject(profile.natal)) return out;
  for (const [key, lon] of Object.entries(profile.natal)) {
    if (isGrahaKey(key) && typeof lon === 'number' && Number.isFinite(lon)) out[key] = lon;
  }
  return out;
}

/**
 * The stored dasha lord of one level.
 * @returns the graha key, or null when the record has none or holds no graha key there
 */
export function statedDashaLord(profile: ReadingProfile, level: DashaLevelName): GrahaKey | null {
  const stored = isObject(profile.dasha) ? profile.dasha[level] : undefined;
  return isGrahaKey(stored) ? stored : null;
}

/**
 * Every graha named as a text value of the stored dasha record, in its order.
 * @returns graha keys; empty when there is no record
 */
export function statedDashaLords(profile: ReadingProfile): GrahaKey[] {
  return isObject(profile.dasha) ? Object.values(profile.dasha).filter(isGrahaKey) : [];
}
