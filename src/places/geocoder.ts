/**
 * The outside place search: one request to the geocoder over OpenStreetMap
 * data, the reading of its answer, and the label stored for a picked hit.
 * The page keeps one cache of answers and at most one request in flight.
 */
import { HOSTS } from '../config/hosts';
import { isObject } from '../lib/records';

/** One usable geocoder result; coordinates in degrees, rounded to 4 decimals. */
export interface PlaceHit {
  name: string;
  /** County (unless it is the name), district and state, joined by ", "; may be empty. */
  where: string;
  /** The OpenStreetMap place value, its first underscore a space ("isolated dwelling"). */
  kind: string;
  /** Two-letter country code as the service gives it, or null. */
  country: string | null;
  countryName: string | null;
  lat: number;
  lon: number;
}

/** The OpenStreetMap place values accepted as towns and villages. */
export const PLACE_KINDS: readonly string[] = Object.freeze([
  'city',
  'town',
  'village',
  'hamlet',
  'suburb',
  'quarter',
  'neighbourhood',
  'borough',
  'municipality',
  'locality',
  'isolated_dwelling',
  'farm',
]);

/** Hits of the same name closer than this in both latitude and longitude are one place (degrees). */
const SAME_PLACE_DEG = 0.02;
/** The service is asked for more than are kept: duplicates and non-places fall away. */
const REQUEST_LIMIT = 20;
/** The most characters of a query sent: no place name comes near, and a pasted page is not sent. */
export const MAX_QUERY_CHARS = 200;

/** Whether a query is longer than the service is sent (counted in characters, after trimming). */
export function queryTooLong(query: string): boolean {
  const q = query.trim();
  return q.length > MAX_QUERY_CHARS && Array.from(q).length > MAX_QUERY_CHARS;
}

const text = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');
const round4 = (x: number): number => Math.round(x * 1e4) / 1e4;

/** Parts joined by ", " with empty ones and repeats of an earlier part left out. */
function joinDistinct(parts: readonly string[]): string {
  const out: string[] = [];
  for (const p of parts) if (p && !out.includes(p)) out.push(p);
  return out.join(', ');
}

/** True for a latitude and longitude that name a point on Earth. */
export function isEarthPoint(lat: unknown, lon: unknown): lat is number {
  return (
    typeof lat === 'number' &&
    typeof lon === 'number' &&
    Number.isFinite(lat) &&
    Number.isFinite(lon) &&
    Math.abs(lat) <= 90 &&
    Math.abs(lon) <= 180
  );
}

/** The fields of a parsed JSON object; anything else has none. */
const fieldsOf = (v: unknown): Record<string, unknown> => (isObject(v) ? v : {});

/**
 * The usable places of a geocoder answer (a GeoJSON feature collection), in order.
 * Features that are not named places of `PLACE_KINDS`, lie off the globe, or
 * repeat a kept hit of the same name within 0.02° are skipped.
 * @param answer the parsed JSON body; a missing `features` counts as empty
 * @param limit most hits kept (default 10)
 */
export function parsePlaceResults(answer: unknown, limit = 10): PlaceHit[] {
  const features = (answer as { features?: unknown } | null)?.features;
  if (!Array.isArray(features)) return [];
  const out: PlaceHit[] = [];
  for (const f of features as unknown[]) {
    if (out.length >= limit) break;
    const feature = fieldsOf(f);
    const props = fieldsOf(feature.properties);
    const coords: unknown = fieldsOf(feature.geometry).coordinates;
    const name = text(props.name);
    const [lon, lat]: unknown[] = Array.isArray(coords) ? (coords as unknown[]) : [];
    const value = text(props.osm_value);
    if (!name || !isEarthPoint(lat, lon) || props.osm_key !== 'place' || !PLACE_KINDS.includes(value)) continue;
    const county = text(props.county);
    const where = joinDistinct([county === name ? '' : county, text(props.district), text(props.state)]);
    const hit: PlaceHit = {
      name,
      where,
      kind: value.replace('_', ' '),
      country: text(props.countrycode) || null,
      countryName: text(props.country) || null,
      lat: round4(lat),
      lon: round4(lon as number),
    };
    const near = out.some(
      (h) => h.name === name && Math.abs(h.lat - lat) < SAME_PLACE_DEG && Math.abs(h.lon - (lon as number)) < SAME_PLACE_DEG,
    );
    if (!near) out.push(hit);
  }
  return out;
}

/**
 * The text stored as a picked hit's place name: the name, the first two parts
 * of `where`, and the country's name outside India; repeats dropped.
 */
export function placeLabel(hit: PlaceHit): string {
  const parts = hit.where
    .split(', ')
    .filter((p) => p !== '')
    .slice(0, 2);
  if (hit.country !== 'IN' && hit.countryName) parts.push(hit.countryName);
  const rest = joinDistinct(parts.filter((p) => p !== hit.name));
  return rest ? `${hit.name}, ${rest}` : hit.name;
}

/** The geocoder's search address for a query: q, limit 20, lang "en", osm_tag "place", in that order. */
export function geocoderUrl(query: string, origin: string = HOSTS.geocoder): string {
  return `${origin}/api/?q=${encodeURIComponent(query.trim())}&limit=${REQUEST_LIMIT}&lang=en&osm_tag=place`;
}

const cache = new Map<string, PlaceHit[]>();
let inFlight: AbortController | null = null;

/** True for the rejection of a request that another search aborted. */
export function isAbort(err: unknown): boolean {
  return (err as { name?: unknown } | null)?.name === 'AbortError';
}

/**
 * The places for a query: from the page's cache, or one request (which aborts
 * any request of this page still in flight, whichever widget started it).
 * @param query typed text; under 2 characters after trimming answers [] and sends nothing
 * @throws RangeError, sending nothing, for a query over `MAX_QUERY_CHARS` characters;
 *   Error "search failed (<status>)" on a response that is not a success;
 *   the fetch's own error on a network failure or an abort (see `isAbort`)
 */
export async function searchPlaces(query: string): Promise<PlaceHit[]> {
  const q = String(query ?? '').trim();
  if (q.length < 2) return [];
  if (queryTooLong(q)) throw new RangeError(`query over ${MAX_QUERY_CHARS} characters`);
  const key = q.toLowerCase();
  const cached = cache.get(key);
  if (cached) return cached;
  inFlight?.abort();
  const controller = new AbortController();
  inFlight = controller;
  try {
    const res = await fetch(geocoderUrl(q), { credentials: 'omit', signal: controller.signal });
    if (!res.ok) throw new Error(`search failed (${res.status})`);
    const hits = parsePlaceResults(await res.json());
    cache.set(key, hits);
    return hits;
  } finally {
    if (inFlight === controller) inFlight = null;
  }
}
