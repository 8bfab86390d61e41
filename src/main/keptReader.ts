/** A reader of the profile that does not read the same instant twice in a row. */
import type { ProfileReader } from '../analysis';

/**
 * Wraps a reader so that the instant last read is not read again: the day's
 * area reading reads its own instant for its areas, then at once as the
 * first of its samples. Only the last instant is kept, so that a long
 * outlook's samples hold no more than one reading.
 * @param reader the reader to ask
 * @returns a reader of the same profile giving the same answers
 */
export function keptReader(reader: ProfileReader): ProfileReader {
  let last: { ms: number; read: ReturnType<ProfileReader['readAt']> } | null = null;
  return {
    profile: reader.profile,
    readAt(t) {
      const ms = t.getTime();
      if (last?.ms !== ms) last = { ms, read: reader.readAt(t) };
      return last.read;
    },
  };
}
