/**
 * The two expensive searches the frame keeps between renders: the coming sign
 * changes (one reading day, at most 15 minutes) and the calendar month (per
 * month and place). The save path empties both.
 */
import { calendarMonth, isoDate, nextChanges, type CalendarMonth, type GeoPoint, type NextChange } from '../engine';

/** How long the coming sign changes are reused within one reading day. */
export const CHANGES_MAX_AGE_MS = 900_000;

export class NextChangesCache {
  private list: NextChange[] = [];
  /** when the list was computed, ms; 0 = empty */
  private computedAt = 0;
  private day = '';

  constructor(private readonly compute: (at: Date) => NextChange[] = (at) => nextChanges(at)) {}

  /**
   * The coming changes from the reading instant, computed again when the
   * reading day differs or the cached list is older than 15 minutes.
   * @param at the reading instant
   * @param nowMs the clock
   */
  get(at: Date, nowMs: number): NextChange[] {
    const day = isoDate(at);
    if (this.computedAt !== 0 && day === this.day && nowMs - this.computedAt <= CHANGES_MAX_AGE_MS) return this.list;
    this.list = this.compute(at);
    this.computedAt = nowMs;
    this.day = day;
    return this.list;
  }

  clear(): void {
    this.list = [];
    this.computedAt = 0;
    this.day = '';
  }
}

export class MonthCache {
  private key = '';
  private month: CalendarMonth | null = null;

  constructor(
    private readonly compute: (year: number, month: number, place: GeoPoint) => CalendarMonth = calendarMonth,
  ) {}

  /** The calendar month of the selected date's local month at the place. */
  get(selected: Date, place: GeoPoint): CalendarMonth {
    const year = selected.getFullYear();
    const month = selected.getMonth();
    const key = `${year}-${month}-${place.lat},${place.lon}`;
    if (this.month === null || key !== this.key) {
      this.month = this.compute(year, month, place);
      this.key = key;
    }
    return this.month;
  }

  clear(): void {
    this.key = '';
    this.month = null;
  }
}
