/**
 * The expensive searches the frame keeps between renders: the Vedic day's
 * divisions (per day, place and hora reckoning), the panchang limbs (until
 * one of them ends), the coming sign changes (one reading day, at most 15
 * minutes), each graha's next ingress (until it happens) and the calendar
 * month (per month and place, with its two neighbours). The ingresses, the
 * coming changes and the months are also read from a store given to them
 * (kept across loads) before they are computed. A change of place or of the
 * hora reckoning empties the months; the others follow their keys or the
 * clock alone.
 */
import {
  dayHolds,
  dayTimes,
  dayTimesAt,
  isoDate,
  nextChanges,
  nextIngress,
  type CalendarMonth,
  type GeoPoint,
  type DayTimes,
  type GrahaKey,
  type HoraMode,
  type Ingress,
  type NextChange,
  type PanchangLimbs,
  panchangAt,
  panchangFrom,
  MS_PER_DAY,
  monthSteps,
  type MonthSteps,
} from '../engine';
import type { TableStore } from '../tabs/snapshot';
import type { StoredChanges, StoredIngress } from './storedReadings';

/** How many Vedic days are kept: the one shown and those a few day steps away. */
const DAYS_KEPT = 4;

/**
 * The Vedic day's divisions at a place, searched once per day, place and hora
 * reckoning; what runs at the instant is worked out anew on every read.
 */
export class DayCache {
  private kept: { key: string; times: DayTimes }[] = [];

  constructor(private readonly compute: typeof dayTimes = dayTimes) {}

  get(at: Date, place: GeoPoint, mode: HoraMode): DayTimes {
    const key = `${place.lat},${place.lon},${mode}`;
    const hit = this.kept.find((k) => k.key === key && dayHolds(k.times.day, at));
    if (hit) return dayTimesAt(hit.times, at);
    const times = this.compute(at, place, mode);
    this.kept = [{ key, times }, ...this.kept.slice(0, DAYS_KEPT - 1)];
    return times;
  }
}

/** The panchang limbs, searched again only once one of them has begun or ended since the last search. */
export class PanchangCache {
  private known: PanchangLimbs | null = null;

  constructor(private readonly compute: typeof panchangAt = panchangAt) {}

  get(at: Date, varaInstant: Date): PanchangLimbs {
    const hit = this.known ? panchangFrom(this.known, at, varaInstant) : null;
    if (hit) return hit;
    this.known = this.compute(at, varaInstant);
    return this.known;
  }
}

/** How long the coming sign changes are reused within one reading day. */
export const CHANGES_MAX_AGE_MS = 900_000;

/**
 * Each graha's next ingress, found once and given again for any instant from
 * the one it was searched from until it happens: no sign change lies between.
 */
export class IngressCache {
  private readonly known = new Map<GrahaKey, { from: number; exit: Ingress }>();

  constructor(
    private readonly compute: (graha: GrahaKey, at: Date) => Ingress | null = (g, at) => nextIngress(g, at),
    /** keyed by the graha */
    private readonly stored: TableStore<StoredIngress> | null = null,
  ) {}

  /** The next ingress of a graha after an instant. */
  readonly exitOf = (graha: GrahaKey, at: Date): Ingress | null => {
    const t = at.getTime();
    const holds = (k: { from: number; exit: Ingress } | undefined) => k && k.from <= t && t < k.exit.date.getTime();
    const hit = this.known.get(graha);
    if (holds(hit)) return hit!.exit;
    const kept = this.stored?.read(graha);
    const was = kept && { from: kept.fromMs, exit: kept.exit };
    if (was && holds(was)) {
      this.known.set(graha, was);
      return was.exit;
    }
    const exit = this.compute(graha, at);
    if (exit) {
      this.known.set(graha, { from: t, exit });
      this.stored?.write(graha, { fromMs: t, exit });
    } else this.known.delete(graha);
    return exit;
  };

  clear(): void {
    this.known.clear();
  }
}

export class NextChangesCache {
  private list: NextChange[] = [];
  /** when the list was computed, ms; 0 = empty */
  private computedAt = 0;
  private day = '';

  constructor(
    private readonly compute: (at: Date) => NextChange[] = (at) => nextChanges(at),
    /** keyed by the reading day */
    private readonly stored: TableStore<StoredChanges> | null = null,
  ) {}

