/**
 * Which of two versions of one profile stands, decided alike by every
 * computer and by the sync service, whatever order the versions reach them
 * in: the later stamp wins (by `stampOrder`, so a damaged stamp, one the clock
 * cannot pass, gives way to every sound one); at one stamp a deletion wins over a
 * profile; and of two profiles at one stamp, the one whose content reads
 * later as text. Two edits made from the same version on two computers get
 * the same stamp, so without the last rule each would keep its own for good.
 * Pure; the service of the browser tests loads this very module.
 */
import { stampOrder } from '../storage/clock';
import { isObject } from '../lib/records';

/** One version of a profile: a profile's content at its stamp, or a deletion. */
export interface Version {
  /** the stamp, ms since 1970, as stored or received */
  at: unknown;
  deleted: boolean;
  /** the profile or its travelling payload (its `id` and `updatedAt` are not content); ignored for a deletion */
  content?: unknown;
}

/** The offset a birth without one is read at on every device: India's, minutes east of UTC. */
export const READ_OFFSET_MINUTES = 330;

/** A birth as every device reads it: a missing offset at READ_OFFSET_MINUTES. */
export function readBirthOffset<B>(birth: B): B {
  if (!isObject(birth) || (birth.offsetMinutes !== null && birth.offsetMinutes !== undefined)) return birth;
  return { ...birth, offsetMinutes: READ_OFFSET_MINUTES };
}

const sortedKeys = (_key: string, v: unknown): unknown =>
  // fromEntries defines each key as its own, so a "__proto__" key stays a key.
  isObject(v)
    ? Object.fromEntries(
        Object.keys(v)
          .sort()
          .map((k) => [k, v[k]]),
      )
    : v;

/**
 * A profile's content as one text, the same on every device for the same
 * content: its keys sorted at every depth, without `id` and `updatedAt`,
 * and the birth as every device reads it.
 */
export function contentText(content: unknown): string {
  if (!isObject(content)) return JSON.stringify(content ?? null);
  const { id: _id, updatedAt: _at, ...rest } = content;
  if (Object.hasOwn(rest, 'birth')) rest.birth = readBirthOffset(rest.birth);
  return JSON.stringify(rest, sortedKeys);
}

/**
 * The order of two versions of one profile.
 * @returns negative when `a` gives way to `b`, positive when `a` wins, 0 for the same version
 */
export function compareVersions(a: Version, b: Version): number {
  const at = stampOrder(a.at) - stampOrder(b.at);
  if (at !== 0) return Math.sign(at);
  if (a.deleted !== b.deleted) return a.deleted ? 1 : -1;
  if (a.deleted) return 0;
  const ta = contentText(a.content);
  const tb = contentText(b.content);
  return ta < tb ? -1 : ta > tb ? 1 : 0;
}

/** A profile (or a profile's payload stamped `at`) as a version. */
export const profileVersion = (content: unknown, at: unknown = isObject(content) ? content.updatedAt : 0): Version => ({
  at,
  deleted: false,
  content,
});

/** A deletion at `at` as a version. */
export const deletionVersion = (at: unknown): Version => ({ at, deleted: true });

/** A sync record ({updatedAt, deletedAt, payload}) as a version: a deletion when it has a non-zero `deletedAt`. */
export function recordVersion(r: { updatedAt?: unknown; deletedAt?: unknown; payload?: unknown }): Version {
  return r.deletedAt ? deletionVersion(r.deletedAt) : profileVersion(r.payload, r.updatedAt);
}
