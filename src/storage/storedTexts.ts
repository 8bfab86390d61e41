/**
 * Stored texts parsed once: a record's text is read again at every write and
 * after it (to apply the operations to it, to tell whether it may be written
 * over, to show it), and a large one costs its parse each time. The last
 * text of each key is kept with its value, so the same text gives the same
 * value without a parse. That value is shared: its readers treat it as
 * read-only (a record's reader copies what it changes).
 */
import { jsonRewritable } from '../lib/records';

/** The last text parsed under each key and what it parsed to. */
const lastParsed = new Map<string, { text: string; value: unknown }>();

/**
 * The parsed JSON of a text stored under a key: the value given for the same
 * text before, else a new parse. Read-only.
 * @param key storage key the text was read from
 * @param text the stored text
 * @throws SyntaxError as JSON.parse, when the text is not JSON (nothing is kept then)
 */
export function parseStored(key: string, text: string): unknown {
  const last = lastParsed.get(key);
  if (last && last.text === text) {
    // Storage answers this very string until the key changes: the next compare is by identity, not of every character.
    last.text = text;
    return last.value;
  }
  const value: unknown = JSON.parse(text);
  lastParsed.set(key, { text, value });
  return value;
}

/**
 * Remembers the value a text just stored under a key parses to, so that
 * reading it back parses nothing.
 * @param value a value equal to JSON.parse(text) (read-only from then on)
 */
export function rememberParsed(key: string, text: string, value: unknown): void {
  lastParsed.set(key, { text, value });
}

/** The nesting within which a stored part is walked for its numbers; a deeper one is taken for one JSON does not write back. */
const REWRITE_MAX_DEPTH = 64;
/** The fields and items of records (two levels) are walked on their own, so parts kept from write to write are walked once. */
const REWRITE_PART_DEPTH = 2;
/** Parsed parts found to be written back as they were read. */
const rewritableParts = new WeakSet<object>();

/**
 * Whether JSON writes a parsed stored value back as it was read: no number
 * in it is past the double range (1e999 parses as Infinity and is written
 * as null). A part found so is remembered, so an unchanged part is walked once.
 */
export function rewritableOnce(value: unknown, depth = 0): boolean {
  if (typeof value === 'number') return Number.isFinite(value);
  if (typeof value !== 'object' || value === null) return true;
  if (rewritableParts.has(value)) return true;
  const ok =
    depth < REWRITE_PART_DEPTH
      ? Object.values(value).every((part) => rewritableOnce(part, depth + 1))
      : jsonRewritable(value, REWRITE_MAX_DEPTH);
  if (ok) rewritableParts.add(value);
  return ok;
}

/**
 * Walks a parsed stored value's fields for rewritableOnce while `more` says
 * there is time (one at least), ahead of the first write that asks.
 * @returns undefined once every field is walked, else what is left to walk
 */
export function rewritableFrom(value: unknown, more: () => boolean): unknown {
  if (typeof value !== 'object' || value === null) return undefined;
  const fields = Object.values(value);
  let i = 0;
  do rewritableOnce(fields[i++], 1);
  while (i < fields.length && more());
  // (A record whose fields are all walked is then found at once.)
  return i < fields.length ? Object.fromEntries(Object.entries(value).slice(i)) : undefined;
}

/** The parsed values each reader has accepted; a parsed value never changes, so the verdict holds. */
const accepted = new WeakMap<(value: unknown) => boolean, WeakSet<object>>();

/**
 * Whether a reader accepts a parsed stored value, asked once per value and
 * reader (an accepted value is remembered; a refused one is asked again).
 * @param value a value parseStored gave
 * @param accepts a pure check of a parsed value
 */
export function acceptedOnce(value: unknown, accepts: (value: unknown) => boolean): boolean {
  if (typeof value !== 'object' || value === null) return accepts(value);
  let known = accepted.get(accepts);
  if (known?.has(value)) return true;
  if (!accepts(value)) return false;
  if (!known) accepted.set(accepts, (known = new WeakSet()));
  known.add(value);
  return true;
}
