/**
 * One forecast sample: a whole reading of a profile at one instant, put into
 * the six transit area scores. Every instant is guarded on its own, so one
 * that fails drops its sample and the series goes on.
 */
import { skyPositions, skySnapshot, type SkySnapshot } from '../engine/sky';
import { lifeAreas, type AreaScore } from './lifeAreas';
import { LIFE_AREAS, type LifeAreaId } from './lifeAreaTables';
import { readingBasis, readingFrom, type Reading, type ReadingBasis } from './reading';
import { storedSign, type ReadingProfile } from './readingProfile';

/** Samples averaged into one day bar. */
export const SAMPLES_PER_DAY = 4;
/** Samples averaged into one month bar. */
export const SAMPLES_PER_MONTH = 5;
/** Readings a reader keeps, by instant: those of a day and of the day after it. */
const RECENT_INSTANTS = 8;

/** The mean area scores of one sample or one bar. */
export interface AreaMeans {
  /** The mean of the six area scores (unrounded for a bar). */
  mean: number;
  /** Area id → score. */
  byId: Record<LifeAreaId, number>;
}

/** An area of a bar with its score; high and low of a bar. */
export interface AreaMark {
  id: LifeAreaId;
  label: string;
  score: number;
}

/** A reading at one instant with its sky and transit area scores. */
export interface InstantReading {
  sky: SkySnapshot;
  reading: Reading;
  areas: AreaScore[];
}

/**
 * Whether a profile can be forecast: a stored lagna sign 0–11, or a birth date.
 * @param profile the person, or null/undefined
 */
export function canForecast(profile: ReadingProfile | null | undefined): boolean {
  if (!profile) return false;
  const date = profile.birth?.date;
  return storedSign(profile.lagnaSign) !== null || (typeof date === 'string' && date.trim() !== '');
}

/**
 * An instant from a Date or UTC milliseconds.
 * @returns a fresh Date, or null when the value is not a valid instant
 */
export function instantOf(value: unknown): Date | null {
  const ms = value instanceof Date ? value.getTime() : typeof value === 'number' ? value : NaN;
  return Number.isFinite(ms) && Math.abs(ms) <= 8.64e15 ? new Date(ms) : null;
}

/** Reads one profile at any number of instants; what does not depend on the instant is built once. */
export interface ProfileReader {
  readonly profile: ReadingProfile;
  /**
   * The sky, the reading and the transit areas at one instant.
   * @returns the three, or null when the profile cannot be forecast or anything fails at t
   */
  readAt(t: Date): InstantReading | null;
}

/**
 * Work a reader's caller already holds: the profile's basis (kept between
 * renders), the sky at an instant it has computed, and the reading it made
 * there from the same basis and sky (undefined where it holds none).
 */
export interface SharedWork {
  basisOf?: (profile: ReadingProfile) => ReadingBasis;
  skyAt?: (t: Date) => SkySnapshot;
  readingAt?: (t: Date) => Reading | undefined;
}

/** A profile, or a reader of one that a caller already holds. */
export type ProfileSource = ReadingProfile | ProfileReader;

/**
 * A reader of a profile: the birth chart and everything drawn from it alone are
 * built on the first read and shared by every later one, giving the same
 * readings as building each afresh.
 * @param profile the person
 */
export function profileReader(profile: ReadingProfile, shared: SharedWork = {}): ProfileReader {
  let basis: ReadingBasis | null | undefined;
  const forecastable = canForecast(profile);
  // the readings of one reader are sampled 6 hours apart: they share the longitudes of their daily motions
  const positions = skyPositions();
  const { basisOf = readingBasis, skyAt = (t: Date) => skySnapshot(t, positions), readingAt } = shared;
  // the latest instants read: a day's reading and the first day of its outlook ask for the same ones
  const recent = new Map<number, InstantReading | null>();
  const read = (t: Date): InstantReading | null => {
    const key = t.getTime();
    if (recent.has(key)) return recent.get(key)!;
    const out = readOnce(t);
    if (recent.size >= RECENT_INSTANTS) recent.delete(recent.keys().next().value!);
    recent.set(key, out);
    return out;
  };
  const readOnce = (t: Date): InstantReading | null => {
    if (!forecastable) return null;
    if (basis === undefined) {
      try {
        basis = basisOf(profile);
      } catch {
        basis = null;
      }
    }
    if (basis === null) return null;
    try {
      const sky = skyAt(t);
      const reading = readingAt?.(t) ?? readingFrom(profile, basis, sky, t);
      const areas = lifeAreas(reading, { kind: 'transit' });
      return areas.length ? { sky, reading, areas } : null;
    } catch {
      return null;
    }
  };
  return { profile, readAt: read };
}

/**
 * The reader of a source.
 * @returns the reader itself, or a new reader of the profile
 */
export function readerOf(source: ProfileSource): ProfileReader {
  return typeof (source as Partial<ProfileReader>).readAt === 'function'
    ? (source as ProfileReader)
    : profileReader(source as ReadingProfile);
}

/**
 * The transit area scores of a profile at one instant (normalised).
 * @returns the six AreaScore, or null when the instant cannot be read
 */
export function transitAreasAt(source: ProfileSource, t: Date): AreaScore[] | null {
  return readerOf(source).readAt(t)?.areas ?? null;
}

/**
 * One sample of a bar.
 * @param source the person, or a reader of them
 * @param t the sampled instant
 * @returns the mean of the six rounded area scores and the scores by id, or null when nothing could be read
 */
export function sampleAreas(source: ProfileSource, t: Date): AreaMeans | null {
  const areas = transitAreasAt(source, t);
  if (!areas) return null;
  const byId = Object.fromEntries(areas.map((a) => [a.id, a.score])) as Record<LifeAreaId, number>;
  return { mean: areas.reduce((s, a) => s + a.score, 0) / areas.length, byId };
}

/**
 * The average of a bar's samples; missing samples are skipped, a missing area counts 50.
 * @param samples samples, null for those that failed
 * @returns the unrounded means, or null when no sample exists
 */
export function averageSamples(samples: readonly (AreaMeans | null)[]): AreaMeans | null {
  const found = samples.filter((s): s is AreaMeans => s !== null);
  if (!found.length) return null;
  const mean = (f: (s: AreaMeans) => number) => found.reduce((sum, s) => sum + f(s), 0) / found.length;
  const byId = Object.fromEntries(LIFE_AREAS.map((a) => [a.id, mean((s) => s.byId[a.id] ?? 50)])) as Record<LifeAreaId, number>;
  return { mean: mean((s) => s.mean), byId };
}

/**
 * The highest and lowest area of a bar.
 * @param byId area id → score (50 when missing)
 * @returns high first and low last of the areas by score, ties in LIFE_AREAS order
 */
export function highLow(byId: Partial<Record<LifeAreaId, number>>): { high: AreaMark; low: AreaMark } {
  const marks = LIFE_AREAS.map((a): AreaMark => ({ id: a.id, label: a.label, score: byId[a.id] ?? 50 })).sort((a, b) => b.score - a.score);
  return { high: marks[0], low: marks[marks.length - 1] };
}

/**
 * Each area's mean transit score over several instants; instants that fail are skipped.
 * @param source the person, or a reader of them
 * @param instants the instants averaged
 * @returns area id → unrounded mean, or null when no instant could be read
 */
export function meanAreaScores(source: ProfileSource, instants: readonly Date[]): Record<LifeAreaId, number> | null {
  const reader = readerOf(source);
  return averageSamples(instants.map((t) => sampleAreas(reader, t)))?.byId ?? null;
}
