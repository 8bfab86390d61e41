/**
 * Shared helpers of the accuracy tests: a seeded generator for reproducible
 * random instants and the independent ephemeris loaded once per test file.
 */
import SwissEph from 'swisseph-wasm';
import { julianDay } from '../angles';
import { deltaTSeconds } from '../astro';
import { seeded } from '../../lib/seeded';

export { seeded };

/** n instants spread at random between two UTC instants, reproducibly. */
export function randomInstants(n: number, seed: number, from = Date.UTC(1900, 0, 1), to = Date.UTC(2050, 0, 1)): Date[] {
  const rnd = seeded(seed);
  return Array.from({ length: n }, () => new Date(Math.floor(from + rnd() * (to - from))));
}

/** Arcseconds between two longitudes in degrees, unsigned, across 0°. */
export function arcsecApart(a: number, b: number): number {
  return Math.abs(((((a - b) % 360) + 540) % 360) - 180) * 3600;
}

export type Swiss = InstanceType<typeof SwissEph>;

/** The Swiss ephemeris, initialised; its data files (DE431-based, 1800–2400) ship inside the package. */
export async function loadSwiss(): Promise<Swiss> {
  const swe = new SwissEph();
  await swe.initSwissEph();
  return swe;
}

/** Which ephemeris answered: the path of the open planetary file, or "" when it fell back to Moshier. */
export function swissSource(swe: Swiss): string {
  return swe.get_current_file_data(0).path ?? '';
}

/** The reference's numbers of the Sun, the Moon and the five planets, keyed by graha. */
export function swissBodies(swe: Swiss) {
  return {
    sun: swe.SE_SUN,
    moon: swe.SE_MOON,
    mars: swe.SE_MARS,
    mercury: swe.SE_MERCURY,
    jupiter: swe.SE_JUPITER,
    venus: swe.SE_VENUS,
    saturn: swe.SE_SATURN,
  } as const;
}

/**
 * The Julian date in terrestrial time that the engine's library gives an
 * instant: the reference asked at it (its calc rather than calc_ut) differs
 * from the engine by the ephemerides alone, not by the two ΔT models.
 */
export function engineJdTT(t: Date): number {
  return julianDay(t) + deltaTSeconds(t) / 86400;
}

/** Seconds by which the engine's ΔT exceeds the reference's at an instant. */
export function deltaTSpread(swe: Swiss, t: Date): number {
  return deltaTSeconds(t) - swe.deltat_ex(julianDay(t), swe.SEFLG_SWIEPH) * 86400;
}
