/**
 * A profile's running dasha: the Vimshottari periods of its birth instant
 * and birth Moon at a given instant, and their three lords.
 */
import { birthInstant } from '../engine/birth';
import { runningDasha, type RunningDasha } from '../engine/dasha';
import { natalChart, type NatalChart } from '../engine/natal';
import type { GrahaKey } from '../engine/tables';
import type { DashaLevelName, ReadingProfile } from './readingProfile';

/** The lords of the running mahadasha, antardasha and pratyantardasha. */
export type DashaLords = Record<DashaLevelName, GrahaKey>;

/**
 * The dasha running at an instant for a birth instant and its chart.
 * @returns null without either, or outside the dasha cycle
 */
export function chartDasha(birth: Date | null, natal: Pick<NatalChart, 'grahas'> | null, at: Date): RunningDasha | null {
  return birth && natal ? runningDasha(birth, natal.grahas.moon.lon, at) : null;
}

/** The three lords of a running dasha. */
export function dashaLordsOf(d: RunningDasha): DashaLords {
  return { maha: d.maha.lord, antar: d.antar.lord, pratyantar: d.pratyantar.lord };
}

/**
 * The running dasha lords of a profile at an instant, from its birth chart.
 * @returns the three lords, or null without a valid birth, outside its dasha cycle, or on any failure
 */
export function profileDashaLords(profile: ReadingProfile, at: Date): DashaLords | null {
  try {
    const birth = birthInstant(profile);
    const b = profile.birth;
    if (!birth || !b || typeof b.lat !== 'number' || typeof b.lon !== 'number') return null;
    const d = chartDasha(birth, natalChart(birth, b.lat, b.lon), at);
    return d ? dashaLordsOf(d) : null;
  } catch {
    return null;
  }
}
