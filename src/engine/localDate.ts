/**
 * Local calendar days of the computer's own time zone. A day is written
 * year-month-day and, when a moment stands for a whole day, taken at 12:00
 * local so that daylight-saving shifts never move it to another date.
 */

/**
 * True when both instants fall on the same year, month and day of the
 * computer's zone; a missing value gives false.
 * @param a instant as a Date, or null/undefined
 * @param b instant as a Date, or null/undefined
 */
export function sameDay(a: Date | null | undefined, b: Date | null | undefined): boolean {
  if (!a || !b) return false;
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

/**
 * The computer-zone date of an instant as "Y-MM-DD" (the year is not padded).
 * @param t instant
 * @returns e.g. "2026-03-07"
 */
export function isoDate(t: Date): string {
  const mm = String(t.getMonth() + 1).padStart(2, '0');
  const dd = String(t.getDate()).padStart(2, '0');
  return `${t.getFullYear()}-${mm}-${dd}`;
}

/**
 * Reads "Y-M-D" as that day at 12:00:00.000 in the computer's zone.
 * Out-of-range months and days roll over (2024-02-30 is 1 March 2024).
 * @param text three hyphen-separated numbers
 * @returns the local noon, or null when a part is missing, zero or not a finite number,
 *   or the day lies outside the range of dates
 */
export function parseIsoDate(text: string): Date | null {
  const parts = text.split('-');
  if (parts.length < 3) return null;
  const [y, m, d] = parts.slice(0, 3).map((p) => (p.trim() === '' ? NaN : Number(p)));
  if (!y || !m || !d || ![y, m, d].every(Number.isFinite)) return null;
  const t = new Date(2000, 0, 1, 12, 0, 0, 0);
  t.setFullYear(y, m - 1, d);
  // A year beyond the date range gives no day at all rather than an invalid date.
  return Number.isNaN(t.getTime()) ? null : t;
}

/**
 * A wall-clock time of a day in the computer's zone; years below 100 are
 * taken as written, not as 19xx. Out-of-range parts roll over.
 * @param year full year
 * @param month 0 (January) to 11
 * @param day day of the month, 1–31
 * @param hours hour of the day, default 0
 * @returns that local moment
 */
export function localDateAt(year: number, month: number, day: number, hours = 0): Date {
  const t = new Date(2000, 0, 1, hours, 0, 0, 0);
  t.setFullYear(year, month, day);
  return t;
}
