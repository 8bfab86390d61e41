/**
 * Chart fixtures of the analysis tests: charts placed by sign and degree,
 * and reproducible random charts.
 */
import { norm360 } from '../../engine/angles';
import { rashiOf } from '../../engine/sky';
import { GRAHA_KEYS, type GrahaKey } from '../../engine/tables';
import { seeded } from '../../engine/testing/reference';
import type { ChartGraha } from '../chart';
import { yogaChart, type YogaChart } from '../yogaChart';

export type Lons = Partial<Record<GrahaKey, number>>;

/** Graha records at the given sidereal longitudes (speed 1°/day, direct). */
export function grahasAt(lons: Lons): Partial<Record<GrahaKey, ChartGraha>> {
  const out: Partial<Record<GrahaKey, ChartGraha>> = {};
  for (const key of GRAHA_KEYS) {
    const lon = lons[key];
    if (lon === undefined) continue;
    out[key] = { key, lon, speed: 1, retrograde: false, rashi: rashiOf(lon) };
  }
  return out;
}

/** Longitude of a degree in a sign. */
export const at = (sign: number, deg = 15): number => sign * 30 + deg;

/**
 * A natal yoga chart of all nine grahas. Those not given stand together in
 * Dhanu, where nothing is debilitated and no sign exchange can start; the
 * nodes, when not given, at 5° of the 4th and 10th signs from the lagna.
 */
export function chartOf(lagnaSign: number, lons: Lons): YogaChart {
  const rahu = lons.rahu ?? at((lagnaSign + 3) % 12, 5);
  const all: Lons = { rahu, ketu: norm360(rahu + 180) };
  for (const key of GRAHA_KEYS) if (all[key] === undefined) all[key] = at(8);
  return yogaChart(grahasAt({ ...all, ...lons }), lagnaSign, 'natal');
}

/** n random charts: every graha at a random longitude, Ketu opposite Rahu, a random lagna. */
export function randomCharts(n: number, seed: number): { lagnaSign: number; lons: Record<GrahaKey, number> }[] {
  const rnd = seeded(seed);
  return Array.from({ length: n }, () => {
    const lons = {} as Record<GrahaKey, number>;
    for (const key of GRAHA_KEYS) lons[key] = rnd() * 360;
    lons.ketu = norm360(lons.rahu + 180);
    return { lagnaSign: Math.floor(rnd() * 12), lons };
  });
}
