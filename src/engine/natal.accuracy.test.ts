/**
 * The ascendant against an independent ephemeris: Swiss Ephemeris compiled to
 * WebAssembly (the swisseph-wasm dev dependency, its DE431-based data files),
 * whose house routine gives the ascendant from its own apparent sidereal time
 * and the obliquity it is handed.
 */
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { julianDay, signedDelta } from './angles';
import { tropicalAscendant } from './natal';
import { loadSwiss, seeded, swissSource, type Swiss } from './testing/reference';

const BIRTHS = 500;
const ARCSEC = 1 / 3600;
/** The library's pseudo-body for obliquity and nutation (missing from its type declarations). */
const SE_ECL_NUT = -1;

const random = seeded(20261215);
const births = Array.from({ length: BIRTHS }, () => ({
  t: new Date(Date.UTC(1800, 0, 1) + random() * (Date.UTC(2200, 0, 1) - Date.UTC(1800, 0, 1))),
  lat: -60 + 120 * random(),
  lon: -180 + 360 * random(),
}));

let swe: Swiss;
beforeAll(async () => {
  swe = await loadSwiss();
});
afterAll(() => swe?.close());

describe('tropicalAscendant against Swiss Ephemeris', () => {
  it(`agrees within 30″ for ${BIRTHS} seeded births at latitudes up to ±60°`, () => {
    let worst = 0;
    let worstCase = births[0];
    let worstTrueEps = 0;
    let checked = 0;
    for (const b of births) {
      const jd = julianDay(b.t);
      const ours = tropicalAscendant(b.t, b.lat, b.lon);
      // Our ascendant takes the apparent sidereal time with the mean obliquity;
      // the reference is asked in that same frame.
      const meanEps = swe.calc_ut(jd, SE_ECL_NUT, 0)[1];
      const armc = 15 * swe.sidtime(jd) + b.lon;
      const ref = swe.houses_armc(armc, b.lat, meanEps, 'P').ascmc[0];
      const err = Math.abs(signedDelta(ours - ref));
      if (err > worst) {
        worst = err;
        worstCase = b;
      }
      // For the record only: the reference's own ascendant uses the true
      // obliquity, which differs from ours by the nutation in obliquity.
      worstTrueEps = Math.max(worstTrueEps, Math.abs(signedDelta(ours - swe.houses(jd, b.lat, b.lon, 'P').ascmc[0])));
      checked++;
    }
    console.log(
      `ascendant (reference ${swissSource(swe) || 'Moshier'}): ${checked} births, worst ${(worst / ARCSEC).toFixed(2)}″ at ${worstCase.t.toISOString()} lat ${worstCase.lat.toFixed(2)}; ` +
        `against the true-obliquity ascendant worst ${(worstTrueEps / ARCSEC).toFixed(2)}″`,
    );
    expect(checked).toBe(BIRTHS);
    expect(worst).toBeLessThan(30 * ARCSEC);
  });
});
