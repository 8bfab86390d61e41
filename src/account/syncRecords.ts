/**
 * The records of the profile sync, pure: what a device sends, how a received
 * record is checked, how received records merge into the local lists, and
 * which versions the service is known to hold afterwards.
 */
import type { ProfileFields } from '../profiles/actions';
import { addTombstone, type BirthDetails, type Profile, type Tombstone } from '../profiles/profiles';
import type { SyncedVersions } from './record';
import { isObject } from '../storage/storage';

/** One change in either direction; a deletion has a `deletedAt` and no payload. */
export interface SyncRecord {
  kind: 'profile';
  id: string;
  /** the profile's `updatedAt`, or the deletion's time; ms since 1970 */
  updatedAt: number;
  deletedAt?: number;
  /** the whole profile without its id; null for a deletion */
  payload: Omit<Profile, 'id'> | null;
}

/** The profiles and deletion records that travel. */
export interface SyncLists {
  profiles: Profile[];
  tombstones: Tombstone[];
}

/** The lists after a merge, and whether anything changed. */
export interface MergeResult extends SyncLists {
  changed: boolean;
}

/** The longest profile id accepted from the service, in characters. */
const MAX_ID_CHARS = 200;

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const textOrNull = (v: unknown): boolean => v === null || v === undefined || typeof v === 'string';
const numberOrNull = (v: unknown): boolean => v === null || v === undefined || finite(v);
const signIndex = (v: unknown): boolean => Number.isInteger(v) && (v as number) >= 0 && (v as number) <= 11;

const profileKey = (id: string): string => `p:${id}`;
const deletionKey = (id: string): string => `t:${id}`;

function isBirth(v: unknown): v is BirthDetails | null | undefined {
  if (v === null || v === undefined) return true;
  if (!isObject(v)) return false;
  return (
    textOrNull(v.date) &&
    textOrNull(v.time) &&
    numberOrNull(v.lat) &&
    numberOrNull(v.lon) &&
    finite(v.offsetMinutes) &&
    textOrNull(v.tz) &&
    textOrNull(v.place)
  );
}

/**
 * Whether a received payload is a profile every view can draw: a text name,
 * rashis 0-11, birth details of the right types, older fields of the right shape.
 */
export function isProfilePayload(v: unknown): v is Omit<Profile, 'id'> {
  if (!isObject(v)) return false;
  if (typeof v.name !== 'string' || !signIndex(v.lagnaSign) || !signIndex(v.moonSign)) return false;
  if (!isBirth(v.birth)) return false;
  if (v.natal !== undefined && !(isObject(v.natal) && Object.values(v.natal).every(finite))) return false;
  if (v.dasha !== undefined && !isObject(v.dasha)) return false;
  return true;
}

/**
 * The usable records of a received list, in order: kind "profile", a text id,
 * and either a deletion (a non-zero `deletedAt`) or a valid profile payload.
 * A time that is not a number reads as 0. Anything else is left out.
 * @param list the answer's `records` (anything that is not a list counts as none)
 */
export function readSyncRecords(list: unknown): SyncRecord[] {
  if (!Array.isArray(list)) return [];
  const out: SyncRecord[] = [];
  for (const r of list) {
    if (!isObject(r) || r.kind !== 'profile') continue;
    if (typeof r.id !== 'string' || r.id === '' || r.id.length > MAX_ID_CHARS) continue;
    const updatedAt = finite(r.updatedAt) ? r.updatedAt : 0;
    if (finite(r.deletedAt) && r.deletedAt !== 0) {
      out.push({ kind: 'profile', id: r.id, updatedAt, deletedAt: r.deletedAt, payload: null });
    } else if (isProfilePayload(r.payload)) {
      const { id: _drop, ...payload } = r.payload as Profile;
      out.push({ kind: 'profile', id: r.id, updatedAt, payload });
    }
  }
  return out;
}

/** A profile as one change record. */
export function profileRecord(p: Profile): SyncRecord {
  const { id, ...payload } = p;
  return { kind: 'profile', id, updatedAt: p.updatedAt ?? 0, payload };
}

/** A tombstone as one deletion record. */
export function deletionRecord(t: Tombstone): SyncRecord {
  return { kind: 'profile', id: t.id, updatedAt: t.deletedAt, deletedAt: t.deletedAt, payload: null };
}

