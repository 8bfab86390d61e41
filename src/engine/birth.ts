/**
 * Birth data to a birth instant. The local clock time becomes UTC through the
 * offset stored with the birth data alone; no time zone is consulted.
 */
import { MS_PER_DAY } from './angles';

/** Earliest and latest birth years accepted (inclusive). */
export const MIN_BIRTH_YEAR = 1800;
export const MAX_BIRTH_YEAR = 2200;

/** The offset assumed when none is stored: India, UTC+05:30. */
const DEFAULT_OFFSET_MINUTES = 330;
const MS_PER_HOUR = 3_600_000;
const MS_PER_MINUTE = 60_000;

/** The birth record as a profile stores it; any field may be missing. */
export interface BirthData {
  /** Local civil date, year-month-day joined by hyphens. */
  date?: string | null;
  /** Local clock time, hours (24-hour) and minutes joined by a colon; anything after the minutes is ignored. */
  time?: string | null;
  /** Degrees, north positive. */
  lat?: number | null;
  /** Degrees, east positive. */
  lon?: number | null;
  /** Minutes east of UTC at the birth moment; missing or null means 330. */
  offsetMinutes?: number | null;
}

/** Anything that carries a birth record (a profile). */
export interface HasBirth {
  birth?: BirthData | null;
}

/** A local civil date and clock time with its offset east of UTC. */
export interface LocalBirthTime {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  offsetMinutes: number;
}

/**
 * The instant of a local date and time: read as if it were UTC, then moved
 * back by the offset. Days past the end of a month roll into the next month.
 * @param b year (any, not shifted for 0–99), month 1–12, day, hour, minute and offsetMinutes (minutes east of UTC)
 * @returns the UTC instant (an invalid Date when a part is not a finite number)
 */
export function birthToUtc(b: LocalBirthTime): Date {
  // setUTCFullYear keeps years below 100 literal, which Date.UTC would not.
  const monthStart = new Date(0);
  monthStart.setUTCFullYear(b.year, b.month - 1, 1);
  return new Date(monthStart.getTime() + (b.day - 1) * MS_PER_DAY + b.hour * MS_PER_HOUR + (b.minute - b.offsetMinutes) * MS_PER_MINUTE);
}

function numberParts(text: string | null | undefined, separator: string, count: number): number[] | null {
  if (typeof text !== 'string' || text.trim() === '') return null;
  const parts = text.split(separator);
  if (parts.length < count) return null;
  const nums = parts.slice(0, count).map((p) => (p.trim() === '' ? NaN : Number(p)));
  return nums.every(Number.isFinite) ? nums : null;
}

function within(x: number, lo: number, hi: number): boolean {
  return x >= lo && x <= hi;
}

function parsedBirth(profile: HasBirth | null | undefined): (LocalBirthTime & { lat: number; lon: number }) | null {
  const birth = profile?.birth;
  if (!birth) return null;
  const date = numberParts(birth.date, '-', 3);
  const time = numberParts(birth.time, ':', 2);
  if (!date || !time) return null;
  const [year, month, day] = date;
  const [hour, minute] = time;
  const { lat, lon } = birth;
  if (typeof lat !== 'number' || typeof lon !== 'number') return null;
  if (!Number.isFinite(lat) || !Number.isFinite(lon) || Math.abs(lat) > 90 || Math.abs(lon) > 180) return null;
  if (!within(year, MIN_BIRTH_YEAR, MAX_BIRTH_YEAR) || !within(month, 1, 12) || !within(day, 1, 31)) return null;
  if (!within(hour, 0, 23) || !within(minute, 0, 59)) return null;
  const stored = birth.offsetMinutes;
  const offsetMinutes = typeof stored === 'number' && Number.isFinite(stored) ? stored : DEFAULT_OFFSET_MINUTES;
  return { year, month, day, hour, minute, offsetMinutes, lat, lon };
}

/**
 * Whether a profile's birth data can give a birth instant: a date and time
 * whose parts are numbers, year 1800–2200, month 1–12, day 1–31 (not checked
 * against the month), hour 0–23, minute 0–59, |lat| ≤ 90 and |lon| ≤ 180.
 * @param profile a profile, or null/undefined
 * @returns true when every part is present and in range
 */
export function hasValidBirth(profile: HasBirth | null | undefined): boolean {
  return parsedBirth(profile) !== null;
}

/**
 * The UTC birth instant of a profile, from its stored date, time and offset
 * (330 minutes when the offset is missing, null or not a number).
 * @param profile a profile, or null/undefined
 * @returns the instant, or null when hasValidBirth is false
 */
export function birthInstant(profile: HasBirth | null | undefined): Date | null {
  const b = parsedBirth(profile);
  return b ? birthToUtc(b) : null;
}
