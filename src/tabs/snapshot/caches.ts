/**
 * The two caches the Snapshot tab keeps between renders: the outlook series and the area reading, each
 * keyed by the profile's id, its `updatedAt` and the stretch or span, so that renders within the same
 * key reuse them and any edit of the profile computes them again. Given a store, each is read from it
 * before it is computed and written to it once it is, under that key and a checksum of the profile's
 * record (a store outlives the page: a record changed elsewhere under the same `updatedAt` is not taken).
 */
import { buildReading, dayAreaReading, lifeAreaReading, monthAreaReading, type ForecastBar, type ProfileReader } from '../../analysis';
import { isoDate, skySnapshot } from '../../engine';
import { afterPaint, type AfterPaint } from '../../dom/afterPaint';
import { checksum } from '../../lib/checksum';
import type { Profile } from '../../profiles/profiles';
import type { AnyAreaReading, ReadingSpan } from './areasMarkup';
import type { OutlookRange } from './forecastChart';
import { forecastSeries } from './forecastSeries';

export interface OutlookState {
  /** null: nothing computed (or no profile). */
  key: string | null;
  range: OutlookRange;
  series: ForecastBar[];
  /** Local dates year-month-day; empty until a custom stretch is chosen. */
  from: string;
  to: string;
  /** The series for `key` is being worked out. */
  busy: boolean;
}

export interface AreaReadingCache {
  key: string | null;
  span: ReadingSpan;
  data: AnyAreaReading | null;
}

/** Where computed tables are kept beyond the page: read before one is computed, written once it is. */
export interface TableStore<T> {
  read(key: string): T | null;
  write(key: string, value: T): void;
}

/** The stores of the Snapshot tab's tables; the life reading is not stored. */
export interface SnapshotStores {
  outlook: TableStore<ForecastBar[]>;
  areas: TableStore<AnyAreaReading>;
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/** A table's key in the store: the page's own and the profile's checksum. */
const storedKey = (key: string, profile: Profile): string => `${key}|${checksum(JSON.stringify(profile))}`;

export class SnapshotCaches {
  outlook: OutlookState = { key: null, range: '7d', series: [], from: '', to: '', busy: false };
  area: AreaReadingCache = { key: null, span: 'day', data: null };
  /** Whether the Snapshot tab lists all contacts. */
  contactsAll = false;

  constructor(
    private readonly series: typeof forecastSeries = forecastSeries,
    private readonly later: AfterPaint = afterPaint,
    private readonly stored: SnapshotStores | null = null,
  ) {}

  /**
   * Brings the outlook up to date for a profile. A new key shows as busy at once and its series is worked
   * out after the page has painted, then `done` is called (to render again); a forecast that throws leaves
   * an empty series under its key, so it is not tried again until the key changes.
   * @param profile the active profile, or null
   * @param now the frame's clock: the series start at it and the key holds its local date
   * @param done called once a deferred series is in place
   * @param reader a reader of the profile that the render holds, sharing its work
   */
  refreshOutlook(
    profile: Profile | null,
    now: Date,
    done: () => void,
    change: Partial<Pick<OutlookState, 'range' | 'from' | 'to'>> = {},
    reader?: ProfileReader | null,
  ): void {
    const { range = this.outlook.range, from = this.outlook.from, to = this.outlook.to } = change;
    if (!profile) {
      this.outlook = { ...this.outlook, range, from, to, key: null, series: [], busy: false };
      return;
    }
    const key = [profile.id, profile.updatedAt, range, from, to, isoDate(now)].join('|');
    if (key === this.outlook.key) return;
    const kept = this.stored?.outlook.read(storedKey(key, profile));
    if (kept) {
      this.outlook = { key, range, from, to, series: kept, busy: false };
      return;
    }
    this.outlook = { key, range, from, to, series: [], busy: true };
    this.later(() => {
      if (this.outlook.key !== key) return;
      let series: ForecastBar[] = [];
      try {
        series = this.series(reader?.profile === profile ? reader : profile, range, { from, to }, now);
        this.stored?.outlook.write(storedKey(key, profile), series);
      } catch (err) {
        console.warn('korvan: the outlook could not be worked out', err);
      }
      this.outlook = { ...this.outlook, series, busy: false };
      done();
    });
  }

  /**
   * Brings the area reading up to date for a profile at the reading instant; the day reading is kept for
   * the local hour, the month reading for the local month, the life reading for the local date.
   * @param profile the active profile, or null
   * @param at the reading instant
   * @param span the span to read (default the cached one)
   * @param reader a reader of the profile that the render holds, sharing its work
   */
  refreshAreaReading(profile: Profile | null, at: Date, span: ReadingSpan = this.area.span, reader?: ProfileReader | null): void {
    if (!profile) {
      this.area = { key: null, span, data: null };
      return;
    }
    const day = isoDate(at);
    const period = span === 'month' ? day.slice(0, 7) : span === 'life' ? day : `${day}T${pad2(at.getHours())}`;
    const key = [profile.id, profile.updatedAt, span, period].join('|');
    if (key === this.area.key) {
      this.area.span = span;
      return;
    }
    const kept = span === 'life' ? null : this.stored?.areas.read(storedKey(key, profile));
    if (kept) {
      this.area = { key, span, data: kept };
      return;
    }
    let data: AnyAreaReading | null = null;
    const source = reader?.profile === profile ? reader : profile;
    try {
      if (span === 'month') data = monthAreaReading(source, at);
      else if (span === 'life')
        data = lifeAreaReading(
          reader?.profile === profile
            ? (reader.readAt(at)?.reading ?? buildReading(profile, skySnapshot(at), at))
            : buildReading(profile, skySnapshot(at), at),
        );
      else data = dayAreaReading(source, at);
      if (data && span !== 'life') this.stored?.areas.write(storedKey(key, profile), data);
    } catch (err) {
      console.warn('korvan: the area reading could not be worked out', err);
    }
    this.area = { key, span, data };
  }
}
