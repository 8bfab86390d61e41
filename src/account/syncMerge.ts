/**
 * The one merge of a received batch into the local lists. It decides, record
 * by record in the order received, which versions stand (by the profile
 * operations' own rules, see profileOps and versionOrder), and answers both
 * the merged lists (what a sync reports and counts as held) and that
 * decision as operations on one profile each, which the page logs and the
 * writer folds into the record as stored: applied there they give the same lists, and
 * applied twice they change nothing more. Pure.
 */
import { finite } from '../lib/records';
import type { ProfileFields } from '../profiles/profileOps';
import { applyProfileOps, type ProfileOp } from '../profiles/profileOps';
import type { Profile } from '../profiles/profiles';
import { compareVersions, profileVersion } from '../profiles/versionOrder';
import { stampOrder } from '../storage/clock';
import type { SyncLists, SyncRecord } from './syncRecords';

/** A received batch merged. */
export interface SyncMerge extends SyncLists {
  /** whether the lists changed */
  changed: boolean;
  /**
   * The decision, to store: each received version that changed the lists or
   * stands after the merge (so a record that an earlier, unstored merge
   * already brought into memory is stored all the same), in the order received.
   */
  ops: ProfileOp[];
}

/**
 * The received records merged into the lists.
 * @param lists the local lists (not changed)
 * @param records checked records (see readSyncAnswer), in the order received
 */
export function mergeSyncRecords(lists: SyncLists, records: readonly SyncRecord[]): SyncMerge {
  const ops = recordOps(records);
  const before: ProfileFields = { ...lists, activeProfile: null, recent: [], place: null };
  const took = new Set<ProfileOp>();
  const after = applyProfileOps(before, ops, (op) => took.add(op));
  const profiles = after.profiles ?? [];
  const standing = new Map(profiles.map((p) => [p.id, p]));
  // The latest deletion of each id, before any pruning: a deletion stands even when a later one prunes its record.
  const latestDeletion = new Map(lists.tombstones.map((t) => [t.id, stampOrder(t.deletedAt)]));
  for (const op of ops) if (op.op === 'remove') latestDeletion.set(op.id, Math.max(latestDeletion.get(op.id) ?? 0, stampOrder(op.at)));
  const stands = (op: ProfileOp): boolean => {
    if (op.op === 'remove') return latestDeletion.get(op.id) === stampOrder(op.at);
    if (op.op !== 'put') return false;
    const here = standing.get(op.profile.id);
    return here !== undefined && compareVersions(profileVersion(here), profileVersion(op.profile)) === 0;
  };
  return { profiles, tombstones: after.tombstones, changed: after !== before, ops: ops.filter((op) => took.has(op) || stands(op)) };
}

/**
 * The profile operations of received records, in order: a deletion removes,
 * a profile is put whole; a record of another kind, without an id, or with
 * neither a deletion nor a payload is no operation.
 */
function recordOps(records: readonly SyncRecord[]): ProfileOp[] {
  const ops: ProfileOp[] = [];
  for (const r of records) {
    if (r.kind !== 'profile' || !r.id) continue;
    if (finite(r.deletedAt) && r.deletedAt !== 0) ops.push({ op: 'remove', id: r.id, at: r.deletedAt });
    else if (r.payload) ops.push({ op: 'put', profile: receivedProfile(r.payload, r.id, finite(r.updatedAt) ? r.updatedAt : 0) });
  }
  return ops;
}

/** A received payload as a profile: its keys in order, then the id and the time (each in its place when the payload has it). */
export function receivedProfile(payload: Omit<Profile, 'id'>, id: string, updatedAt: number): Profile {
  // As the spread would, but many times quicker for a large answer; Object.assign would take an own
  // "__proto__" key of a received payload for the prototype, so such a payload is spread.
  return Object.hasOwn(payload, '__proto__') ? { ...payload, id, updatedAt } : Object.assign({}, payload, { id, updatedAt });
}
