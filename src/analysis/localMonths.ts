/** Calendar months in the computer's own zone, kept at a wall-clock time across daylight-saving changes. */

/**
 * The same local wall-clock time a number of calendar months on.
 * @param t instant
 * @param months months to add (negative goes back)
 * @param day day of the month of the result (default t's own; past the month's end it rolls over)
 * @returns that local moment in the computer's zone
 */
export function addLocalMonths(t: Date, months: number, day = t.getDate()): Date {
  const out = new Date(t.getTime());
  out.setFullYear(t.getFullYear(), t.getMonth() + months, day);
  out.setHours(t.getHours(), t.getMinutes(), t.getSeconds(), t.getMilliseconds());
  return out;
}

/**
 * The start of the local calendar month that holds an instant.
 * @param t instant
 * @returns the 1st of t's month at 00:00 local
 */
export function localMonthStart(t: Date): Date {
  const out = new Date(t.getTime());
  out.setHours(0, 0, 0, 0);
  out.setDate(1);
  return out;
}