/**
 * The outgoing records: every profile whose version differs from the one the
 * service is known to hold, then every deletion later than the one it holds,
 * each in list order. Versions are compared, not clocks, so an edit made on a
 * computer whose clock runs behind, or made while a sync was in flight, is
 * still sent. With nothing known (the first sync of a sign-in) everything goes.
 * @param lists the local profiles and tombstones
 * @param synced what the service holds, from the stored sign-in
 */
export function syncOutbox(lists: SyncLists, synced: SyncedVersions): SyncRecord[] {
  const profiles = lists.profiles.filter((p) => synced[profileKey(p.id)] !== (p.updatedAt ?? 0)).map(profileRecord);
  const deletions = lists.tombstones.filter((t) => !(synced[deletionKey(t.id)] >= t.deletedAt)).map(deletionRecord);
  return [...profiles, ...deletions];
}

/**
 * Merges received records into copies of the lists, in the order received: a
 * deletion removes a profile not changed after it and is recorded once; a
 * profile replaces an older local copy whole, or is appended unless a
 * deletion at least as late covers it.
 * @param lists the local lists (not changed)
 * @param records checked records (see readSyncRecords)
 */
export function mergeSyncRecords(lists: SyncLists, records: readonly SyncRecord[]): MergeResult {
  let profiles = [...lists.profiles];
  let tombstones = [...lists.tombstones];
  let changed = false;
  for (const r of records) {
    if (r.kind !== 'profile' || !r.id) continue;
    const time = finite(r.updatedAt) ? r.updatedAt : 0;
    const local = profiles.findIndex((p) => p.id === r.id);
    if (finite(r.deletedAt) && r.deletedAt !== 0) {
      const deletedAt = r.deletedAt;
      if (local >= 0 && (profiles[local].updatedAt ?? 0) <= deletedAt) {
        profiles = profiles.filter((_, i) => i !== local);
        changed = true;
      }
      if (!tombstones.some((t) => t.id === r.id)) {
        tombstones = addTombstone(tombstones, r.id, deletedAt);
        changed = true;
      }
    } else if (r.payload) {
      const next: Profile = { ...r.payload, id: r.id, updatedAt: time };
      if (local >= 0) {
        if (time > (profiles[local].updatedAt ?? 0)) {
          profiles = profiles.map((p, i) => (i === local ? next : p));
          changed = true;
        }
      } else if (!tombstones.some((t) => t.id === r.id && t.deletedAt >= time)) {
        profiles = [...profiles, next];
        changed = true;
      }
    }
  }
  return { profiles, tombstones, changed };
}

/**
 * What the service holds after an exchange: the versions sent, then the
 * versions received, over what was known; only ids still in the lists are kept.
 * @param synced what was known before the exchange
 * @param sent the records sent
 * @param received the records received
 * @param lists the lists after the merge
 */
export function syncedAfter(
  synced: SyncedVersions,
  sent: readonly SyncRecord[],
  received: readonly SyncRecord[],
  lists: SyncLists,
): SyncedVersions {
  const next: SyncedVersions = { ...synced };
  for (const r of [...sent, ...received]) {
    if (r.deletedAt) next[deletionKey(r.id)] = r.deletedAt;
    else next[profileKey(r.id)] = r.updatedAt;
  }
  const keep = new Set([...lists.profiles.map((p) => profileKey(p.id)), ...lists.tombstones.map((t) => deletionKey(t.id))]);
  const out: SyncedVersions = {};
  for (const [key, at] of Object.entries(next)) if (keep.has(key)) out[key] = at;
  return out;
}

/** The lists of a record that holds profiles (a list that is missing counts as empty). */
export function syncListsOf(s: Pick<ProfileFields, 'profiles' | 'tombstones'>): SyncLists {
  return {
    profiles: Array.isArray(s.profiles) ? s.profiles : [],
    tombstones: Array.isArray(s.tombstones) ? s.tombstones : [],
  };
}

/**
 * The record with received records merged into its lists; when the active
 * profile is gone the first one (or none) becomes active.
 * @returns the same record when the merge changes nothing
 */
export function withSyncMerge<S extends ProfileFields>(s: S, records: readonly SyncRecord[]): S {
  const merged = mergeSyncRecords(syncListsOf(s), records);
  if (!merged.changed) return s;
  const { profiles, tombstones } = merged;
  const active = profiles.some((p) => p.id === s.activeProfile) ? s.activeProfile : (profiles[0]?.id ?? null);
  return { ...s, profiles, tombstones, activeProfile: active };
}
