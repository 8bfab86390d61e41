/**
 * The person read on the Personal and Snapshot tabs: the active profile's
 * reading, or the generic sky when there is no profile or its stored chart
 * data cannot be read.
 */
import { buildReading, canReadProfile, genericReading, type GenericReading, type Reading } from '../analysis';
import type { SkySnapshot } from '../engine';
import type { Profile } from '../profiles/profiles';

/**
 * The reading of a profile at an instant, or the generic one in its place.
 * @param profile the active profile, or null
 * @param snap the sky at `now`
 * @param now the reading instant
 * @returns exactly one of p and generic is set
 */
export function personalReading(
  profile: Profile | null,
  snap: SkySnapshot,
  now: Date,
): { reading: Reading<Profile> | null; generic: GenericReading | null } {
  if (profile && canReadProfile(profile)) {
    try {
      return { reading: buildReading(profile, snap, now), generic: null };
    } catch (err) {
      // A damaged profile must not stop the tab: it is drawn as having no chart.
      console.error('korvan: the profile could not be read', err);
    }
  }
  return { reading: null, generic: genericReading(snap) };
}
