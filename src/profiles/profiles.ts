/**
 * Profile records and deletion records (tombstones): making them, and the
 * filters applied when the settings are loaded. Pure: the clock's instant and
 * the randomness source are arguments with defaults.
 */
import { listField } from '../lib/records';
import { stampOrder } from '../storage/clock';

/** Birth data as the profile editor writes it; times are local civil time. */
export interface BirthDetails {
  date: string | null;
  time: string | null;
  lat: number | null;
  lon: number | null;
  offsetMinutes: number;
  tz: string | null;
  place: string | null;
}

/** Vimshottari lords as recorded in older data; never written by this system. */
export interface StatedDasha {
  maha?: string;
  antar?: string;
  pratyantar?: string;
  stated?: boolean;
}

/** One person's chart data. `natal` and `dasha` are older data, read only as stand-ins. */
export interface Profile {
  id: string;
  name: string;
  lagnaSign: number;
  moonSign: number;
  natal?: Record<string, number>;
  updatedAt?: number;
  birth?: BirthDetails | null;
  dasha?: StatedDasha;
}

/**
 * The active profile: the one whose id is `activeProfile`, else the first.
 * @returns the profile, or null when the list is empty
 */
export function activeProfileOf(s: { profiles: readonly Profile[] | null; activeProfile: string | null }): Profile | null {
  const list = listField(s.profiles);
  return list.find((p) => p?.id === s.activeProfile) ?? list[0] ?? null;
}

/** The record of a deleted profile: its id and the deletion time in ms since 1970. */
export interface Tombstone {
  id: string;
  deletedAt: number;
}

/** How long a tombstone is kept: 90 days in ms. */
export const TOMBSTONE_KEEP_MS = 90 * 86_400_000;

/** The profile list of a first start: no sample profile is made. */
export const DEFAULT_PROFILES: readonly Profile[] = Object.freeze([]);

/** Ids of the sample profiles that earlier versions created at first start. */
export const SAMPLE_PROFILE_IDS: readonly string[] = Object.freeze(['p-sample-1', 'p-sample-2', 'p-sample-3']);
const SAMPLE_IDS: ReadonlySet<unknown> = new Set(SAMPLE_PROFILE_IDS);

type UuidSource = { randomUUID?: () => string; getRandomValues?: (bytes: Uint8Array) => Uint8Array } | null | undefined;

/** Up to 8 base-36 characters from the fraction of a random number in [0, 1). */
function randomRun(random: () => number): string {
  return random().toString(36).slice(2, 10);
}

/**
 * A new profile id: "p-", the time in base 36, "-", and 16 hex digits of a
 * random UUID or of 8 random bytes (or two random base-36 runs where neither
 * facility exists).
 * @param nowMs time in ms since 1970 (default now)
 * @param source the random-UUID provider (default the page's crypto)
 * @param random random numbers in [0, 1) for the fallback (default Math.random)
 */
export function newProfileId(
  nowMs: number = Date.now(),
  source: UuidSource = globalThis.crypto,
  random: () => number = Math.random,
): string {
  let tail: string;
  if (typeof source?.randomUUID === 'function') {
    tail = source.randomUUID().replace(/-/g, '').slice(0, 16).toLowerCase();
  } else if (typeof source?.getRandomValues === 'function') {
    // Pages that are not secure have no randomUUID, but still have getRandomValues: 64 bits.
    tail = Array.from(source.getRandomValues(new Uint8Array(8)), (b) => b.toString(16).padStart(2, '0')).join('');
  } else {
    tail = randomRun(random) + randomRun(random);
  }
  return `p-${nowMs.toString(36)}-${tail}`;
}

/**
 * A new, unsaved profile with no birth data.
 * @param name display name (default "New profile")
 * @param nowMs its `updatedAt`, ms since 1970 (default now)
 */
export function newProfile(name = 'New profile', nowMs: number = Date.now()): Profile {
  return { id: newProfileId(nowMs), name, lagnaSign: 0, moonSign: 0, natal: {}, updatedAt: nowMs };
}

/**
 * The list without the sample profiles of earlier versions, except samples the
 * user completed with a birth date; order kept.
 * @param profiles stored profile list (default empty)
 * @returns the same list when it holds no such sample, else a filtered copy
 */
export function dropSampleProfiles(profiles: readonly Profile[] = []): Profile[] {
  const kept = (p: Profile): boolean => !SAMPLE_IDS.has(p?.id) || Boolean(p?.birth?.date);
  return profiles.every(kept) ? (profiles as Profile[]) : profiles.filter(kept);
}

/**
 * The profiles that no deletion covers: those without a tombstone, or changed
 * strictly after it (a missing `updatedAt` counts as 0; times compared by
 * `stampOrder`); order kept.
 * @param profiles profile list (default empty)
 * @param tombstones deletion records (default empty)
 * @returns the same list when there are no tombstones, else a filtered copy
 */
export function applyTombstones(profiles: readonly Profile[] = [], tombstones: readonly Tombstone[] = []): Profile[] {
  if (tombstones.length === 0) return profiles as Profile[];
  const deleted = new Map<string, number>();
  for (const t of tombstones) deleted.set(t.id, Math.max(deleted.get(t.id) ?? -Infinity, stampOrder(t.deletedAt)));
  return profiles.filter((p) => {
    const at = deleted.get(p.id);
    return at === undefined || stampOrder(p.updatedAt) > at;
  });
}
