/**
 * Shared text forms: instants in British English in the place's zone, spans,
 * ordinals, markup escaping and plain-text wrapping.
 */
import { ordinal } from '../lib/text';

const DASH = '—';

/** The month names, January first. */
export const MONTH_NAMES: readonly string[] = Object.freeze([
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
]);

/** Weekday initials, Monday first. */
export const WEEK_LETTERS: readonly string[] = Object.freeze(['M', 'T', 'W', 'T', 'F', 'S', 'S']);

type Fields = Omit<Intl.DateTimeFormatOptions, 'timeZone'>;

// Building an Intl formatter is costly and the clock formats every second,
// so each (zone, fields) pair is built once for the page's life.
const formatters = new Map<string, Intl.DateTimeFormat>();

/**
 * The cached "en-GB" formatter for a zone and a set of fields; a zone that the
 * platform rejects falls back to the computer's own zone, also cached.
 * @param tz IANA zone name (empty or null = the computer's zone)
 * @param fields Intl date fields
 */
export function formatterFor(tz: string | null | undefined, fields: Fields): Intl.DateTimeFormat {
  const key = `${tz ?? ''}${JSON.stringify(fields)}`;
  let f = formatters.get(key);
  if (!f) {
    try {
      f = new Intl.DateTimeFormat('en-GB', tz ? { ...fields, timeZone: tz } : fields);
    } catch {
      f = new Intl.DateTimeFormat('en-GB', fields);
    }
    formatters.set(key, f);
  }
  return f;
}

type Instant = Date | number | null | undefined;

/** How many texts of one form are kept: a render formats a few hundred instants, most of them again the next time. */
const TEXTS_KEPT = 2048;

/** One form of a finite instant, ms, in a zone; an Intl format costs far more than a lookup, and a render formats the same ends again. */
function keptForm(fields: Fields): (ms: number, tz?: string | null) => string {
  const texts = new Map<string, string>();
  return (ms, tz) => {
    const key = `${ms}|${tz ?? ''}`;
    let text = texts.get(key);
    if (text === undefined) {
      text = formatterFor(tz, fields).format(ms);
      if (texts.size >= TEXTS_KEPT) texts.clear();
      texts.set(key, text);
    }
    return text;
  };
}

function dateForm(fields: Fields): (t: Instant, tz?: string | null) => string {
  const form = keptForm(fields);
  return (t, tz) => {
    if (t === null || t === undefined || t === 0) return DASH;
    const ms = new Date(t).getTime();
    return Number.isFinite(ms) ? form(ms, tz) : DASH;
  };
}

