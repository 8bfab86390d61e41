/**
 * The one clock that stamps changes on this computer. Every time that orders
 * changes (a settings field's `changedAt`, a profile's `updatedAt`, a
 * deletion's time) comes from `nextStamp`: the larger of now and the last
 * stamp seen plus one, so a later change always orders later here, whatever
 * the wall clock did meanwhile. The last stamp is kept in memory and, as a
 * hint for the other windows of the origin, under CLOCK_KEY; a stamp is never
 * lowered there.
 *
 * Rules:
 * - A stamp is ordered by `stampOrder`. One the clock cannot pass (at or
 *   past STAMP_CEILING, or not a finite number ≥ 0) is damaged: it orders as
 *   0, below every sound stamp, and the clock never takes it for a floor, so
 *   it stops no edit, whenever and wherever made; the record that holds it
 *   is kept as it came.
 * - The clock itself issues at most LAST_STAMP, so its stamps stay exact
 *   integers and sound. The room between the year 2200 and the ceiling is
 *   for edits made over a sound stamp at the bound, more than anyone makes;
 *   only a stamp crafted at LAST_STAMP itself is one that an edit ties with.
 */
import { pageStorage } from './pageStorage';

/** Where the last stamp issued by any window of the origin is kept. */
export const CLOCK_KEY = 'korvan.clock';

/** The latest sane stamp (or service time), ms since 1970: 2200-01-01T00:00Z, the end of the years this system draws. */
export const STAMP_BOUND = Date.UTC(2200, 0, 1);

/** Stamps below here order as themselves: the bound plus 2^31 ms of edits made over a stamp at the bound. */
export const STAMP_CEILING = STAMP_BOUND + 2 ** 31;

/** The last stamp the clock issues. */
const LAST_STAMP = STAMP_CEILING - 1;

/**
 * The value a stamp is ordered by.
 * @param t a stamp in ms since 1970, as stored or received
 * @returns t itself within [0, STAMP_CEILING); 0 for a damaged stamp (see the rules above)
 */
export function stampOrder(t: unknown): number {
  if (typeof t !== 'number' || !Number.isFinite(t) || t < 0 || t >= STAMP_CEILING) return 0;
  return t;
}

/** The last stamp this page issued or was shown; kept in one object so that tests can model a new page (see testing/clock). */
export const clockMemory = { last: 0 };

function storedLast(store: Storage | null): number {
  try {
    const text = store?.getItem(CLOCK_KEY);
    return text ? stampOrder(Number(text)) : 0;
  } catch {
    return 0;
  }
}

/**
 * A stamp for a change made now: later than every stamp this origin issued
 * or was shown (by `seen` here or an earlier call), and than each of `seen`.
 * @param seen stamps the change must order after (the version it replaces, say)
 * @param nowMs the wall clock, ms since 1970 (default Date.now())
 */
export function nextStamp(seen: readonly unknown[] = [], nowMs: number = Date.now()): number {
  const store = pageStorage();
  let floor = Math.max(clockMemory.last, storedLast(store));
  for (const t of seen) floor = Math.max(floor, stampOrder(t));
  const stamp = Math.min(Math.max(stampOrder(nowMs), floor + 1), LAST_STAMP);
  clockMemory.last = stamp;
  try {
    // A hint only: a failed write (full storage) leaves this window's own memory to keep the order.
    if (storedLast(store) < stamp) store?.setItem(CLOCK_KEY, String(stamp));
  } catch {
    // see above
  }
  return stamp;
}
