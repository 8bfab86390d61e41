/**
 * Computed calendar months kept across page loads in local storage, so that
 * the Kaala tab of a new page draws its month without the search that cold
 * code pays most for. An entry is keyed by what computed it: the month, the
 * place, the hora reckoning, the computer's zone (a cell's date is its local
 * noon) and the code's version; it is read before the month is computed.
 *
 * It is a cache and never in the way of the user's records: a few months at
 * most, written only where they fit, each checked whole when read (a damaged,
 * foreign or other version's entry is dropped, never trusted), and dropped
 * at once when a record's write finds the storage full.
 */
import type { CalendarDay, CalendarMonth, GeoPoint } from '../engine';
import { writesRefused } from '../storage/backing';

export const MONTHS_CACHE_KEY = 'korvan.cache.months';
/** The layout of an entry; another one is not read. */
const FORMAT = 1;
/** The shown month, the two beside it, and one stepped to; the least recently read goes first. */
export const MONTHS_STORED = 4;
/** Longest text stored, in characters (a month is about 45,000). */
const MAX_CHARS = 240_000;

interface Entry {
  key: string;
  /** the month's JSON, as written */
  data: string;
  /** its checksum */
  sum: number;
}

/** FNV-1a of a text: tells a damaged entry from a whole one. */
export function checksum(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193);
  return h >>> 0;
}

/** The key of a month computed at a place, in a reckoning and a zone, by a version of the code. */
export function storedMonthKey(year: number, month: number, place: GeoPoint, mode: string, zone: string, code: string): string {
  return [FORMAT, code, zone, mode, place.lat, place.lon, year, month].join('|');
}

const ISO = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;

const isDate = (v: unknown): v is Date => v instanceof Date && Number.isFinite(v.getTime());
const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const isLimb = (v: unknown): boolean =>
  isRecord(v) && Number.isInteger(v.index) && typeof v.name === 'string' && isDate(v.startedAt) && isDate(v.endsAt);

function isDay(v: unknown, year: number, month: number, date: number): v is CalendarDay {
  if (!isRecord(v) || !isDate(v.date) || !isDate(v.sunrise) || !isDate(v.sunset)) return false;
  if (v.date.getFullYear() !== year || v.date.getMonth() !== month || v.date.getDate() !== date) return false;
  if (![v.tithi, v.nakshatra, v.yoga, v.karana].every(isLimb)) return false;
  if (!isRecord(v.vara) || !Number.isInteger(v.vara.index)) return false;
  if (v.masa !== null && !(isRecord(v.masa) && isDate(v.masa.start) && isDate(v.masa.end) && typeof v.masa.name === 'string')) return false;
  return Array.isArray(v.skipped) && Array.isArray(v.festivals) && v.festivals.every((f) => isRecord(f) && typeof f.name === 'string');
}

/** The month a stored text holds, or null when it is not, whole, the month asked for. */
export function readMonth(data: string, year: number, month: number): CalendarMonth | null {
  let value: unknown;
  try {
    value = JSON.parse(data, (_, v: unknown) => (typeof v === 'string' && ISO.test(v) ? new Date(v) : v));
  } catch {
    return null;
  }
  if (!isRecord(value) || value.year !== year || value.month !== month || typeof value.label !== 'string') return null;
  if (!Number.isInteger(value.leadingBlanks) || !Array.isArray(value.days)) return null;
  const length = new Date(year, month + 1, 0).getDate();
  if (value.days.length !== length || !value.days.every((d, i) => isDay(d, year, month, i + 1))) return null;
  return value as unknown as CalendarMonth;
}

function entries(text: string | null): Entry[] {
  if (!text) return [];
  try {
    const list: unknown = JSON.parse(text);
    if (!Array.isArray(list)) return [];
    return list.filter(
      (e): e is Entry => isRecord(e) && typeof e.key === 'string' && typeof e.data === 'string' && typeof e.sum === 'number',
    );
  } catch {
    return [];
  }
}

function localStore(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export class StoredMonths {
  constructor(private readonly store: () => Storage | null = localStore) {}

  /** The month stored under a key, checked whole; a damaged entry is dropped. */
  read(key: string, year: number, month: number): CalendarMonth | null {
    const store = this.store();
    let list: Entry[];
    try {
      list = entries(store?.getItem(MONTHS_CACHE_KEY) ?? null);
    } catch {
      return null;
    }
    const hit = list.find((e) => e.key === key);
    if (!hit) return null;
    const m = checksum(hit.data) === hit.sum ? readMonth(hit.data, year, month) : null;
    if (!m) this.put(list.filter((e) => e !== hit));
    else if (list[0] !== hit) this.put([hit, ...list.filter((e) => e !== hit)]);
    return m;
  }

  /** Keeps a month under its key, with the latest ones before it; nothing when it does not fit. */
  write(key: string, m: CalendarMonth): void {
    if (writesRefused()) return;
    const data = JSON.stringify(m);
    let list: Entry[];
    try {
      list = entries(this.store()?.getItem(MONTHS_CACHE_KEY) ?? null);
    } catch {
      return;
    }
    this.put([{ key, data, sum: checksum(data) }, ...list.filter((e) => e.key !== key)].slice(0, MONTHS_STORED));
  }

  /**
   * Drops every stored month.
   * @returns whether any was stored
   */
  clear(): boolean {
    const store = this.store();
    try {
      if (store?.getItem(MONTHS_CACHE_KEY) === null || !store) return false;
      store.removeItem(MONTHS_CACHE_KEY);
      return true;
    } catch {
      return false;
    }
  }

  private put(list: Entry[]): void {
    const store = this.store();
    if (!store) return;
    try {
      let text = JSON.stringify(list);
      while (text.length > MAX_CHARS && list.length > 1) text = JSON.stringify((list = list.slice(0, -1)));
      if (!list.length || text.length > MAX_CHARS) store.removeItem(MONTHS_CACHE_KEY);
      else store.setItem(MONTHS_CACHE_KEY, text);
    } catch {
      // a full storage: the cache gives way rather than hold a stale part
      try {
        store.removeItem(MONTHS_CACHE_KEY);
      } catch {
        // nothing more to give
      }
    }
  }
}