// 'h23' keeps midnight at 00:xx; the 12-hour switch alone can print 24:05.
const HM: Fields = { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' };

/** Hour and minute in the zone, 24-hour clock ("00:05"); "—" when the instant is missing or 0. */
export const time = dateForm(HM);
/** Hour, minute and second in the zone, 24-hour clock ("00:05:09"); "—" when missing. */
export const timeSec = dateForm({ ...HM, second: '2-digit' });
/** Two-digit day and short month in the zone ("07 Mar"); "—" when missing. */
export const dayMon = dateForm({ day: '2-digit', month: 'short' });
/** Two-digit day, short month and full year in the zone ("07 Mar 2026"); "—" when missing. */
export const dayMonYear = dateForm({ day: '2-digit', month: 'short', year: 'numeric' });
/** Short month and full year in the zone ("Mar 2026"); "—" when missing. */
export const monYear = dateForm({ month: 'short', year: 'numeric' });
/** Short weekday, two-digit day and short month in the zone ("Sat 07 Mar"); "—" when missing. */
export const weekdayDate = dateForm({ weekday: 'short', day: '2-digit', month: 'short' });

/** The calendar day of an instant in the zone, as a key to compare days by. */
const localDay = keptForm({ year: 'numeric', month: '2-digit', day: '2-digit' });
const weekdayShort = keptForm({ weekday: 'short' });

/**
 * The calendar day that a view's times are read against: a time on it reads
 * plain, a time on any other day carries its weekday. null when no day is
 * (every time carries its weekday). Made by `dayOf`; compared only by `timeOn`.
 */
export type DayMark = string | null;

/**
 * The calendar day of the zone that an instant falls on, as a `DayMark`.
 * @param t the instant; null for an invalid one
 * @param tz the place's zone
 */
export function dayOf(t: Date, tz?: string | null): DayMark {
  const ms = t.getTime();
  return Number.isFinite(ms) ? localDay(ms, tz) : null;
}

/**
 * The one form of a time shown against a day: HH:MM, with the short weekday
 * of its own day ("Fri 00:38") when it falls on another calendar day of the
 * zone than `on`, so that tonight's 00:38 never reads as this morning's.
 * @param t the time; "—" when missing
 * @param on the day it is read against (`dayOf`); null dates every time
 * @param tz the place's zone
 */
export function timeOn(t: Instant, on: DayMark, tz?: string | null): string {
  const text = time(t, tz);
  if (text === DASH) return text;
  const ms = new Date(t as Date | number).getTime();
  return on !== null && localDay(ms, tz) === on ? text : `${weekdayShort(ms, tz)} ${text}`;
}

/**
 * The time of an end read at an instant: `timeOn` against the instant's own
 * day ("Fri 15:12" read on a Thursday), so that tomorrow's 15:12 does not
 * read as already over.
 * @param end the end; "—" when missing
 * @param at the reading instant (an invalid one dates nothing)
 * @param tz the place's zone
 */
export function endTime(end: Instant, at: Date, tz?: string | null): string {
  const on = dayOf(at, tz);
  return on === null ? time(end, tz) : timeOn(end, on, tz);
}

/**
 * Start and end joined by an en dash: the start as `timeOn` the day, the end
 * with its weekday when it falls on another calendar day than the start
 * ("Tue 11:20–13:04" read on a Monday, "23:10–Tue 00:46").
 * @param on the day the span is read against (`dayOf`)
 */
export function timeSpanOn(start: Instant, end: Instant, on: DayMark, tz?: string | null): string {
  const valid = (start instanceof Date || typeof start === 'number') && time(start, tz) !== DASH;
  return `${timeOn(start, on, tz)}–${timeOn(end, valid ? dayOf(new Date(start), tz) : on, tz)}`;
}

/** `timeSpanOn` against the day of a reading instant. */
export function timeSpanAt(start: Instant, end: Instant, at: Date, tz?: string | null): string {
  return timeSpanOn(start, end, dayOf(at, tz), tz);
}

const pad2 = (n: number): string => String(n).padStart(2, '0');

/**
 * A span as a compact countdown: "1d 01h", "1h 02m", "1m 05s" or "9s".
 * @param ms span in milliseconds
 * @returns "—" when missing or not finite, "now" when negative
 */
export function duration(ms: number | null | undefined): string {
  if (ms === null || ms === undefined || !Number.isFinite(ms)) return DASH;
  if (ms < 0) return 'now';
  const s = Math.floor(ms / 1000);
  const days = Math.floor(s / 86400);
  const hours = Math.floor((s % 86400) / 3600);
  const minutes = Math.floor((s % 3600) / 60);
  const seconds = s % 60;
  if (days > 0) return `${days}d ${pad2(hours)}h`;
  if (hours > 0) return `${hours}h ${pad2(minutes)}m`;
  if (minutes > 0) return `${minutes}m ${pad2(seconds)}s`;
  return `${seconds}s`;
}

/**
 * A span in days: "150d" from 100 days, "12.3d" from 1 day, else the countdown form.
 * @param ms span in milliseconds
 * @returns "—" when missing
 */
export function daysLeft(ms: number | null | undefined): string {
  if (ms === null || ms === undefined) return DASH;
  const t = ms / 86_400_000;
  if (t >= 100) return `${Math.round(t)}d`;
  if (t >= 1) return `${t.toFixed(1)}d`;
  return duration(ms);
}

const ESCAPES: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

/**
 * Text made safe for markup and attribute values.
 * @param value anything; null and undefined give empty text
 * @returns the text with & < > " ' replaced by entities
 */
export function escapeHtml(value: unknown): string {
  // eslint-disable-next-line @typescript-eslint/no-base-to-string -- any value is shown as String() writes it; only its markup characters change
  return String(value ?? '').replace(/[&<>"']/g, (c) => ESCAPES[c]);
}

/**
 * Plain text wrapped at a width; continuation lines start with the prefix,
 * which counts towards their length. A word longer than the width is never broken.
 * @param text any text; runs of white space separate words
 * @param width longest line in characters (default 78)
 * @param prefix start of every line after the first (default empty)
 * @returns the lines joined by "\n"
 */
export function wrapText(text: string, width = 78, prefix = ''): string {
  const words = String(text ?? '')
    .split(/\s+/)
    .filter((w) => w !== '');
  const lines: string[] = [];
  let line = '';
  for (const word of words) {
    const candidate = line === '' ? word : `${line} ${word}`;
    if (candidate.length > width && line !== '') {
      lines.push(line);
      line = prefix + word;
    } else {
      line = candidate;
    }
  }
  if (line !== '') lines.push(line);
  return lines.join('\n');
}

/** The ordinal of lib/, where every layer finds it. */
export { ordinal };

/** The shared formatting module as one record, for views that take it whole. */
export const format = Object.freeze({
  time,
  timeSec,
  dayMon,
  dayMonYear,
  monYear,
  weekdayDate,
  duration,
  daysLeft,
  escapeHtml,
  wrapText,
  ordinal,
});
