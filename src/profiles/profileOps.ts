/**
 * The operations on the profiles of a stored record, each on one profile by
 * its id: put a profile (the later of two versions by `updatedAt` is kept),
 * remove one (leaving its tombstone), and pick one. Applied to the record as
 * stored, so what another window or device stored meanwhile is kept; applying
 * one twice changes nothing more. Pure.
 *
 * Versions are compared by `compareVersions`: a version or deletion stamped
 * past any sane time is kept as it came but orders as the bound, so the next
 * edit, stamped by the clock over it, still wins; two versions at one stamp
 * are decided by their content, alike on every computer.
 */
import { finite, isObject, jsonWithin } from '../lib/records';
import { stampOrder } from '../storage/clock';
import type { Place } from '../places/places';
import { TOMBSTONE_KEEP_MS, type Profile, type Tombstone } from './profiles';
import { compareVersions, profileVersion } from './versionOrder';

/** One change of the profiles. */
/** The fields of the stored record that the profile operations and actions read and change; the settings extend them. */
export interface ProfileFields {
  profiles: Profile[] | null;
  activeProfile: string | null;
  /** ids of the profiles picked last, newest first */
  recent: string[];
  tombstones: Tombstone[];
  /** where the user is: the place a new profile's dialog starts from */
  place: Place | null;
}

export type ProfileOp =
  /** the profile stored unless a version of it that orders later (see versionOrder), or a deletion at least as late, is there */
  | { op: 'put'; profile: Profile }
  /** the profile removed unless changed after `at`; its tombstone kept */
  | { op: 'remove'; id: string; at: number }
  /** the profile made active and put first among the recently picked */
  | { op: 'pick'; id: string };

/** How many recently picked profile ids are kept. */
export const RECENT_MAX = 8;

/** Deepest nesting of a profile that is stored or travels. */
export const PROFILE_MAX_DEPTH = 32;
/** Longest profile as JSON text, in characters. */
export const PROFILE_MAX_CHARS = 64 * 1024;

const usableId = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** Whether a stored value is a profile entry a reader can hold: a record with an id, of a bounded size. */
export function isStoredProfile(v: unknown): v is Profile {
  return isObject(v) && usableId(v.id) && jsonWithin(v, PROFILE_MAX_DEPTH, PROFILE_MAX_CHARS);
}

/** Whether a parsed value is one profile operation of the right shape. */
export function isProfileOp(v: unknown): v is ProfileOp {
  if (!isObject(v)) return false;
  if (v.op === 'put') return isStoredProfile(v.profile) && finite(v.profile.updatedAt);
  if (v.op === 'remove') return usableId(v.id) && finite(v.at);
  if (v.op === 'pick') return usableId(v.id);
  return false;
}

/** The operation that stores a profile's new version. */
export const putProfile = (profile: Profile): ProfileOp => ({ op: 'put', profile });

/** Where each id stands in a list being changed: the first place it held, as the operations then move it. */
interface Places {
  get(id: string): number | undefined;
  set(id: string, i: number): void;
  delete(id: string): void;
}

/** Up to this many operations find each profile by a scan of the list rather than an index of every id. */
const SCAN_MAX_OPS = 8;

/**
 * The places of the ids in a list: an index of every id for many
 * operations, else a scan for each id asked (an edit in a long list then
 * costs no index of it); the same answers either way.
 * @param profiles the list the operations change (holes are null)
 * @param ops how many operations are applied
 */
function placesById(profiles: readonly (Profile | null)[], ops: number): Places {
  if (ops > SCAN_MAX_OPS) {
    const at = new Map<string, number>();
    profiles.forEach((p, i) => {
      if (p && !at.has(p.id)) at.set(p.id, i);
    });
    return at;
  }
  // The ids the operations moved or removed; any other stands where it first stood.
  const moved = new Map<string, number | undefined>();
  return {
    get: (id) => {
      if (moved.has(id)) return moved.get(id);
      const i = profiles.findIndex((p) => p?.id === id);
      return i < 0 ? undefined : i;
    },
    set: (id, i) => void moved.set(id, i),
    delete: (id) => void moved.set(id, undefined),
  };
}

