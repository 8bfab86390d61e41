/**
 * JSON records in local storage. Reads fall back instead of failing; a stored
 * text that does not parse, that parses to a value of the wrong type, or that
 * a write could not store back as it was, is set aside before anything is
 * written over it, so a damaged record is never lost; a write that fails
 * says why.
 *
 * The mechanisms, and what each is for:
 * 1. One owner in each window (storeWindow): one record object of each key
 *    for the page's life, in one registry, and one listener of the `storage`
 *    event that tells the records, then the frame.
 * 2. Each window's log (log, record): a change is an operation appended at
 *    once under a key only its window writes, so a crash loses nothing and
 *    no window waits for another.
 * 3. One writer (writer, lease, fold): the holder of one origin-wide Web
 *    Lock, or the window holding the lease where there are none, folds every
 *    log into the stored records and marks how far; windows trim their own
 *    logs, and the writer removes a gone window's.
 * 4. Keep-aside (here): what a write could not store back as it was is
 *    copied under `<key>.corrupt` first.
 * 5. The stamp clock (clock): one order of changes that never runs back, so
 *    operations apply alike in any order and twice.
 * 6. Texts kept from write to write (jsonTexts, storedTexts): a large record
 *    is written and read back without serializing or parsing its unchanged parts.
 * 7. Beside a window of the version before (log, fold, storeWindow, lease):
 *    the logs are under names that page leaves alone, its waiting lists are
 *    read into every view and folded once it is gone, the writer folds under
 *    the record's own lock that page writes under, and a writer that goes
 *    just after a fold leaves those changes in a list of that page's form.
 */

import { writesRefused, writeTried } from './backing';
import { pageStorage } from './pageStorage';
import { pageWindow } from './storeWindow';
import { writtenJson } from './jsonTexts';
import { acceptedOnce, parseStored, rememberParsed, rewritableOnce } from './storedTexts';

/** Where an unreadable stored text is kept before its key is written again. */
export function corruptKey(key: string): string {
  return `${key}.corrupt`;
}

/**
 * Why a write did not happen: storage is `full`, `unavailable` (disabled or
 * denied), the stored text was unreadable and could not be copied aside
 * (`unkept`: it is left as it is), or the browser `refused` it otherwise.
 */
export type WriteFailure = 'full' | 'unavailable' | 'unkept' | 'refused';

/**
 * The parsed JSON stored under a key, parsed once per distinct text (see
 * storedTexts): the same text answers the same value, which is read-only.
 * @param key storage key
 * @param fallback answered when the key is absent, holds JSON null, or reading or parsing throws
 * @param store the storage read (default the page's)
 */
export function readStored<T>(key: string, fallback: T, store: Storage | null = pageStorage()): T {
  try {
    const text = store?.getItem(key);
    if (text === null || text === undefined) return fallback;
    const value = parseStored(key, text) as T | null;
    return value === null ? fallback : value;
  } catch {
    return fallback;
  }
}

/**
 * Whether a JSON text may hold a number past the double range: a digit with
 * an exponent of three digits or more, or 309 digits in a row. One scan of
 * the text, so that a large record is walked for its numbers only when it may.
 */
function mayOverflow(text: string): boolean {
  return /\d[eE]\+?\d{3}|\d{309}/.test(text);
}

/** Raised when an unreadable stored text could not be copied aside. */
class UnkeptError extends Error {}

/**
 * Whether a key's stored text is one the record can read and write back as
 * it was: JSON of an accepted value holding no number past the double range,
 * or JSON null.
 */
function readable(key: string, text: string, accepts: (value: unknown) => boolean): boolean {
  try {
    const value = parseStored(key, text);
    return value === null || ((!mayOverflow(text) || rewritableOnce(value)) && acceptedOnce(value, accepts));
  } catch {
    return false;
  }
}

/**
 * Copies an unreadable stored text aside (see keepAside); throws
 * UnkeptError when the copy cannot be stored.
 */
function keepUnreadable(store: Storage, key: string, accepts: (value: unknown) => boolean): void {
  const text = store.getItem(key);
  if (text !== null && !readable(key, text, accepts) && !keepAside(store, key, text)) throw new UnkeptError(key);
}

/**
 * Copies a stored text aside under the key's `.corrupt` name (a later one
 * beside it when that holds another text), once per distinct text, and says
 * so in the console.
 * @returns whether the text is kept there
 */
export function keepAside(store: Storage, key: string, text: string): boolean {
  let aside = corruptKey(key);
  const held = store.getItem(aside);
  if (held === text) return true;
  if (held !== null) aside = `${aside}.${Date.now()}`;
  try {
    store.setItem(aside, text);
  } catch {
    return false;
  }
  console.warn(`korvan: the stored "${key}" was not readable whole; its text is kept under "${aside}"`);
  return true;
}

/** Why storage refused a write, from what it threw. */
export function failureOf(err: unknown): WriteFailure {
  if (err instanceof UnkeptError) return 'unkept';
  const name = err instanceof Error || err instanceof DOMException ? err.name : '';
  if (name === 'QuotaExceededError' || name === 'NS_ERROR_DOM_QUOTA_REACHED') return 'full';
  if (name === 'SecurityError') return 'unavailable';
  return 'refused';
}

export const anyValue = (): boolean => true;

/**
 * Stores a value as JSON under a key, first copying aside a stored text that
 * the record cannot read. The text is made from the parts of earlier writes
 * that are unchanged, and reading it back parses nothing (see jsonTexts).
 * @param key storage key
 * @param value any JSON-serialisable value, read-only from then on
 * @param accepts whether a parsed stored value is of the record's type (default: any)
 * @param store the storage written (default the page's)
 * @returns null when stored, else why not (the stored text is then unchanged)
 */
export function storeValue(
  key: string,
  value: unknown,
  accepts: (value: unknown) => boolean = anyValue,
  store: Storage | null = pageStorage(),
): WriteFailure | null {
  try {
    const refused = writesRefused();
    if (refused) return refused;
    if (!store) return 'unavailable';
    keepUnreadable(store, key, accepts);
    const written = writtenJson(value);
    if (!written) {
      store.setItem(key, JSON.stringify(value));
      return null;
    }
    store.setItem(key, written.text);
    rememberParsed(key, written.text, written.parsed);
    return null;
  } catch (err) {
    return failureOf(err);
  } finally {
    writeTried();
  }
}

/**
 * Calls `listener`, the frame's, each time another window's change has
 * reached this page's records: with the key of the record it changes (null:
 * storage was cleared).
 */
export function onStoredElsewhere(listener: (recordKey: string | null) => void): void {
  pageWindow().onChange = listener;
}

/** Resolves once every write this page has queued is done, those queued meanwhile included. */
export function writesSettled(): Promise<void> {
  return pageWindow().settled();
}
