/**
 * Transit grahas standing on birth points: within a degree and a half of a
 * natal longitude, a return when it is the graha's own.
 */
import { norm360 } from '../engine/angles';
import { RASHIS, type GrahaKey, type Rashi } from '../engine/tables';
import { angularDistance } from './chart';

/** The widest orb of a natal hit, degrees. */
export const NATAL_HIT_ORB = 1.5;

export interface NatalHit {
  /** The transiting graha. */
  transit: GrahaKey;
  /** The birth point's key. */
  natal: string;
  /** Degrees, the shorter arc between the two longitudes, 0 to the orb. */
  orb: number;
  /** The transiting graha is back on its own birth point. */
  returning: boolean;
  /** The rashi of the birth point. */
  sign: Rashi;
}

/**
 * Every transit graha within the orb of a birth point.
 * @param sky a record whose `grahas` maps graha key → {lon} (sidereal degrees), visited in map order
 * @param points birth point key → sidereal degrees; entries that are not finite numbers are skipped
 * @param orb degrees (default NATAL_HIT_ORB), inclusive
 * @returns hits by point in points order, then by transit graha in map order; unsorted
 */
export function natalHits(
  sky: { grahas: Partial<Record<GrahaKey, { lon: number }>> },
  points: Readonly<Record<string, unknown>>,
  orb: number = NATAL_HIT_ORB,
): NatalHit[] {
  const hits: NatalHit[] = [];
  for (const [natal, point] of Object.entries(points)) {
    if (typeof point !== 'number' || !Number.isFinite(point)) continue;
    for (const [transit, g] of Object.entries(sky.grahas) as [GrahaKey, { lon: number } | undefined][]) {
      if (!g || !Number.isFinite(g.lon)) continue;
      const d = angularDistance(g.lon, point);
      if (d <= orb) hits.push({ transit, natal, orb: d, returning: transit === natal, sign: RASHIS[Math.floor(norm360(point) / 30)] });
    }
  }
  return hits;
}
