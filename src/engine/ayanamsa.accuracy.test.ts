/**
 * Sidereal positions against the Swiss Ephemeris' Lahiri, the figure behind
 * the Settings tab's "agree … to under an arcminute".
 *
 * Reference: swisseph-wasm 0.1.0 (Swiss Ephemeris 2.10.03) from its bundled
 * DE431-based files, sidereal mode SE_SIDM_LAHIRI. Our ayanamsa is the 1956
 * anchor carried by IAU 2006 general precession in longitude; the reference's
 * Lahiri sits about 16″ from it, and the sidereal positions differ further by
 * the nutation in longitude (ours are tropical positions on the true equinox
 * less the ayanamsa; the reference subtracts its ayanamsa on the mean equinox). The mean node is compared on the mean
 * equinox (no nutation), as in the tropical comparison.
 *
 * 1,200 instants drawn from a seeded generator between 1900 and 2050.
 */
import { beforeAll, describe, expect, it } from 'vitest';
import { julianDay } from './angles';
import { ayanamsa, siderealPositions } from './sky';
import { arcsecApart, loadSwiss, randomInstants, swissBodies, type Swiss } from './testing/reference';

let swe: Swiss;
beforeAll(async () => {
  swe = await loadSwiss();
  swe.set_sid_mode(swe.SE_SIDM_LAHIRI, 0, 0);
});

const INSTANTS = randomInstants(1200, 20261216);
/** The claim the Settings tab makes, in arcseconds. */
const CLAIM_ARCSEC = 60;

describe('sidereal longitudes against the Swiss Ephemeris Lahiri, 1900–2050', () => {
  it('every graha within an arcminute; the ayanamsa alone within 20″', () => {
    const bodies = swissBodies(swe);
    const sid = swe.SEFLG_SWIEPH | swe.SEFLG_SIDEREAL;
    const worst: Record<string, number> = {};
    let bestAyan = Infinity;
    let rows = 0;
    const note = (key: string, e: number) => (worst[key] = Math.max(worst[key] ?? 0, e));
    for (const t of INSTANTS) {
      const jd = julianDay(t);
      const ours = siderealPositions(t);
      for (const key of Object.keys(bodies) as (keyof typeof bodies)[]) {
        const e = arcsecApart(ours[key], swe.calc_ut(jd, bodies[key], sid)[0]);
        note(key, e);
        expect(e, `${key} at ${t.toISOString()}`).toBeLessThan(CLAIM_ARCSEC);
      }
      const node = arcsecApart(ours.rahu, swe.calc_ut(jd, swe.SE_MEAN_NODE, sid | swe.SEFLG_NONUT)[0]);
      note('rahu', node);
      expect(node, `mean node at ${t.toISOString()}`).toBeLessThan(CLAIM_ARCSEC);
      const a = arcsecApart(ayanamsa(t), swe.get_ayanamsa_ut(jd));
      note('ayanamsa', a);
      bestAyan = Math.min(bestAyan, a);
      rows++;
    }
    console.log(
      `sidereal, worst arcseconds over ${rows} instants:`,
      Object.entries(worst)
        .map(([k, v]) => `${k} ${v.toFixed(2)}`)
        .join(', '),
      `(ayanamsa difference from ${bestAyan.toFixed(2)})`,
    );
    expect(rows).toBe(1200);
    expect(worst.ayanamsa).toBeLessThan(20);
  });
});
