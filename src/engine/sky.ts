/**
 * Sidereal positions of the nine grahas: the ayanamsa, the mean lunar node,
 * the library's geocentric longitudes, daily motion, and where each graha
 * falls (rashi, nakshatra, dignity, combustion).
 */
import { addHours, julianCenturies, norm360, signedDelta } from './angles';
import { byInstant } from './search';
import { moonTropical, nutationInLongitude, planetTropical, sunTropical, visibleTropical } from './astro';
import { COMBUST_ORB, EXALTATION, NAKSHATRAS, PLANET_BODIES, RASHIS, type GrahaKey, type PlanetKey, type VisibleGrahaKey } from './tables';

/** Degrees of one nakshatra, 360/27. */
export const NAKSHATRA_SPAN = 13.333333333333334;

/** Where a longitude falls in the signs. */
export interface RashiPlacement {
  index: number;
  deg: number;
  sa: string;
  en: string;
  lord: GrahaKey;
  glyph: string;
}

/** Where a longitude falls in the nakshatras. */
export interface NakshatraPlacement {
  index: number;
  pada: number;
  deg: number;
  name: string;
  lord: GrahaKey;
}

export interface Combustion {
  combust: true;
  separation: number;
  orb: number;
}

export type Dignity = 'exalted' | 'debilitated' | 'own sign' | 'exalted sign' | 'debilitated sign';

export interface GrahaPosition {
  key: GrahaKey;
  lon: number;
  speed: number;
  retrograde: boolean;
  rashi: RashiPlacement;
  nakshatra: NakshatraPlacement;
  dignity: Dignity | null;
  combustion: Combustion | null;
}

export interface SkySnapshot {
  date: Date;
  ayanamsa: number;
  grahas: Record<GrahaKey, GrahaPosition>;
}

/**
 * General precession in longitude of the IAU 2006 model.
 * @param T Julian centuries from J2000.0
 * @returns arcseconds
 */
export function precessionArcsec(T: number): number {
  return T * (5028.796195 + T * (1.1054348 + T * (0.00007964 + T * (-0.000023857 + T * -0.0000000383))));
}

/** Anchor of the ayanamsa: 1956-03-21 00:00 UT (Julian date 2435553.5). */
const ANCHOR = new Date(Date.UTC(1956, 2, 21));
const ANCHOR_PRECESSION = precessionArcsec(julianCenturies(ANCHOR));
/**
 * The mean ayanamsa at the anchor, degrees: the 23°15′00″ fixed there is the
 * true value (nutation included), so the mean one lies that day's nutation lower.
 */
const ANCHOR_MEAN_AYANAMSA = 23.25 - nutationInLongitude(ANCHOR);

/**
 * The mean Lahiri ayanamsa, on the mean equinox of date: the anchor's mean
 * value plus the precession since. The mean node, a mean-equinox polynomial,
 * takes this one.
 * @param t instant
 * @returns degrees (23.85686… at J2000)
 */
export function meanAyanamsa(t: Date): number {
  return ANCHOR_MEAN_AYANAMSA + (precessionArcsec(julianCenturies(t)) - ANCHOR_PRECESSION) / 3600;
}

/**
 * The true Lahiri ayanamsa: the mean one plus the nutation in longitude,
 * 23°15′00″ at the anchor. Apparent longitudes (true equinox) less this are
 * the sidereal ones, with the nutation cancelled.
 * @param t instant
 * @returns degrees (23.85296… at J2000)
 * @throws when t is not a valid date
 */
export function ayanamsa(t: Date): number {
  return meanAyanamsa(t) + nutationInLongitude(t);
}

/** ayanamsa(t) from the nutation of t already in hand. */
function trueAyanamsa(t: Date, nutation: number): number {
  return meanAyanamsa(t) + nutation;
}

/**
 * Tropical longitude of the mean ascending lunar node.
 * @param t instant
 * @returns degrees, [0, 360)
 */
export function meanNode(t: Date): number {
  const T = julianCenturies(t);
  return norm360(125.04452 - 1934.136261 * T + 0.0020708 * T * T + (T * T * T) / 450000);
}

/**
 * Tropical geocentric longitude of one planet (aberration-corrected, true
 * ecliptic of date).
 * @param body mars, mercury, jupiter, venus or saturn
 * @param t instant
 * @returns degrees, [0, 360)
 * @throws when t is not a valid date
 */
