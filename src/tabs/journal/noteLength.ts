/**
 * How long a note may be, and how much of one the list draws. The layout of
 * one paragraph costs more than its length: a paragraph of Devanagari words,
 * the costliest text measured, lays out in about 30 ms at 20,000 characters
 * and 240 ms at 50,000 (drawn with its blanks kept as `break-spaces`; as
 * `pre-wrap` seven times slower). So a note is drawn cut to `SHOWN_LENGTH`
 * characters until the user asks for the whole of it, and the box files
 * notes of at most `NOTE_LIMIT` characters: at that length the whole note
 * draws, and a key typed at the end of a box that full is laid out, within
 * the Journal's targets (bench/page.bench.mjs).
 */

/** The most characters (UTF-16 code units, as the text area counts them) a note filed from the box may hold. */
export const NOTE_LIMIT = 25_000;

/** The characters of a note drawn until the user asks for all of it. */
export const SHOWN_LENGTH = 1000;

const grouped = (n: number): string => n.toLocaleString('en-GB');

/** Where a long note is cut: at a blank near the length when there is one, never inside a surrogate pair. */
function cutAt(text: string): number {
  const blank = Math.max(text.lastIndexOf(' ', SHOWN_LENGTH), text.lastIndexOf('\n', SHOWN_LENGTH));
  if (blank >= SHOWN_LENGTH * 0.85) return blank;
  const code = text.charCodeAt(SHOWN_LENGTH - 1);
  return code >= 0xd800 && code <= 0xdbff ? SHOWN_LENGTH - 1 : SHOWN_LENGTH;
}

/**
 * The part of a note the list draws.
 * @param text the note as stored
 * @param whole true when the user asked to see all of it
 * @returns the text to draw, and whether it was cut
 */
export function shownNote(text: string, whole: boolean): { text: string; cut: boolean } {
  if (whole || text.length <= SHOWN_LENGTH) return { text, cut: false };
  return { text: text.slice(0, cutAt(text)), cut: true };
}

/** The label of the button that shows a cut note whole. */
export function wholeNoteLabel(length: number): string {
  return `Show the whole note (${grouped(length)} characters)`;
}

/** The message under a box holding more than a note may, or null when it may be filed. */
export function overLimitMessage(length: number): string | null {
  if (length <= NOTE_LIMIT) return null;
  return `A note holds at most ${grouped(NOTE_LIMIT)} characters; this one has ${grouped(length)}. Shorten it to file it.`;
}
