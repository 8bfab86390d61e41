import { describe, expect, it } from 'vitest';
import { norm360, signedDelta } from './angles';
import {
  ayanamsa,
  combustionOf,
  dailyMotion,
  dignityOf,
  meanAyanamsa,
  meanNode,
  nakshatraOf,
  precessionArcsec,
  rashiOf,
  siderealLongitude,
  siderealPositions,
  skyPositions,
  skySnapshot,
  tropicalLongitudes,
} from './sky';
import { GRAHA_KEYS } from './tables';

const J2000 = new Date(Date.UTC(2000, 0, 1, 12));

describe('ayanamsa and mean node', () => {
  it('gives the stated values at J2000, in 2026 and at the anchor', () => {
    // The mean value lies the anchor's nutation (16.81″) below 23.25° plus the
    // precession since: 23.861531° − 0.004670° at J2000.
    expect(meanAyanamsa(J2000)).toBeCloseTo(23.856862, 6);
    // J2000's nutation in longitude is −14.04″ in the library's series.
    expect(ayanamsa(J2000)).toBeCloseTo(23.852962, 6);
    expect(ayanamsa(new Date(Date.UTC(2026, 11, 14, 12)))).toBeCloseTo(24.2361, 4);
    expect(ayanamsa(new Date(Date.UTC(1956, 2, 21)))).toBeCloseTo(23.25, 10);
    expect(precessionArcsec(0)).toBe(0);
    expect(precessionArcsec(1)).toBeCloseTo(5029.901686, 5);
  });

  it('is the mean one plus the nutation, which swings within about ±19″', () => {
    let low = Infinity;
    let high = -Infinity;
    for (let k = 0; k < 250; k++) {
      const t = new Date(J2000.getTime() + k * 27 * 86400000);
      const dpsi = (ayanamsa(t) - meanAyanamsa(t)) * 3600;
      low = Math.min(low, dpsi);
      high = Math.max(high, dpsi);
    }
    expect(low).toBeLessThan(-15);
    expect(high).toBeGreaterThan(15);
    expect(Math.max(-low, high)).toBeLessThan(19.5);
  });

  it('puts the mean node at 125.04452° at J2000, moving backwards', () => {
    expect(meanNode(J2000)).toBeCloseTo(125.04452, 8);
    expect(signedDelta(meanNode(new Date(J2000.getTime() + 86400000)) - meanNode(J2000))).toBeCloseTo(-0.05295, 4);
  });
});

describe('placements', () => {
  it.each([
    [30, 1, 0],
    [0, 0, 0],
    [359.999999, 11, 29.999999],
    [-1e-14, 0, 0], // a hair below 0 stays in Mesha, not a 13th sign
    [400, 1, 10],
  ])('rashiOf(%d) → sign %d at %d°', (lon, index, deg) => {
    const r = rashiOf(lon);
    expect(r.index).toBe(index);
    expect(r.deg).toBeCloseTo(deg, 9);
  });

  it('copies the sign row', () => {
    expect(rashiOf(130)).toEqual({ index: 4, deg: 10, sa: 'Simha', en: 'Leo', lord: 'sun', glyph: '♌' });
  });

  it.each([
    [13.333333333333334, 'Bharani', 1],
    [3.3333, 'Ashwini', 1],
    [3.34, 'Ashwini', 2],
    [359.99, 'Revati', 4],
    [-1e-14, 'Ashwini', 1], // never pada 5
    [0, 'Ashwini', 1],
  ])('nakshatraOf(%d) → %s pada %d', (lon, name, pada) => {
    const n = nakshatraOf(lon);
    expect([n.name, n.pada]).toEqual([name, pada]);
    expect(n.deg).toBeGreaterThanOrEqual(0);
    expect(n.deg).toBeLessThan(13.333333333333334);
  });

  it('lords follow the Vimshottari order', () => {
    expect(nakshatraOf(0).lord).toBe('ketu');
    expect(nakshatraOf(125).lord).toBe('ketu'); // Magha
    expect(nakshatraOf(15).lord).toBe('venus');
  });
});

describe('dignity', () => {
  it.each([
    ['moon', 33.5, 'exalted'],
    ['moon', 40, 'exalted sign'],
    ['sun', 130, 'own sign'],
    ['sun', 10.99, 'exalted'],
    ['sun', 11, 'exalted sign'], // strictly under 1°
    ['saturn', 20.5, 'debilitated'],
    ['saturn', 25, 'debilitated sign'],
    ['mercury', 170, 'own sign'], // own sign before exaltation sign
    ['mercury', 165.5, 'exalted'],
    ['venus', 357.9, 'exalted'],
    ['venus', 0.5, null], // 3.5° from the point, in Mesha
    ['jupiter', 200, null],
    ['rahu', 50, null],
    ['ketu', 230, null],
  ] as const)('%s at %d° is %s', (key, lon, want) => {
    expect(dignityOf(key, lon)).toBe(want);
  });
});

