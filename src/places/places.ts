/**
 * Offline place knowledge: the computer's zone, the first place to use, the
 * city search, zone offsets at a local date and the short position text.
 */
import { CITIES, DEFAULT_PLACE, type Place } from './cities';

export { CITIES, DEFAULT_PLACE, type Place } from './cities';

/**
 * The IANA zone the page's Intl resolves for the computer's clock.
 * @returns the zone name, or null when none resolves or Intl throws
 */
export function systemTimeZone(): string | null {
  try {
    const tz = Intl.DateTimeFormat().resolvedOptions().timeZone;
    return typeof tz === 'string' && tz !== '' ? tz : null;
  } catch {
    return null;
  }
}

/** Whether the page's Intl knows the IANA zone (an unknown name makes it throw). */
export function isKnownTimeZone(tz: string): boolean {
  if (tz.trim() === '') return false;
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: tz });
    return true;
  } catch {
    return false;
  }
}

/**
 * The place to use when none is stored: the first built-in city whose zone is
 * exactly the given zone, else the default city.
 * @param tz IANA zone to match, by default the computer's own
 * @returns a fresh Place record (never shared with the table)
 */
export function initialPlace(tz: string | null = systemTimeZone()): Place {
  const hit = tz ? CITIES.find((c) => c.tz === tz) : undefined;
  return { ...(hit ?? DEFAULT_PLACE) };
}

/**
 * Built-in cities whose name contains the query, ignoring case, in table order.
 * @param query typed text; trimmed, an empty result gives no hits
 * @param limit most hits to return (default 8)
 * @returns fresh Place records
 */
export function searchCities(query: string, limit = 8): Place[] {
  const q = String(query ?? '')
    .trim()
    .toLowerCase();
  if (!q) return [];
  const out: Place[] = [];
  for (const c of CITIES) {
    if (out.length >= limit) break;
    if (c.name.toLowerCase().includes(q)) out.push({ ...c });
  }
  return out;
}

const offsetFormatters = new Map<string, Intl.DateTimeFormat>();

/** Minutes east of UTC in force in the zone at an instant (ms since 1970); throws on an unknown zone. */
export function offsetAt(tz: string, ms: number): number {
  let f = offsetFormatters.get(tz);
  if (!f) {
    f = new Intl.DateTimeFormat('en-US', { timeZone: tz, timeZoneName: 'longOffset' });
    offsetFormatters.set(tz, f);
  }
  const name = f.formatToParts(new Date(ms)).find((p) => p.type === 'timeZoneName')?.value ?? '';
  const m = /GMT([+-−])(\d{2})(?::?(\d{2}))?/.exec(name);
  if (!m) return 0;
  const sign = m[1] === '+' ? 1 : -1;
  return sign * (Number(m[2]) * 60 + Number(m[3] ?? 0));
}

/**
 * The zone's UTC offset for a local civil date and time, from the zone's own
 * history. A skipped local time reads the offset before the change; a repeated
 * one the first of its two readings.
 * @param tz IANA zone name
 * @param local date "Y-M-D" and time "H:MM" (empty time = 12:00; "9" = 09:00)
 * @returns minutes east of UTC, or null without zone or date, or when anything is unreadable
 */
export function utcOffsetMinutes(tz: string | null | undefined, local: { date?: string | null; time?: string | null }): number | null {
  try {
    if (!tz || !local?.date) return null;
    const [y, mo, d] = local.date.split('-').map((p) => (p.trim() === '' ? NaN : Number(p)));
    if (![y, mo, d].every(Number.isFinite)) return null;
    const [hText, minText] = (local.time || '12:00').split(':');
    const h = hText === undefined || hText.trim() === '' ? 12 : Number(hText);
    const min = minText === undefined || minText.trim() === '' ? 0 : Number(minText);
    if (!Number.isFinite(h) || !Number.isFinite(min)) return null;
    const asUtc = new Date(0);
    asUtc.setUTCFullYear(y, mo - 1, d);
    asUtc.setUTCHours(h, min, 0, 0);
    const a = asUtc.getTime();
    if (!Number.isFinite(a)) return null;
    const first = offsetAt(tz, a);
    return offsetAt(tz, a - first * 60_000);
  } catch {
    return null;
  }
}

/**
 * Short text of a position, two decimals with hemisphere letters.
 * @param lat degrees north (negative south)
 * @param lon degrees east (negative west)
 * @returns e.g. "17.39°N 78.49°E"
 */
export function formatLatLon(lat: number, lon: number): string {
  const ns = lat >= 0 ? 'N' : 'S';
  const ew = lon >= 0 ? 'E' : 'W';
  return `${Math.abs(lat).toFixed(2)}°${ns} ${Math.abs(lon).toFixed(2)}°${ew}`;
}
