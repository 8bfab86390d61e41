/** Settings records after one profile action, applied at once (no page, no save path). */
import type { ProfileChange } from '../profileForm';
import { applyProfileOps, type ProfileFields } from '../profileOps';
import type { Profile } from '../profiles';
import { addedOps, deletedOps, patchOps } from '../actions';

/**
 * The record with the profile made active and its id first in `recent`.
 * @returns the same record when no profile has the id
 */
export function withPick<S extends ProfileFields>(s: S, id: string): S {
  return applyProfileOps(s, [{ op: 'pick', id }]);
}

/** The record with the change laid over one profile and its `updatedAt` set (see patchOps). */
export function withPatch<S extends ProfileFields>(s: S, id: string, change: ProfileChange, nowMs: number): S {
  return applyProfileOps(s, patchOps(s, id, change, nowMs));
}

/** The record with the profile appended, made active and put first in `recent`. */
export function withAdded<S extends ProfileFields>(s: S, profile: Profile): S {
  return applyProfileOps(s, addedOps(profile));
}

/** The record without the profile, its tombstone recorded (see deletedOps). */
export function withDeleted<S extends ProfileFields>(s: S, id: string, nowMs: number): S {
  return applyProfileOps(s, deletedOps(s, id, nowMs));
}