export function planetLongitude(body: PlanetKey, t: Date): number {
  return planetTropical(body, t);
}

/**
 * Tropical longitudes of all nine grahas, keyed sun, moon, rahu, ketu, then
 * mars to saturn.
 * @param t instant
 * @returns graha key → degrees in [0, 360)
 * @throws when t is not a valid date
 */
export function tropicalLongitudes(t: Date): Record<GrahaKey, number> {
  const v = visibleTropical(t);
  const rahu = meanNode(t);
  const out = { sun: v.sun, moon: v.moon, rahu, ketu: norm360(rahu + 180) } as Record<GrahaKey, number>;
  for (const p of PLANET_BODIES) out[p.key] = v[p.key];
  return out;
}

/** Tropical longitude of one graha as siderealLongitude takes it (Ketu not yet reduced). */
function tropicalOf(key: GrahaKey, t: Date): number {
  switch (key) {
    case 'sun':
      return sunTropical(t);
    case 'moon':
      return moonTropical(t);
    case 'rahu':
      return meanNode(t);
    case 'ketu':
      return meanNode(t) + 180;
    default:
      return planetLongitude(key, t);
  }
}

/**
 * One graha's sidereal longitude: the apparent longitude less the true
 * ayanamsa, or for the nodes the mean node less the mean ayanamsa.
 * @param key one of the nine graha keys
 * @param t instant
 * @returns sidereal degrees, [0, 360)
 * @throws when t is not a valid date
 */
export function siderealLongitude(key: GrahaKey, t: Date): number {
  return norm360(tropicalOf(key, t) - (key === 'rahu' || key === 'ketu' ? meanAyanamsa(t) : ayanamsa(t)));
}

/**
 * Sidereal longitudes of all nine grahas as siderealLongitude gives them, keyed
 * sun, moon, rahu, ketu, mars, mercury, jupiter, venus, saturn.
 * @param t instant
 * @returns graha key → sidereal degrees in [0, 360)
 * @throws when t is not a valid date
 */
export function siderealPositions(t: Date): Record<GrahaKey, number> {
  return siderealWithAyanamsa(t).positions;
}

/**
 * siderealPositions(t) and ayanamsa(t) from one library time, each longitude
 * exactly as siderealLongitude gives it (the daily motions of a snapshot need
 * all nine at t ± 6 h).
 */
function siderealWithAyanamsa(t: Date): { positions: Record<GrahaKey, number>; ayanamsa: number } {
  const v = visibleTropical(t);
  const a = trueAyanamsa(t, v.nutation);
  const m = meanAyanamsa(t);
  const node = meanNode(t);
  const positions = {
    sun: norm360(v.sun - a),
    moon: norm360(v.moon - a),
    rahu: norm360(node - m),
    ketu: norm360(node + 180 - m),
  } as Record<GrahaKey, number>;
  for (const p of PLANET_BODIES) positions[p.key] = norm360(v[p.key] - a);
  return { positions, ayanamsa: a };
}

/**
 * Daily motion from a symmetric 12-hour difference of sidereal longitude.
 * @param key one of the nine graha keys
 * @param t instant
 * @returns degrees a day, signed; negative when moving backwards
 * @throws when t is not a valid date
 */
export function dailyMotion(key: GrahaKey, t: Date): number {
  return motionOf((x) => siderealLongitude(key, x), t);
}

/**
 * Daily motion of any longitude as dailyMotion takes it, from its values 6
 * hours either side of t.
 * @param lon degrees as a function of an instant
 * @param t instant
 * @returns degrees a day, signed
 */
export function motionOf(lon: (t: Date) => number, t: Date): number {
  return 2 * signedDelta(lon(addHours(t, 6)) - lon(addHours(t, -6)));
}

/**
 * The sign a longitude falls in.
 * @param lon degrees, any value (normalised first)
 * @returns index 0–11 and deg in [0, 30) with the `RASHIS` row copied in
 */
export function rashiOf(lon: number): RashiPlacement {
  const x = norm360(lon);
  const index = Math.min(11, Math.floor(x / 30));
  const row = RASHIS[index];
  return { index, deg: Math.max(0, x - index * 30), sa: row.sa, en: row.en, lord: row.lord, glyph: row.glyph };
}