describe('combustion', () => {
  it('is inclusive at the orb and null beyond it, for the Sun and the nodes', () => {
    expect(combustionOf('mars', 117, 100)).toEqual({ combust: true, separation: 17, orb: 17 });
    expect(combustionOf('mars', 117.0001, 100)).toBeNull();
    expect(combustionOf('venus', 355, 3)?.separation).toBeCloseTo(8, 9); // across 0°
    expect(combustionOf('sun', 100, 100)).toBeNull();
    expect(combustionOf('rahu', 100, 100)).toBeNull();
    expect(combustionOf('ketu', 100, 100)).toBeNull();
  });
});

describe('skySnapshot', () => {
  const t = new Date(Date.UTC(2026, 11, 14, 12));
  const snap = skySnapshot(t);

  it('keys the grahas sun, moon, rahu, ketu, then mars to saturn', () => {
    expect(Object.keys(snap.grahas)).toEqual(['sun', 'moon', 'rahu', 'ketu', 'mars', 'mercury', 'jupiter', 'venus', 'saturn']);
    expect(snap.date.getTime()).toBe(t.getTime());
    expect(snap.ayanamsa).toBe(ayanamsa(t));
  });

  it('agrees value for value with the single-graha operations', () => {
    const pos = siderealPositions(t);
    for (const key of GRAHA_KEYS) {
      const g = snap.grahas[key];
      expect(g.lon).toBe(pos[key]);
      expect(g.lon).toBeCloseTo(siderealLongitude(key, t), 10);
      expect(g.speed).toBe(dailyMotion(key, t));
      expect(g.rashi).toEqual(rashiOf(g.lon));
      expect(g.nakshatra).toEqual(nakshatraOf(g.lon));
    }
  });

  it('takes the true ayanamsa from the apparent longitudes, the mean one from the mean node', () => {
    const trop = tropicalLongitudes(t);
    expect(snap.grahas.sun.lon).toBeCloseTo(norm360(trop.sun - ayanamsa(t)), 10);
    expect(snap.grahas.moon.lon).toBeCloseTo(norm360(trop.moon - ayanamsa(t)), 10);
    expect(snap.grahas.rahu.lon).toBeCloseTo(norm360(meanNode(t) - meanAyanamsa(t)), 10);
    expect(siderealLongitude('ketu', t)).toBeCloseTo(norm360(meanNode(t) + 180 - meanAyanamsa(t)), 10);
  });

  it('holds the nodes 180° apart, retrograde, never combust, without dignity', () => {
    const { rahu, ketu, sun } = snap.grahas;
    expect(Math.abs(signedDelta(ketu.lon - rahu.lon))).toBeCloseTo(180, 9);
    for (const n of [rahu, ketu]) {
      expect(n.retrograde).toBe(true);
      expect(n.combustion).toBeNull();
      expect(n.dignity).toBeNull();
      expect(n.speed).toBeLessThan(0);
    }
    expect(sun.combustion).toBeNull();
    expect(sun.retrograde).toBe(false);
  });

  it('gives the same snapshots from shared positions, 6 hours apart and over again', () => {
    const shared = skyPositions();
    const instants = [0, 6, 12, 6, 0, -6, 18].map((h) => new Date(t.getTime() + h * 3600000));
    for (const at of instants) expect(skySnapshot(at, shared)).toEqual(skySnapshot(at));
  });

  it('marks a planet retrograde when its speed is below 0', () => {
    // Mercury is retrograde from late February to 20 March 2026
    const retro = skySnapshot(new Date(Date.UTC(2026, 2, 5, 0))).grahas.mercury;
    expect(retro.speed).toBeLessThan(0);
    expect(retro.retrograde).toBe(true);
    expect(snap.grahas.moon.speed).toBeGreaterThan(11);
    expect(snap.grahas.moon.speed).toBeLessThan(16);
  });
});

describe('errors', () => {
  it('passes the library’s error for an invalid instant out unchanged', () => {
    expect(() => skySnapshot(new Date(NaN))).toThrow(/Date object/);
    expect(() => siderealLongitude('moon', new Date(NaN))).toThrow(/Date object/);
  });
});
