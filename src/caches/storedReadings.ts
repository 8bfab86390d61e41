/**
 * The per-day tables the chart tabs draw, kept across page loads beside the
 * months (see storedTable): the outlook series, the day and month area
 * readings, the coming changes and each graha's next ingress. Every key
 * starts with what all of them are computed under (the code's version, the
 * computer's zone, the hora reckoning and the place), so a change of any of
 * them reads none of the tables kept before it.
 */
import { GRAHA_KEYS, type GeoPoint, type Ingress, type NextChange, type Station } from '../engine';
import { LIFE_AREAS, type ForecastBar } from '../analysis';
import { isObject } from '../lib/records';
import type { AnyAreaReading } from '../tabs/snapshot';
import { isDate, StoredTable } from './storedTable';

export const OUTLOOK_CACHE_KEY = 'korvan.cache.outlook';
export const AREAS_CACHE_KEY = 'korvan.cache.areas';
export const CHANGES_CACHE_KEY = 'korvan.cache.changes';
export const INGRESSES_CACHE_KEY = 'korvan.cache.ingresses';
/** The layout of an entry; another one is not read. */
const FORMAT = 1;

/** The coming changes as searched from an instant, ms since 1970. */
export interface StoredChanges {
  fromMs: number;
  list: NextChange[];
}

/** A graha's next ingress as searched from an instant, ms since 1970. */
export interface StoredIngress {
  fromMs: number;
  exit: Ingress;
}

/** The key of a table computed by a version of the code in a zone, a reckoning and a place; `rest` names the table. */
export function storedReadingKey(code: string, zone: string, mode: string, place: GeoPoint, rest: string): string {
  return [FORMAT, code, zone, mode, place.lat, place.lon, rest].join('|');
}

const isText = (v: unknown): v is string => typeof v === 'string';
const isScore = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const isSign = (v: unknown): boolean => Number.isInteger(v) && (v as number) >= 0 && (v as number) < 12;
const isGraha = (v: unknown): boolean => GRAHA_KEYS.includes(v as never);
const AREA_IDS: readonly string[] = LIFE_AREAS.map((a) => a.id);
const isMark = (v: unknown): boolean => isObject(v) && AREA_IDS.includes(v.id as string) && isText(v.label) && isScore(v.score);

function isBar(v: unknown): v is ForecastBar {
  if (!isObject(v) || !isDate(v.at) || (v.unit !== 'day' && v.unit !== 'month') || !isScore(v.score)) return false;
  const byId = v.byId;
  return isObject(byId) && AREA_IDS.every((id) => isScore(byId[id])) && isMark(v.high) && isMark(v.low);
}

/** Whether a parsed value is an outlook series. */
export const isOutlook = (v: unknown): v is ForecastBar[] => Array.isArray(v) && v.every(isBar);

const isChange = (v: unknown): boolean => isObject(v) && isGraha(v.key) && isDate(v.date) && isText(v.text);

function isShownArea(v: unknown): boolean {
  if (!isObject(v) || !AREA_IDS.includes(v.id as string) || ![v.label, v.of, v.band, v.seen, v.lean].every(isText)) return false;
  if (!isScore(v.score) || !Array.isArray(v.houses) || !v.houses.every(Number.isInteger)) return false;
  if (!Array.isArray(v.lifts) || !v.lifts.every(isGraha) || !Array.isArray(v.holds) || !v.holds.every(isGraha)) return false;
  return v.changes === undefined || (Array.isArray(v.changes) && v.changes.every(isChange));
}

/** Whether a parsed value is a day or month area reading of the span its key ends with. */
export function isAreaReading(v: unknown, key: string): v is AnyAreaReading {
  if (!isObject(v) || (v.span !== 'day' && v.span !== 'month') || !key.includes(`|${v.span}|`)) return false;
  return isDate(v.at) && Array.isArray(v.areas) && v.areas.every(isShownArea);
}

function isIngress(v: unknown): v is Ingress {
  return (
    isObject(v) &&
    v.type === 'ingress' &&
    isGraha(v.graha) &&
    isDate(v.date) &&
    isSign(v.fromSign) &&
    isSign(v.toSign) &&
    typeof v.retrograde === 'boolean'
  );
}

function isStation(v: unknown): v is Station {
  return (
    isObject(v) &&
    v.type === 'station' &&
    isGraha(v.graha) &&
    isDate(v.date) &&
    (v.state === 'Retrograde' || v.state === 'Direct') &&
    isSign(v.sign)
  );
}

/** Whether a parsed value is the coming changes searched from an instant: one change at most per graha. */
export function isStoredChanges(v: unknown): v is StoredChanges {
  if (!isObject(v) || !isScore(v.fromMs) || !Array.isArray(v.list)) return false;
  const grahas = v.list.map((c: unknown) => (isObject(c) ? c.graha : null));
  return (
    v.list.every((c) => (isIngress(c) || isStation(c)) && isScore((c as { days?: unknown }).days)) && new Set(grahas).size === grahas.length
  );
}

/** Whether a parsed value is the next ingress of the graha its key ends with. */
export function isStoredIngress(v: unknown, key: string): v is StoredIngress {
  return isObject(v) && isScore(v.fromMs) && isIngress(v.exit) && key.endsWith(`|${v.exit.graha}`);
}

/** Each kind of per-day table kept across loads, the few latest of each. */
export class StoredReadings {
  readonly outlook: StoredTable<ForecastBar[]>;
  readonly areas: StoredTable<AnyAreaReading>;
  readonly changes: StoredTable<StoredChanges>;
  readonly ingresses: StoredTable<StoredIngress>;

  constructor(store?: () => Storage | null) {
    // an outlook of seven months is about 10,000 characters, an area reading 4,000
    this.outlook = new StoredTable(OUTLOOK_CACHE_KEY, { kept: 4, maxChars: 120_000 }, isOutlook, store);
    this.areas = new StoredTable(AREAS_CACHE_KEY, { kept: 4, maxChars: 60_000 }, isAreaReading, store);
    this.changes = new StoredTable(CHANGES_CACHE_KEY, { kept: 2, maxChars: 20_000 }, isStoredChanges, store);
    this.ingresses = new StoredTable(INGRESSES_CACHE_KEY, { kept: GRAHA_KEYS.length, maxChars: 20_000 }, isStoredIngress, store);
  }

  /**
   * Drops every stored table of every kind.
   * @returns whether any was stored
   */
  clear(): boolean {
    return [this.outlook, this.areas, this.changes, this.ingresses].map((t) => t.clear()).some(Boolean);
  }
}