/**
 * The nakshatra and pada a longitude falls in.
 * @param lon degrees, any value (normalised first)
 * @returns index 0–26, pada 1–4 and deg in [0, 13.333…) with the row's name and lord
 */
export function nakshatraOf(lon: number): NakshatraPlacement {
  const x = norm360(lon);
  const index = Math.min(26, Math.floor(x / NAKSHATRA_SPAN));
  const deg = Math.max(0, x - index * NAKSHATRA_SPAN);
  const pada = Math.min(4, Math.floor(deg / (NAKSHATRA_SPAN / 4)) + 1);
  const row = NAKSHATRAS[index];
  return { index, pada, deg, name: row.name, lord: row.lord };
}

function exaltationOf(key: GrahaKey) {
  return key in EXALTATION ? EXALTATION[key as VisibleGrahaKey] : null;
}

/**
 * The dignity of a graha at a sidereal longitude; first match wins: within 1°
 * of the exact exaltation or debilitation point, own sign, exaltation sign,
 * debilitation sign.
 * @param key graha key
 * @param lon sidereal degrees
 * @returns the dignity word, or null (always null for rahu and ketu)
 */
export function dignityOf(key: GrahaKey, lon: number): Dignity | null {
  const ex = exaltationOf(key);
  if (ex) {
    if (Math.abs(signedDelta(lon - ex.exalt)) < 1) return 'exalted';
    if (Math.abs(signedDelta(lon - ex.debil)) < 1) return 'debilitated';
  }
  const sign = rashiOf(lon).index;
  if (RASHIS[sign].lord === key) return 'own sign';
  if (ex) {
    if (sign === Math.floor(ex.exalt / 30)) return 'exalted sign';
    if (sign === Math.floor(ex.debil / 30)) return 'debilitated sign';
  }
  return null;
}

/**
 * Whether a graha is combust: within its orb of the Sun (inclusive).
 * @param key graha key
 * @param lon the graha's longitude in degrees
 * @param sunLon the Sun's longitude in degrees, same frame
 * @returns the combustion record, or null when outside the orb or the graha has no orb
 */
export function combustionOf(key: GrahaKey, lon: number, sunLon: number): Combustion | null {
  const orb = COMBUST_ORB[key];
  if (orb === undefined) return null;
  const separation = Math.abs(signedDelta(lon - sunLon));
  return separation <= orb ? { combust: true, separation, orb } : null;
}

/** The nine sidereal longitudes at an instant with the true ayanamsa there, as a snapshot reads them; never changed by a reader. */
export type SkyPositionsFn = (t: Date) => { readonly positions: Readonly<Record<GrahaKey, number>>; readonly ayanamsa: number };

/**
 * A source of the positions skySnapshot reads that remembers each instant it
 * was asked for, for the snapshots of one calculation: snapshots 6 hours
 * apart share the instants of their daily motions. The caller drops it when done.
 */
export function skyPositions(): SkyPositionsFn {
  return byInstant(siderealWithAyanamsa);
}

/**
 * The positions of all nine grahas at one instant with the ayanamsa.
 * @param t instant
 * @param positionsAt where the longitudes come from (default: computed here; skyPositions() shares them between snapshots)
 * @returns the snapshot; its grahas are keyed sun, moon, rahu, ketu, mars to saturn
 * @throws when t is not a valid date
 */
export function skySnapshot(t: Date, positionsAt: SkyPositionsFn = siderealWithAyanamsa): SkySnapshot {
  const { positions, ayanamsa: a } = positionsAt(t);
  const ahead = positionsAt(addHours(t, 6)).positions;
  const behind = positionsAt(addHours(t, -6)).positions;
  const grahas = {} as Record<GrahaKey, GrahaPosition>;
  for (const key of Object.keys(positions) as GrahaKey[]) {
    const lon = positions[key];
    // Same value as dailyMotion(key, t), with the nine longitudes of each side computed together.
    const speed = 2 * signedDelta(ahead[key] - behind[key]);
    grahas[key] = {
      key,
      lon,
      speed,
      retrograde: key === 'rahu' || key === 'ketu' ? true : speed < 0,
      rashi: rashiOf(lon),
      nakshatra: nakshatraOf(lon),
      dignity: dignityOf(key, lon),
      combustion: key === 'sun' ? null : combustionOf(key, lon, positions.sun),
    };
  }
  return { date: new Date(t.getTime()), ayanamsa: a, grahas };
}
