/**
 * What one render of the main application reads. Built anew for every render;
 * the first seven fields exist on every tab (the sky computed on its first
 * read), the others only on the tabs that show them, and those are computed
 * when a drawer first reads them.
 */
import type { GenericReading, ProfileReader, Reading } from '../analysis';
import type { Profile } from '../profiles/profiles';
import type { CalendarMonth, DayTimes, NextChange, PanchangLimbs, SkySnapshot, TransitClockRow } from '../engine';

export interface RenderContext {
  /** The reading instant: now while live, else the selected day at 12:00 local. */
  now: Date;
  /** The frame's clock when the render began: the present moment, whichever day is selected. */
  present: Date;
  /** The place's IANA zone, in which every time is shown. */
  tz: string;
  /** The selected date falls on today (computer's zone). */
  live: boolean;
  /** The true Lahiri ayanamsa at `now`, degrees: the status bar's, without the whole sky. */
  ayanamsa: number;
  /** The sky at `now`. */
  snap: SkySnapshot;
  /** The Vedic day's divisions at `now` at the place, in the stored hora mode. */
  dayTimes: DayTimes;
  /** Personal and Snapshot tabs: the transit clock at `now`. */
  clock?: TransitClockRow[];
  /** Personal and Snapshot tabs: the coming sign changes and stations (cached). */
  changes?: NextChange[];
  /** Personal and Snapshot tabs: the active profile's reading; null without a readable profile. */
  reading?: Reading<Profile> | null;
  /** Personal and Snapshot tabs: the sky in houses from Mesha when reading is null, else null. */
  generic?: GenericReading | null;
  /** Personal and Snapshot tabs: a reader of the active profile at any instant, sharing its basis and the sky at `now`; null without one. */
  reader?: ProfileReader | null;
  /** Kaala tab: the panchang at `now`, its vara taken at the day's sunrise. */
  panchang?: PanchangLimbs;
  /** Kaala tab: the month of the selected date at the place (cached). */
  month?: CalendarMonth;
}

/**
 * Makes ctx[key] a field computed on its first read and kept from then on, so
 * a render pays only for what the shown tab's drawer reads.
 * @param ctx the context being built
 * @param key the sky or one of the tab-only fields
 * @param compute builds the value; what it throws reaches the reader
 */
export function lazyField<K extends keyof RenderContext>(ctx: RenderContext, key: K, compute: () => RenderContext[K]): void {
  Object.defineProperty(ctx, key, {
    configurable: true,
    enumerable: true,
    get: () => {
      const value = compute();
      Object.defineProperty(ctx, key, { value, configurable: true, enumerable: true, writable: true });
      return value;
    },
  });
}
