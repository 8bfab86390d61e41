/**
 * The person read on the Personal and Snapshot tabs: the active profile's
 * reading, or the generic sky when there is no profile or its stored chart
 * data cannot be read.
 */
import {
  canReadProfile,
  genericReading,
  readingBasis,
  readingFrom,
  type GenericReading,
  type Reading,
  type ReadingBasis,
} from '../analysis';
import type { SkySnapshot } from '../engine';
import type { Profile } from '../profiles/profiles';

/**
 * The reading of a profile at an instant, or the generic one in its place.
 * @param profile the active profile, or null
 * @param snap the sky at `now`
 * @param now the reading instant
 * @param basisOf the profile's instant-free part (a `BasisCache`'s, to keep it between renders)
 * @returns exactly one of reading and generic is set
 */
export function personalReading(
  profile: Profile | null,
  snap: SkySnapshot,
  now: Date,
  basisOf: (profile: Profile) => ReadingBasis = readingBasis,
): { reading: Reading<Profile> | null; generic: GenericReading | null } {
  if (profile && canReadProfile(profile)) {
    try {
      return { reading: readingFrom(profile, basisOf(profile), snap, now), generic: null };
    } catch (err) {
      // A damaged profile must not stop the tab: it is drawn as having no chart.
      console.error('korvan: the profile could not be read', err);
    }
  }
  return { reading: null, generic: genericReading(snap) };
}

/** A profile's chart data: all of its record but what only names it (a rename builds no chart). */
function chartKey({ id: _id, name: _name, updatedAt: _updatedAt, ...chart }: Profile): string {
  return JSON.stringify(chart);
}

/**
 * The birth chart and all a reading draws from it alone, kept for the last
 * profile read while its chart data stays as it is: a live render reads the
 * same profile every 30 seconds, and a rename changes no chart.
 */
export class BasisCache {
  private kept: { key: string; basis: ReadingBasis } | null = null;

  constructor(private readonly compute: (profile: Profile) => ReadingBasis = readingBasis) {}

  /** The basis of a profile; any change of its chart data builds it anew. */
  readonly get = (profile: Profile): ReadingBasis => {
    const key = chartKey(profile);
    if (this.kept?.key !== key) this.kept = { key, basis: this.compute(profile) };
    return this.kept.basis;
  };
}