/**
 * The record with the operations applied in order. Linear in the lists and
 * the operations: profiles are found by id, and the tombstones' 90-day pruning
 * is done once at the end (each tombstone against the latest deletion recorded after it).
 * @param took called with each operation that changed the record where it was applied
 * @returns the same record when nothing changes
 */
export function applyProfileOps<S extends ProfileFields>(s: S, ops: readonly ProfileOp[], took?: (op: ProfileOp) => void): S {
  if (ops.length === 0) return s;
  // Removed profiles leave a hole (null) so every other one keeps its place.
  const profiles: (Profile | null)[] = Array.isArray(s.profiles) ? [...s.profiles] : [];
  const at = placesById(profiles, ops.length);
  // Insertion order is the list order; a later deletion of an id moves it last.
  const deleted = new Map<string, number>();
  for (const t of Array.isArray(s.tombstones) ? s.tombstones : []) {
    const was = deleted.get(t.id);
    if (was === undefined || stampOrder(t.deletedAt) > stampOrder(was)) deleted.set(t.id, t.deletedAt);
  }
  const deletedOrder = (id: string): number => (deleted.has(id) ? stampOrder(deleted.get(id)) : -Infinity);
  const recorded = new Set<string>();
  let { activeProfile, recent } = s;
  let changed = false;
  for (const op of ops) {
    let did = false;
    if (op.op === 'put') {
      const time = stampOrder(op.profile.updatedAt);
      const i = at.get(op.profile.id);
      const current = i === undefined ? null : profiles[i];
      if (deletedOrder(op.profile.id) >= time) continue;
      if (current && compareVersions(profileVersion(op.profile), profileVersion(current)) <= 0) continue;
      if (i !== undefined && current) profiles[i] = op.profile;
      else {
        at.set(op.profile.id, profiles.length);
        profiles.push(op.profile);
      }
      did = true;
    } else if (op.op === 'remove') {
      const time = stampOrder(op.at);
      const i = at.get(op.id);
      const current = i === undefined ? null : profiles[i];
      if (i !== undefined && current && stampOrder(current.updatedAt) <= time) {
        profiles[i] = null;
        at.delete(op.id);
        did = true;
      }
      if (deletedOrder(op.id) < time) {
        deleted.delete(op.id);
        deleted.set(op.id, op.at);
        recorded.add(op.id);
        did = true;
      }
    } else if (at.get(op.id) !== undefined) {
      const was = Array.isArray(recent) ? recent : [];
      if (activeProfile === op.id && was[0] === op.id) continue;
      activeProfile = op.id;
      recent = [op.id, ...was.filter((r) => r !== op.id)].slice(0, RECENT_MAX);
      did = true;
    }
    if (did) {
      changed = true;
      took?.(op);
    }
  }
  if (!changed) return s;
  const list = profiles.filter((p): p is Profile => p !== null);
  if (!list.some((p) => p.id === activeProfile)) activeProfile = list[0]?.id ?? null;
  return { ...s, profiles: list, tombstones: pruned([...deleted], recorded), activeProfile, recent };
}

/**
 * The tombstones without those that a deletion recorded after them prunes:
 * older than it by the keeping span or more.
 */
function pruned(entries: [string, number][], recorded: ReadonlySet<string>): Tombstone[] {
  const keep: boolean[] = new Array<boolean>(entries.length);
  let latestAfter = -Infinity;
  for (let i = entries.length - 1; i >= 0; i--) {
    const [id, deletedAt] = entries[i];
    keep[i] = stampOrder(deletedAt) > latestAfter - TOMBSTONE_KEEP_MS;
    if (recorded.has(id)) latestAfter = Math.max(latestAfter, stampOrder(deletedAt));
  }
  return entries.filter((_, i) => keep[i]).map(([id, deletedAt]) => ({ id, deletedAt }));
}
