/**
 * Computed calendar months kept across page loads (see storedTable), so that
 * the Kaala tab of a new page draws its month without the search that cold
 * code pays most for. An entry is keyed by what computed it: the month, the
 * place, the hora reckoning, the computer's zone (a cell's date is its local
 * noon) and the code's version; it is read before the month is computed.
 */
import type { CalendarDay, CalendarMonth, GeoPoint } from '../engine';
import { isObject } from '../lib/records';
import { isDate, parseTable, StoredTable } from './storedTable';

export { checksum } from '../lib/checksum';

export const MONTHS_CACHE_KEY = 'korvan.cache.months';
/** The layout of an entry; another one is not read (2: festivals and observances say when a tithi no sunrise touches put them there). */
const FORMAT = 2;
/** The shown month, the two beside it, and one stepped to; the least recently read goes first. */
export const MONTHS_STORED = 4;
/** Longest text stored, in characters (a month is about 45,000). */
const MAX_CHARS = 240_000;

/** The key of a month computed at a place, in a reckoning and a zone, by a version of the code. */
export function storedMonthKey(year: number, month: number, place: GeoPoint, mode: string, zone: string, code: string): string {
  return [FORMAT, code, zone, mode, place.lat, place.lon, year, month].join('|');
}

const isLimb = (v: unknown): boolean =>
  isObject(v) && Number.isInteger(v.index) && typeof v.name === 'string' && isDate(v.startedAt) && isDate(v.endsAt);

function isDay(v: unknown, year: number, month: number, date: number): v is CalendarDay {
  if (!isObject(v) || !isDate(v.date) || !isDate(v.sunrise) || !isDate(v.sunset)) return false;
  if (v.date.getFullYear() !== year || v.date.getMonth() !== month || v.date.getDate() !== date) return false;
  if (![v.tithi, v.nakshatra, v.yoga, v.karana].every(isLimb)) return false;
  if (!isObject(v.vara) || !Number.isInteger(v.vara.index)) return false;
  if (v.masa !== null && !(isObject(v.masa) && isDate(v.masa.start) && isDate(v.masa.end) && typeof v.masa.name === 'string')) return false;
  return Array.isArray(v.skipped) && Array.isArray(v.festivals) && v.festivals.every((f) => isObject(f) && typeof f.name === 'string');
}

/** Whether a parsed value is, whole, the month asked for. */
function isMonth(value: unknown, year: number, month: number): value is CalendarMonth {
  if (!isObject(value) || value.year !== year || value.month !== month || typeof value.label !== 'string') return false;
  if (!Number.isInteger(value.leadingBlanks) || !Array.isArray(value.days)) return false;
  const length = new Date(year, month + 1, 0).getDate();
  return value.days.length === length && value.days.every((d, i) => isDay(d, year, month, i + 1));
}

/** The month a stored text holds, or null when it is not, whole, the month asked for. */
export function readMonth(data: string, year: number, month: number): CalendarMonth | null {
  const value = parseTable(data);
  return isMonth(value, year, month) ? value : null;
}

/** The year and month a month's key names. */
function monthOfKey(key: string): [number, number] {
  const parts = key.split('|');
  return [Number(parts[parts.length - 2]), Number(parts[parts.length - 1])];
}

export class StoredMonths {
  private readonly table: StoredTable<CalendarMonth>;

  constructor(store?: () => Storage | null) {
    const accepts = (value: unknown, key: string): value is CalendarMonth => isMonth(value, ...monthOfKey(key));
    this.table = new StoredTable(MONTHS_CACHE_KEY, { kept: MONTHS_STORED, maxChars: MAX_CHARS }, accepts, store);
  }

  /** The month stored under a key, checked whole against the month asked for; a damaged entry is dropped. */
  read(key: string, year: number, month: number): CalendarMonth | null {
    const m = this.table.read(key);
    return m && m.year === year && m.month === month ? m : null;
  }

  /** Keeps a month under its key, with the latest ones before it; nothing when it does not fit. */
  write(key: string, m: CalendarMonth): void {
    this.table.write(key, m);
  }

  /**
   * Drops every stored month.
   * @returns whether any was stored
   */
  clear(): boolean {
    return this.table.clear();
  }
}
