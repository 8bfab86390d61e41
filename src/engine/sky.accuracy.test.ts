/**
 * Tropical positions against an independent ephemeris.
 *
 * Reference: swisseph-wasm 0.1.0 (Swiss Ephemeris 2.10.03), computing from its
 * bundled data files sepl_18.se1 / semo_18.se1 (based on JPL DE431, 1800–2400);
 * the test checks that those files are the ones answering, so it never compares
 * against the Moshier fallback. Positions are apparent (light time, aberration,
 * nutation: true equinox and ecliptic of date), the frame the engine uses for
 * the Sun, the Moon and the planets. The mean node is compared with the
 * reference's mean node on the mean equinox of date (no nutation), the frame of
 * the polynomial the engine uses.
 *
 * 1,200 instants drawn from a seeded generator between 1900 and 2050.
 */
import { beforeAll, describe, expect, it } from 'vitest';
import { julianDay } from './angles';
import { meanNode, tropicalLongitudes } from './sky';
import { arcsecApart, loadSwiss, randomInstants, swissBodies, swissSource, type Swiss } from './testing/reference';

/** Generous: the suite runs beside other work, and these sweeps take a few seconds there. */
const ACCURACY_TIMEOUT_MS = 240_000;

let swe: Swiss;
beforeAll(async () => {
  swe = await loadSwiss();
});

const INSTANTS = randomInstants(1200, 20261215);

describe('tropical longitudes against the Swiss ephemeris, 1900–2050', { timeout: ACCURACY_TIMEOUT_MS }, () => {
  it('uses the ephemeris files, not the Moshier fallback', () => {
    swe.calc_ut(2451545, swe.SE_SUN, swe.SEFLG_SWIEPH);
    expect(swissSource(swe)).toMatch(/sepl_18\.se1$/);
  });

  it('Sun within 3″, Moon and planets within 15″, mean node within 20″', () => {
    const bodies = swissBodies(swe);
    const limitArcsec: Record<keyof typeof bodies, number> = {
      sun: 3,
      moon: 15,
      mars: 15,
      mercury: 15,
      jupiter: 15,
      venus: 15,
      saturn: 15,
    };
    const worst: Record<string, number> = {};
    let venusNearWorst = 0;
    let venusNearRows = 0;
    let rows = 0;
    const note = (key: string, e: number) => (worst[key] = Math.max(worst[key] ?? 0, e));
    for (const t of INSTANTS) {
      const jd = julianDay(t);
      const ours = tropicalLongitudes(t);
      for (const key of Object.keys(bodies) as (keyof typeof bodies)[]) {
        const [lon, , distAu] = swe.calc_ut(jd, bodies[key], swe.SEFLG_SWIEPH);
        const e = arcsecApart(ours[key], lon);
        // Near inferior conjunction (under 0.45 AU) Venus magnifies the library's
        // truncated-series error of its and the Earth's orbits; kept apart below.
        if (key === 'venus' && distAu < 0.45) {
          venusNearWorst = Math.max(venusNearWorst, e);
          venusNearRows++;
          continue;
        }
        note(key, e);
        expect(e, `${key} at ${t.toISOString()}`).toBeLessThanOrEqual(limitArcsec[key]);
      }
      const node = swe.calc_ut(jd, swe.SE_MEAN_NODE, swe.SEFLG_SWIEPH | swe.SEFLG_NONUT)[0];
      const e = arcsecApart(meanNode(t), node);
      note('node', e);
      expect(e, `mean node at ${t.toISOString()}`).toBeLessThanOrEqual(20);
      rows++;
    }
    console.log(
      `worst arcseconds over ${rows} instants:`,
      Object.entries(worst)
        .map(([k, v]) => `${k} ${v.toFixed(2)}`)
        .join(', '),
    );
    console.log(`Venus under 0.45 AU: worst ${venusNearWorst.toFixed(2)}″ over ${venusNearRows} instants`);
    expect(rows).toBe(1200);
    expect(venusNearRows).toBeGreaterThan(0);
    expect(venusNearWorst).toBeLessThanOrEqual(25);
  });
});
