/**
 * The records of the profile sync, pure: what a device sends, how a received
 * record is checked, and which versions the service is known to hold
 * afterwards (the merge of received records is syncMerge's).
 */
import type { ProfileFields } from '../profiles/profileOps';
import { PROFILE_MAX_CHARS, PROFILE_MAX_DEPTH } from '../profiles/profileOps';
import type { BirthDetails, Profile, Tombstone } from '../profiles/profiles';
import { compareVersions, profileVersion, readBirthOffset } from '../profiles/versionOrder';
import { stampOrder } from '../storage/clock';
import { plausibleCursor, type SyncedVersions } from './record';
import { count, finite, isObject, jsonWithin } from '../lib/records';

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

/** The longest profile id accepted from the service, in characters. */
const MAX_ID_CHARS = 200;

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
    numberOrNull(v.offsetMinutes) &&
    textOrNull(v.tz) &&
    textOrNull(v.place)
  );
}

/** Why a record cannot travel (another device could not read it), as the page says it. */
export const RECORD_FAULTS = Object.freeze({
  record: 'no profile details',
  size: 'more nesting or text than a profile may hold',
  id: 'no usable id',
  time: 'a change time that is not a time',
  name: 'a name that is not text',
  sign: 'a lagna or moon rashi outside the twelve',
  birth: 'birth details of the wrong kind',
  natal: 'natal positions that are not numbers',
  dasha: 'dasha lords that are not a record',
});

/** Why a record cannot travel (see RECORD_FAULTS). */
export type RecordFault = keyof typeof RECORD_FAULTS;

/** Why a payload is not a profile every view can draw, or null when it is one. */
function payloadFault(v: unknown): RecordFault | null {
  if (!isObject(v)) return 'record';
  if (typeof v.name !== 'string') return 'name';
  if (!signIndex(v.lagnaSign) || !signIndex(v.moonSign)) return 'sign';
  if (!isBirth(v.birth)) return 'birth';
  if (v.natal !== undefined && !(isObject(v.natal) && Object.values(v.natal).every(finite))) return 'natal';
  if (v.dasha !== undefined && !isObject(v.dasha)) return 'dasha';
  return null;
}

/** The most records one sync answer may bring; a larger one is refused whole. */
export const MAX_ANSWER_RECORDS = 20_000;
/** The largest sync answer body taken, in bytes; a larger one is refused unread. */
export const MAX_ANSWER_BYTES = 16 * 2 ** 20;

/** A sync answer that passed every check. */
export interface SyncAnswer {
  /** the records that passed their check */
  records: SyncRecord[];
  /** how many received records of the protocol could not be read and were left out */
  unreadable: number;
  cursor: number;
  more: boolean;
  applied: number;
}

/** What the answer is checked against. */
export interface SyncRequestFacts {
  /** the cursor sent */
  since: number;
  /** how many records were sent */
  sent: number;
}

/** Why an answer was not taken: not of the protocol, or more records than one answer may bring. */
export type AnswerFault = 'unreadable' | 'too_many';

/**
 * One record checked as every device checks it, received or about to be
 * sent: a usable id, a time, and a deletion time or a profile payload.
 * @returns the record as it travels (an id inside the payload dropped), or why it cannot
 */
export function checkRecord(r: unknown): SyncRecord | RecordFault {
  if (!isObject(r)) return 'record';
  // Bounded before anything else reads it: a record past them could stop every reader.
  if (!jsonWithin(r, PROFILE_MAX_DEPTH, PROFILE_MAX_CHARS)) return 'size';
  if (typeof r.id !== 'string' || r.id === '' || r.id.length > MAX_ID_CHARS) return 'id';
  if (!finite(r.updatedAt) || r.updatedAt < 0) return 'time';
  if (r.deletedAt !== undefined && r.deletedAt !== null && r.deletedAt !== 0) {
    if (!finite(r.deletedAt) || r.deletedAt < 0) return 'time';
    return { kind: 'profile', id: r.id, updatedAt: r.updatedAt, deletedAt: r.deletedAt, payload: null };
  }
  const fault = payloadFault(r.payload);
  if (fault) return fault;
  const { id: _drop, ...payload } = r.payload as Profile;
  // A birth with no offset is read at India's, as every birth is.
  if (payload.birth) payload.birth = readBirthOffset(payload.birth);
  return { kind: 'profile', id: r.id, updatedAt: r.updatedAt, payload };
}

const checked = (r: SyncRecord | RecordFault): r is SyncRecord => typeof r === 'object';

/**
 * Checks a sync answer before anything of it is used. The envelope is checked
 * whole: `records` a list, `cursor` a plausible time no earlier than the one
 * sent, `more` a boolean that promises progress, and `applied` a count of at
 * most the records sent. Each record is checked on its own: one that cannot
 * be read is left out and counted, so that the others are merged and the
 * cursor moves past it (else the service would send it again at every sync).
 * A record of a kind other than "profile", from a later protocol, is left out
 * and not counted.
 * @param answer the answer's parsed body
 * @param facts what was sent
 * @returns the checked answer, or why it cannot be taken
 */