  /**
   * The coming changes from the reading instant, computed again when the
   * reading day differs or the cached list is older than 15 minutes. A list
   * stored for the day serves when it was searched from before the instant
   * and none of its changes has happened yet (so none was missed), its days
   * counted from the instant.
   * @param at the reading instant
   * @param nowMs the clock
   */
  get(at: Date, nowMs: number): NextChange[] {
    const day = isoDate(at);
    if (this.computedAt !== 0 && day === this.day && nowMs - this.computedAt <= CHANGES_MAX_AGE_MS) return this.list;
    const t = at.getTime();
    const kept = this.stored?.read(day);
    if (kept && kept.fromMs <= t && kept.list.every((c) => c.date.getTime() > t)) {
      this.list = kept.list.map((c) => ({ ...c, days: (c.date.getTime() - t) / MS_PER_DAY }));
    } else {
      this.list = this.compute(at);
      this.stored?.write(day, { fromMs: t, list: this.list });
    }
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

/** A local month: its year and 0-based month. */
type MonthRef = readonly [year: number, month: number];

/** Where computed months are kept across page loads: read before one is computed, written once it is. */
export interface MonthStore {
  read(year: number, month: number, place: GeoPoint): CalendarMonth | null;
  write(year: number, month: number, place: GeoPoint, m: CalendarMonth): void;
}

/**
 * The calendar month of the selected date at the place, and, filled in idle
 * time, the months before and after it, so that a step into the next or the
 * previous month draws at once. A month neither kept nor stored is computed
 * first only through the selected day, so that the tab draws before the rest
 * of its days are in (see finish). Months of another place or farther away
 * are dropped as the selection moves.
 */
export class MonthCache {
  private readonly months = new Map<string, CalendarMonth>();
  /** Months whose first days are computed, the rest still to come. */
  private readonly begun = new Map<string, MonthSteps>();

  constructor(
    private readonly begin: (year: number, month: number, place: GeoPoint) => MonthSteps = monthSteps,
    private readonly stored: MonthStore | null = null,
  ) {}

  /**
   * The calendar month of the selected date's local month at the place: whole
   * when it was kept or stored, else with its days through the selected one.
   */
  get(selected: Date, place: GeoPoint): CalendarMonth {
    const here: MonthRef = [selected.getFullYear(), selected.getMonth()];
    const keep = new Set(around(here).map((m) => keyOf(m, place)));
    for (const key of this.months.keys()) if (!keep.has(key)) this.months.delete(key);
    for (const key of this.begun.keys()) if (!keep.has(key)) this.begun.delete(key);
    return this.fill(here, place, selected.getDate());
  }

  /** Whether the selected month has only its first days in. */
  pending(selected: Date, place: GeoPoint): boolean {
    return this.begun.has(keyOf([selected.getFullYear(), selected.getMonth()], place));
  }

  /**
   * Computes the rest of the selected month when only its first days are in.
   * @returns whether any day was computed
   */
  finish(selected: Date, place: GeoPoint): boolean {
    if (!this.pending(selected, place)) return false;
    this.fill([selected.getFullYear(), selected.getMonth()], place);
    return true;
  }

  /**
   * Computes one of the two months beside the selected one that is not kept yet.
   * @returns whether one was computed (another may still be missing)
   */
  prefetch(selected: Date, place: GeoPoint): boolean {
    const [, ...beside] = around([selected.getFullYear(), selected.getMonth()]);
    const missing = beside.find((m) => !this.months.has(keyOf(m, place)));
    if (!missing) return false;
    this.fill(missing, place);
    return true;
  }

  clear(): void {
    this.months.clear();
    this.begun.clear();
  }

  /** The month, computed through day `through` of it (default all); a whole month is kept and stored. */
  private fill([year, month]: MonthRef, place: GeoPoint, through = 31): CalendarMonth {
    const key = keyOf([year, month], place);
    const kept = this.months.get(key) ?? (this.begun.has(key) ? undefined : (this.stored?.read(year, month, place) ?? undefined));
    if (kept) {
      this.months.set(key, kept);
      return kept;
    }
    let steps = this.begun.get(key);
    if (!steps) {
      steps = this.begin(year, month, place);
      this.begun.set(key, steps);
    }
    while (!steps.done && steps.current().days.length < through) steps.step();
    const m = steps.current();
    if (!steps.done) return m;
    this.begun.delete(key);
    this.months.set(key, m);
    this.stored?.write(year, month, place, m);
    return m;
  }
}

/** Key of a month at a place: year, "-", 0-based month, "-", latitude, ",", longitude. */
function keyOf([year, month]: MonthRef, place: GeoPoint): string {
  return `${year}-${month}-${place.lat},${place.lon}`;
}

/** A month, then the one before and the one after it. */
function around([year, month]: MonthRef): MonthRef[] {
  const step = (k: number): MonthRef => [year + Math.floor((month + k) / 12), (((month + k) % 12) + 12) % 12];
  return [[year, month], step(-1), step(1)];
}
