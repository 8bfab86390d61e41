/** The combination reading as a plain-text file: its layout and its name. */
import { wrapText } from '../../format/format';
import type { CombinationReading } from './reading';

/** The width every wrapped line of the file keeps to, prefix included. */
export const TEXT_WIDTH = 78;
const RULE = '─'.repeat(60);
const FIRST = '  · ';
const NEXT = '    ';

/**
 * A text wrapped greedily at white space to 78 columns minus the first
 * prefix, the first line prefixed with `first`, every further line with `next`.
 * @returns the lines (none for a blank text); a word longer than the width stands alone
 */
export function bulletLines(text: string, first = FIRST, next = NEXT): string[] {
  const wrapped = wrapText(text, TEXT_WIDTH - first.length);
  if (!wrapped) return [];
  return wrapped.split('\n').map((l, i) => (i === 0 ? first : next) + l);
}

const plain = (text: string): string => text.split('**').join('');

/**
 * The reading as the text of a file: title, rule, headline, what it is read
 * for, the sections in capitals with their lines as bullets, the caveats, and
 * the closing rule and line. Lines are joined by line feeds, with none at the end.
 * @param opts lagnaName (Sanskrit name of the lagna, or null) and when (a date text, or null)
 * @returns the text; empty for an empty reading
 */
export function combinationText(reading: CombinationReading, opts: { lagnaName?: string | null; when?: string | null } = {}): string {
  if (reading.empty) return '';
  const read = opts.lagnaName ? `Read for ${opts.lagnaName} lagna` : 'No lagna set';
  const out = ['KORVAN · combination reading', RULE, reading.headline, opts.when ? `${read} · ${opts.when}` : read, ''];
  for (const s of reading.sections) {
    out.push(s.title.toUpperCase());
    for (const l of s.lines) out.push(...bulletLines(plain(l.text)));
    if (s.note) out.push(...bulletLines(plain(s.note), NEXT, NEXT));
    out.push('');
  }
  if (reading.caveats.length) {
    out.push('WHAT THIS DOES NOT SAY');
    for (const c of reading.caveats) out.push(...bulletLines(plain(c)));
    out.push('');
  }
  out.push(RULE, 'Composed from the classical repository, not generated.');
  return out.join('\n');
}

/**
 * The file name of a reading: "korvan-", its headline in lower case with
 * every other run of characters made one "-", cut to 44 characters and
 * trimmed of one "-" at each end ("reading" when nothing is left), ".txt".
 * @returns e.g. "korvan-surya-and-shani-in-the-same-rashi-in-the-10t.txt"
 */
export function readingFileName(reading: CombinationReading): string {
  let s = reading.headline
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .slice(0, 44);
  if (s.startsWith('-')) s = s.slice(1);
  if (s.endsWith('-')) s = s.slice(0, -1);
  return `korvan-${s || 'reading'}.txt`;
}
