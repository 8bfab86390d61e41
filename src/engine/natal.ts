/**
 * The ascendant (lagna) and the natal chart with whole-sign houses.
 */
import { julianCenturies, norm360 } from './angles';
import { siderealTimeHours } from './astro';
import { ayanamsa, skySnapshot, type NakshatraPlacement, type RashiPlacement } from './sky';
import { GRAHAS, type GrahaKey } from './tables';

const DEG = Math.PI / 180;

/** One graha of a birth chart; unlike a sky position it carries no dignity or combustion. */
export interface NatalGraha {
  key: GrahaKey;
  /** Sidereal degrees, [0, 360). */
  lon: number;
  rashi: RashiPlacement;
  nakshatra: NakshatraPlacement;
  /** Degrees a day, signed. */
  speed: number;
  /** Always true for rahu and ketu, else speed < 0. */
  retrograde: boolean;
  /** Whole-sign house from the lagna, 1 to 12. */
  house: number;
}

/** A birth chart: the lagna and the nine grahas in their houses. */
export interface NatalChart {
  birth: Date;
  lat: number;
  lon: number;
  /** Sidereal longitude of the lagna, [0, 360). */
  ascendant: number;
  /** Sign index of the lagna, 0 to 11. */
  lagnaSign: number;
  /** Degrees of the lagna within its sign, [0, 30). */
  lagnaDeg: number;
  /** Keyed in the order sun, moon, mars, mercury, jupiter, venus, saturn, rahu, ketu. */
  grahas: Record<GrahaKey, NatalGraha>;
  moonSign: number;
  moonNakshatra: string;
  moonNakshatraLord: GrahaKey;
}

/**
 * Mean obliquity of the ecliptic.
 * @param t instant (taken on universal time)
 * @returns degrees, about 23.44 in this era
 */
export function meanObliquity(t: Date): number {
  const T = julianCenturies(t);
  return 23.439291111 + T * (-0.0130041667 + T * (-0.00000016667 + T * 0.00000050278));
}

function checkPlace(lat: number, lon: number): void {
  if (!Number.isFinite(lat) || Math.abs(lat) > 90) throw new RangeError(`latitude ${lat} is not within ±90°`);
  if (!Number.isFinite(lon)) throw new RangeError(`longitude ${lon} is not a number`);
}

/**
 * The tropical ascendant: the ecliptic degree rising in the east, from the
 * apparent sidereal time and the mean obliquity.
 * @param t instant
 * @param lat geographic latitude in degrees, north positive, [−90, 90] (undefined at the poles themselves)
 * @param lon geographic longitude in degrees, east positive
 * @returns tropical degrees of date, [0, 360)
 * @throws RangeError when lat or lon is out of range or not a number; the library's error when t is invalid
 */
export function tropicalAscendant(t: Date, lat: number, lon: number): number {
  checkPlace(lat, lon);
  const ramc = norm360(15 * siderealTimeHours(t) + lon) * DEG;
  const eps = meanObliquity(t) * DEG;
  const phi = lat * DEG;
  const y = Math.cos(ramc);
  const x = -(Math.sin(ramc) * Math.cos(eps) + Math.tan(phi) * Math.sin(eps));
  return norm360(Math.atan2(y, x) / DEG);
}

/**
 * The sidereal ascendant (lagna): the tropical one less the ayanamsa.
 * @param t instant
 * @param lat latitude in degrees, north positive, [−90, 90]
 * @param lon longitude in degrees, east positive
 * @returns sidereal degrees, [0, 360)
 * @throws as tropicalAscendant
 */
export function siderealAscendant(t: Date, lat: number, lon: number): number {
  return norm360(tropicalAscendant(t, lat, lon) - ayanamsa(t));
}

/**
 * The birth chart: lagna, the nine grahas with speed and whole-sign house,
 * and the Moon's sign and nakshatra.
 * @param birth birth instant (from birthInstant)
 * @param lat birth latitude in degrees, north positive, [−90, 90]
 * @param lon birth longitude in degrees, east positive
 * @returns the chart, grahas keyed in GRAHAS order
 * @throws RangeError for a bad place; the library's error for an instant it cannot compute (callers treat either as no chart)
 */
export function natalChart(birth: Date, lat: number, lon: number): NatalChart {
  // The snapshot's longitudes, speeds and ayanamsa equal the single-graha functions', with each side of the speeds computed for all nine at once.
  const sky = skySnapshot(birth);
  const ascendant = norm360(tropicalAscendant(birth, lat, lon) - sky.ayanamsa);
  const lagnaSign = Math.floor(ascendant / 30);
  const grahas = {} as Record<GrahaKey, NatalGraha>;
  for (const { key } of GRAHAS) {
    const { lon: glon, speed, retrograde, rashi, nakshatra } = sky.grahas[key];
    grahas[key] = {
      key,
      lon: glon,
      rashi,
      nakshatra,
      speed,
      retrograde,
      house: ((((Math.floor(glon / 30) - lagnaSign) % 12) + 12) % 12) + 1,
    };
  }
  const moon = grahas.moon.nakshatra;
  return {
    birth: new Date(birth.getTime()),
    lat,
    lon,
    ascendant,
    lagnaSign,
    lagnaDeg: ascendant % 30,
    grahas,
    moonSign: grahas.moon.rashi.index,
    moonNakshatra: moon.name,
    moonNakshatraLord: moon.lord,
  };
}
