/**
 * Sign changes (ingresses) and turns of direction (stations), found by walking
 * the ephemeris in fixed steps and halving at the change, so that a retrograde
 * loop that crosses a boundary more than once yields every crossing.
 */
import { addDays, addHours, MS_PER_DAY, norm360, signedDelta } from './angles';
import { bisectTime, byInstant } from './search';
import { motionOf, siderealLongitude } from './sky';
import { GRAHA_BY_KEY, type GrahaKey } from './tables';

/** A graha entering another sign. */
export interface Ingress {
  type: 'ingress';
  graha: GrahaKey;
  /** Instant of the crossing. */
  date: Date;
  /** Sign index left, 0 to 11. */
  fromSign: number;
  /** Sign index entered, 0 to 11. */
  toSign: number;
  /** True when the sign entered is not the next in zodiac order (a backwards crossing). */
  retrograde: boolean;
}

/** A planet turning to backward ("Retrograde") or forward ("Direct") motion. */
export interface Station {
  type: 'station';
  graha: GrahaKey;
  date: Date;
  state: 'Retrograde' | 'Direct';
  /** Sign index at the station, 0 to 11. */
  sign: number;
}

/** Hours between longitude samples when looking for an ingress. */
export const INGRESS_STEP_HOURS: Readonly<Partial<Record<GrahaKey, number>>> = Object.freeze({
  moon: 6,
  sun: 24,
  mercury: 12,
  venus: 12,
  mars: 24,
  jupiter: 48,
  saturn: 48,
  rahu: 48,
  ketu: 48,
});

/** Hours between daily-motion samples when looking for a station. */
export const STATION_STEP_HOURS: Readonly<Partial<Record<GrahaKey, number>>> = Object.freeze({
  mercury: 12,
  venus: 12,
  mars: 24,
  jupiter: 48,
  saturn: 48,
});

/** The planets that can move backwards; the Sun, the Moon and the mean nodes never station. */
export const STATION_GRAHAS: readonly GrahaKey[] = Object.freeze(['mercury', 'venus', 'mars', 'jupiter', 'saturn']);

const DEFAULT_INGRESS_STEP_HOURS = 48;
const DEFAULT_STATION_STEP_HOURS = 12;
const DEFAULT_LIMIT_DAYS = 900;
const MAX_INGRESSES = 200;
const MAX_STATIONS = 40;
/** Restart after an event far enough on that the halving's last millisecond cannot find it again. */
export const INGRESS_RESTART_HOURS = 6;
const STATION_RESTART_DAYS = 2;

function checkGraha(graha: GrahaKey): void {
  if (!Object.hasOwn(GRAHA_BY_KEY, graha)) throw new RangeError(`${String(graha)} is not a graha key`);
}

/**
 * The sign of a longitude.
 * @param lon degrees, any value (normalised first)
 * @returns sign index 0 to 11, 0 = Mesha
 */
export function signIndexOf(lon: number): number {
  return Math.floor(norm360(lon) / 30);
}

/**
 * The first sign change of a graha after an instant, forwards or backwards.
 * @param graha graha key
 * @param from instant to search from (the graha's sign at from is the one it leaves)
 * @param maxDays search limit in days, default 900
 * @returns the ingress, or null when the graha stays in its sign throughout
 * @throws RangeError for an unknown graha key; the library's error for an invalid instant
 */
export function nextIngress(graha: GrahaKey, from: Date, maxDays = DEFAULT_LIMIT_DAYS): Ingress | null {
  checkGraha(graha);
  const stepMs = (INGRESS_STEP_HOURS[graha] ?? DEFAULT_INGRESS_STEP_HOURS) * 3600000;
  const lon = (t: Date) => siderealLongitude(graha, t);
  const end = from.getTime() + maxDays * MS_PER_DAY;
  let o = from.getTime();
  let i = signIndexOf(lon(from));
  while (o < end) {
    const l = o + stepMs;
    const c = signIndexOf(lon(new Date(l)));
    if (c !== i) {
      const forward = c === (i + 1) % 12;
      const boundary = forward ? ((i + 1) % 12) * 30 : i * 30;
      const date = bisectTime((t) => signedDelta(lon(t) - boundary), new Date(o), new Date(l));
      return { type: 'ingress', graha, date, fromSign: i, toSign: c, retrograde: !forward };
    }
    o = l;
    i = c;
  }
  return null;
}

/**
 * The first station of a planet after an instant, where its daily motion changes sign.
 * @param graha graha key; only mercury, venus, mars, jupiter and saturn station
 * @param from instant to search from
 * @param maxDays search limit in days, default 900
 * @returns the station, or null (at once for the Sun, the Moon and the nodes)
 * @throws RangeError for an unknown graha key; the library's error for an invalid instant
 */
export function nextStation(graha: GrahaKey, from: Date, maxDays = DEFAULT_LIMIT_DAYS): Station | null {
  checkGraha(graha);
  if (!STATION_GRAHAS.includes(graha)) return null;
  const stepMs = (STATION_STEP_HOURS[graha] ?? DEFAULT_STATION_STEP_HOURS) * 3600000;
  // Samples 12 hours apart share an instant: one's later longitude is the next one's earlier.
  const lon = byInstant((t: Date) => siderealLongitude(graha, t));
  const v = (t: Date) => motionOf(lon, t);
  const end = from.getTime() + maxDays * MS_PER_DAY;
  let o = from.getTime();
  let i = v(from);
  while (o < end) {
    const l = o + stepMs;
    const c = v(new Date(l));
    if (i === 0 || i < 0 !== c < 0) {
      const date = bisectTime(v, new Date(o), new Date(l));
      return {
        type: 'station',
        graha,
        date,
        state: c < 0 ? 'Retrograde' : 'Direct',
        sign: signIndexOf(lon(date)),
      };
    }
    o = l;
    i = c;
  }
  return null;
}

function eventsWithin<E extends { date: Date }>(
  next: (from: Date, maxDays: number) => E | null,
  from: Date,
  days: number,
  cap: number,
  restart: (date: Date) => Date,
): E[] {
  const end = from.getTime() + days * MS_PER_DAY;
  const out: E[] = [];
  let o = from;
  while (out.length < cap) {
    const e = next(o, days + 1);
    if (!e || e.date.getTime() > end) break;
    out.push(e);
    o = restart(e.date);
  }
  return out;
}

/**
 * Every ingress of a graha within a window.
 * @param graha graha key
 * @param from start of the window
 * @param days length of the window in days (an event exactly at its end counts)
 * @returns ingresses in time order, at most 200
 * @throws as nextIngress
 */
export function ingressesWithin(graha: GrahaKey, from: Date, days: number): Ingress[] {
  return eventsWithin(
    (o, d) => nextIngress(graha, o, d),
    from,
    days,
    MAX_INGRESSES,
    (t) => addHours(t, INGRESS_RESTART_HOURS),
  );
}

/**
 * Every station of a planet within a window.
 * @param graha graha key (empty list for one that never stations)
 * @param from start of the window
 * @param days length of the window in days (an event exactly at its end counts)
 * @returns stations in time order, at most 40
 * @throws as nextStation
 */
export function stationsWithin(graha: GrahaKey, from: Date, days: number): Station[] {
  return eventsWithin(
    (o, d) => nextStation(graha, o, d),
    from,
    days,
    MAX_STATIONS,
    (t) => addDays(t, STATION_RESTART_DAYS),
  );
}
