/**
 * The one module that calls the astronomy library. Every other module sees
 * plain numbers and `Date` instants. The library is always given an `AstroTime`
 * built from a `Date` (a bare number would mean days since J2000).
 */
import {
  Body,
  Ecliptic,
  EclipticGeoMoon,
  GeoVector,
  MakeTime,
  Observer,
  SearchHourAngle,
  SearchRiseSet,
  SiderealTime,
  SunPosition,
  e_tilt,
  type AstroTime,
} from 'astronomy-engine';
import type { PlanetKey } from './tables';

export type { Observer } from 'astronomy-engine';

/** Library body by planet key (the names are the same). */
const PLANET_BODY: Readonly<Record<PlanetKey, Body>> = Object.freeze({
  mars: Body.Mars,
  mercury: Body.Mercury,
  jupiter: Body.Jupiter,
  venus: Body.Venus,
  saturn: Body.Saturn,
});

/** The two bodies whose rise and set the engine searches. */
export type RiseSetBody = 'Sun' | 'Moon';

function astroTime(t: Date): AstroTime {
  return MakeTime(t);
}

/**
 * Apparent geocentric ecliptic longitude of the Sun, true equinox of date.
 * @param t instant
 * @returns tropical degrees, [0, 360)
 * @throws when t is not a valid date
 */
export function sunTropical(t: Date): number {
  return SunPosition(astroTime(t)).elon;
}

/**
 * Geocentric ecliptic longitude of the Moon, ecliptic and equinox of date.
 * @param t instant
 * @returns tropical degrees, [0, 360)
 * @throws when t is not a valid date
 */
export function moonTropical(t: Date): number {
  return EclipticGeoMoon(astroTime(t)).lon;
}

/** Tropical longitudes of the Sun and the Moon at one instant, degrees in [0, 360), with that instant's nutation. */
export interface SunMoonTropical {
  sun: number;
  moon: number;
  /** nutation in longitude, degrees, as nutationInLongitude gives it */
  nutation: number;
}

/**
 * The Sun's and the Moon's tropical longitudes at one instant, exactly as
 * sunTropical and moonTropical give them; one library time serves both, so the
 * nutation of that instant is computed once.
 * @param t instant
 * @throws when t is not a valid date
 */
export function sunMoonTropical(t: Date): SunMoonTropical {
  const time = astroTime(t);
  return { sun: SunPosition(time).elon, moon: EclipticGeoMoon(time).lon, nutation: nutationOf(time) };
}

/** Tropical longitudes of the Sun, the Moon and the five planets, degrees in [0, 360), with the nutation of that instant. */
export type VisibleTropical = Record<'sun' | 'moon' | PlanetKey, number> & { nutation: number };

/**
 * Tropical longitudes of the Sun, the Moon and the five planets at one
 * instant, exactly as the single-body functions give them, and the nutation in
 * longitude as nutationInLongitude gives it, from one library time.
 * @param t instant
 * @throws when t is not a valid date
 */
export function visibleTropical(t: Date): VisibleTropical {
  const time = astroTime(t);
  const out = { sun: SunPosition(time).elon, moon: EclipticGeoMoon(time).lon, nutation: nutationOf(time) } as VisibleTropical;
  for (const key of Object.keys(PLANET_BODY) as PlanetKey[]) out[key] = Ecliptic(GeoVector(PLANET_BODY[key], time, true)).elon;
  return out;
}

/**
 * Geocentric longitude of a planet from its aberration-corrected position,
 * on the true ecliptic and equinox of date.
 * @param body planet key (mars, mercury, jupiter, venus, saturn)
 * @param t instant
 * @returns tropical degrees, [0, 360)
 * @throws when t is not a valid date
 */
export function planetTropical(body: PlanetKey, t: Date): number {
  return Ecliptic(GeoVector(PLANET_BODY[body], astroTime(t), true)).elon;
}

/**
 * Nutation in longitude, the same the library puts into its apparent
 * longitudes (so subtracting it takes them back to the mean equinox exactly).
 * @param t instant
 * @returns degrees, within about ±0.0053 (19″)
 * @throws when t is not a valid date
 */
export function nutationInLongitude(t: Date): number {
  return nutationOf(astroTime(t));
}

function nutationOf(time: AstroTime): number {
  return e_tilt(time).dpsi / 3600;
}

/**
 * The library's ΔT, terrestrial time less universal time.
 * @param t instant
 * @returns seconds
 * @throws when t is not a valid date
 */
export function deltaTSeconds(t: Date): number {
  const time = astroTime(t);
  return (time.tt - time.ut) * 86400;
}

/**
 * Greenwich apparent sidereal time.
 * @param t instant
 * @returns sidereal hours, [0, 24)
 * @throws when t is not a valid date
 */
export function siderealTimeHours(t: Date): number {
  return SiderealTime(astroTime(t));
}

/**
 * The library's observer on the ground.
 * @param lat geodetic latitude in degrees, north positive, [−90, 90]
 * @param lon longitude in degrees, east positive
 * @param elevation metres above sea level, default 0
 */
export function makeObserver(lat: number, lon: number, elevation = 0): Observer {
  return new Observer(lat, lon, elevation);
}

/**
 * The library's search for the next rise or set of the Sun or the Moon (upper
 * limb, standard refraction, as the library defines them).
 * @param body "Sun" or "Moon"
 * @param observer place of observation
 * @param direction +1 for a rise, −1 for a set
 * @param start instant from which to search forward
 * @param limitDays days to search, positive
 * @returns the event instant, or null when none occurs within limitDays
 * @throws when start is not a valid date or the observer is invalid
 */
export function searchRiseSet(body: RiseSetBody, observer: Observer, direction: 1 | -1, start: Date, limitDays: number): Date | null {
  const found = SearchRiseSet(body === 'Sun' ? Body.Sun : Body.Moon, observer, direction, astroTime(start), limitDays);
  return found ? found.date : null;
}

/**
 * The Sun's altitude at its first upper culmination (local noon) after start,
 * with standard refraction.
 * @param observer place of observation
 * @param start instant from which to search forward
 * @returns degrees above the horizon, negative below it
 * @throws when start is not a valid date or the observer is invalid
 */
export function sunNoonAltitude(observer: Observer, start: Date): number {
  return SearchHourAngle(Body.Sun, observer, 0, astroTime(start)).hor.altitude;
}