export function readSyncAnswer(answer: unknown, facts: SyncRequestFacts): SyncAnswer | AnswerFault {
  if (!isObject(answer) || !Array.isArray(answer.records)) return 'unreadable';
  const { cursor, more, applied } = answer;
  if (!plausibleCursor(cursor)) return 'unreadable';
  if (typeof more !== 'boolean' || !count(applied) || applied > facts.sent) return 'unreadable';
  if (answer.records.length > MAX_ANSWER_RECORDS) return 'too_many';
  const records: SyncRecord[] = [];
  let unreadable = 0;
  for (const r of answer.records as unknown[]) {
    if (isObject(r) && r.kind !== 'profile') continue;
    const record = checkRecord(r);
    if (checked(record)) records.push(record);
    else unreadable++;
  }
  // "More" with nothing new and no later cursor would be asked for again and again.
  if (more && records.length === 0 && cursor <= facts.since) return 'unreadable';
  // A cursor lower than the one sent (a service restored from an older copy, say) never moves this one back.
  return { records, unreadable, cursor: Math.max(cursor, facts.since), more, applied };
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
 * each in list order, and each only when it passes the check that received
 * records pass (one that fails stays on this device: sent, it would stop
 * every other device's sync). Versions are compared, not clocks, so an edit
 * made on a computer whose clock runs behind, or made while a sync was in
 * flight, is still sent. With nothing known (the first sync of a sign-in)
 * everything goes.
 * @param lists the local profiles and tombstones
 * @param synced what the service holds, from the stored sign-in
 */
export function syncOutbox(lists: SyncLists, synced: SyncedVersions): SyncRecord[] {
  // A deletion that lost to a later edit (the profile came back) is settled: it is never sent again.
  const changedAt = new Map(lists.profiles.map((p) => [p.id, stampOrder(p.updatedAt)]));
  const standing = lists.tombstones.filter((t) => !((changedAt.get(t.id) ?? -Infinity) > stampOrder(t.deletedAt)));
  const local = [...lists.profiles.map(profileRecord), ...standing.map(deletionRecord)];
  return local
    .filter((r) => !isHeld(r, synced))
    .map(checkRecord)
    .filter(checked);
}

/** Whether the service is known to hold a record: the same profile version, or a deletion at least as late. */
function isHeld(r: SyncRecord, synced: SyncedVersions): boolean {
  return r.payload === null ? synced[deletionKey(r.id)] >= (r.deletedAt ?? 0) : synced[profileKey(r.id)] === r.updatedAt;
}

/**
 * How many of the records sent the next sync sends again: those of them whose
 * profile or deletion still differs from what the service is known to hold.
 * @param sent the records sent
 * @param lists the lists after the merge
 * @param synced what the service holds after the exchange
 */
export function sentAgain(sent: readonly SyncRecord[], lists: SyncLists, synced: SyncedVersions): number {
  const key = (r: SyncRecord): string => (r.payload === null ? deletionKey(r.id) : profileKey(r.id));
  const again = new Set(syncOutbox(lists, synced).map(key));
  return sent.filter((r) => again.has(key(r))).length;
}

/** The local profiles and deletions that cannot travel, each as why. */
export interface HeldBack {
  profiles: RecordFault[];
  deletions: RecordFault[];
}

/** Why each local profile and deletion that fails the check of every device stays here. */
export function heldBack(lists: SyncLists): HeldBack {
  const faults = (records: SyncRecord[]): RecordFault[] => records.map(checkRecord).filter((r): r is RecordFault => !checked(r));
  return { profiles: faults(lists.profiles.map(profileRecord)), deletions: faults(lists.tombstones.map(deletionRecord)) };
}

/**
 * What the service holds after an exchange: the versions sent, then the
 * versions received, over what was known; only ids still in the lists are
 * kept. A received profile at the stamp of a different version listed here
 * (which won the tie) leaves its id unknown, so that version is sent.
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
  // A map while it is changed: a record of many keys made one key at a time is much slower.
  const next = new Map(Object.entries(synced));
  for (const r of sent) {
    if (r.deletedAt) next.set(deletionKey(r.id), r.deletedAt);
    else next.set(profileKey(r.id), r.updatedAt);
  }
  const listed = new Map(lists.profiles.map((p) => [p.id, p]));
  for (const r of received) {
    const here = listed.get(r.id);
    if (r.deletedAt) next.set(deletionKey(r.id), r.deletedAt);
    else if (
      here?.updatedAt === r.updatedAt &&
      !sameFields(here, r.payload) &&
      compareVersions(profileVersion(here), profileVersion(r.payload, r.updatedAt)) !== 0
    ) {
      next.delete(profileKey(r.id));
    } else next.set(profileKey(r.id), r.updatedAt);
  }
  const keep = new Set([...lists.profiles.map((p) => profileKey(p.id)), ...lists.tombstones.map((t) => deletionKey(t.id))]);
  const out: SyncedVersions = {};
  for (const [key, at] of next) if (keep.has(key)) out[key] = at;
  return out;
}

/**
 * Whether a listed profile holds the very values of a received payload, as
 * the one the merge made of it does: then it is that version, known without
 * writing out the content of either (a first sync of a large account asks
 * this of every profile).
 */
function sameFields(here: Profile, payload: SyncRecord['payload']): boolean {
  if (!payload) return false;
  const content = (v: object) => Object.keys(v).filter((k) => k !== 'id' && k !== 'updatedAt');
  const mine = here as unknown as Record<string, unknown>;
  const theirs = payload as unknown as Record<string, unknown>;
  const keys = content(theirs);
  return content(mine).length === keys.length && keys.every((k) => Object.hasOwn(mine, k) && mine[k] === theirs[k]);
}

/** The lists of a record that holds profiles (a list that is missing counts as empty). */
export function syncListsOf(s: Pick<ProfileFields, 'profiles' | 'tombstones'>): SyncLists {
  return {
    profiles: Array.isArray(s.profiles) ? s.profiles : [],
    tombstones: Array.isArray(s.tombstones) ? s.tombstones : [],
  };
}
