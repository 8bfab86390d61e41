/**
 * Sidereal positions and the ayanamsa against the Swiss Ephemeris' Lahiri, the
 * figure behind the Settings tab's "agree … to under half an arcminute".
 *
 * Reference: swisseph-wasm 0.1.0 (Swiss Ephemeris 2.10.03) from its bundled
 * DE431-based files, sidereal mode SE_SIDM_LAHIRI. Both sides take the true
 * ayanamsa (mean plus nutation in longitude) from apparent longitudes, so the
 * nutation cancels; the mean node takes the mean ayanamsa on both sides.
 *
 * 1,200 instants drawn from a seeded generator between 1900 and 2100, each
 * compared at the same universal time (what the user sees) and at the same
 * terrestrial time (the ephemerides and the ayanamsa alone). The two ΔT models
 * part after about 2025 (18 s by 2050, 110 s by 2100, which moves the Moon by
 * about 0.55″ a second), so the same-UT limits hold up to 2050 and the
 * same-TT ones over the whole range.
 */
import { beforeAll, describe, expect, it } from 'vitest';
import { julianDay } from './angles';
import { ayanamsa, meanAyanamsa, siderealPositions } from './sky';
import { arcsecApart, engineJdTT, loadSwiss, randomInstants, swissBodies, swissSource, type Swiss } from './testing/reference';

/** Generous: the suite runs beside other work, and these sweeps take a few seconds there. */
const ACCURACY_TIMEOUT_MS = 240_000;

let swe: Swiss;
beforeAll(async () => {
  swe = await loadSwiss();
  swe.set_sid_mode(swe.SE_SIDM_LAHIRI, 0, 0);
});

const INSTANTS = randomInstants(1200, 20261216, Date.UTC(1900, 0, 1), Date.UTC(2100, 0, 1));
const TIGHT_UNTIL = Date.UTC(2050, 0, 1);
/** The claim the Settings tab makes, in arcseconds. */
const CLAIM_ARCSEC = 30;
/** Arcseconds, by graha, up to 2050 (the Sun over the whole range). */
const LIMIT_ARCSEC = { sun: 3, moon: 12, mars: 15, mercury: 15, jupiter: 15, venus: 15, saturn: 15 } as const;
/** Venus under 0.45 AU magnifies the library's truncated series of its and the Earth's orbits. */
const VENUS_NEAR_AU = 0.45;
const VENUS_NEAR_ARCSEC = 25;

describe('sidereal longitudes against the Swiss Ephemeris Lahiri, 1900–2100', { timeout: ACCURACY_TIMEOUT_MS }, () => {
  it('uses the ephemeris files, not the Moshier fallback', () => {
    swe.calc_ut(2451545, swe.SE_SUN, swe.SEFLG_SWIEPH);
    expect(swissSource(swe)).toMatch(/sepl_18\.se1$/);
  });

  // Ours is 23°15′00″ at the epoch, the reference's 0.8″ more; the true value
  // adds the library's short nutation series, up to 0.24″ from the reference's.
  it('the true ayanamsa within 1.1″ and the mean one within 1″ of the reference’s', () => {
    let worstTrue = 0;
    let worstMean = 0;
    for (const t of INSTANTS) {
      const jd = julianDay(t);
      const refTrue = swe.get_ayanamsa_ex_ut(jd, swe.SEFLG_SWIEPH) as number;
      const refMean = swe.get_ayanamsa_ex_ut(jd, swe.SEFLG_SWIEPH | swe.SEFLG_NONUT) as number;
      worstTrue = Math.max(worstTrue, arcsecApart(ayanamsa(t), refTrue));
      worstMean = Math.max(worstMean, arcsecApart(meanAyanamsa(t), refMean));
    }
    const epoch = 2435553.5;
    const epochOffset = ((swe.get_ayanamsa_ex_ut(epoch, swe.SEFLG_SWIEPH) as number) - 23.25) * 3600;
    console.log(
      `ayanamsa over ${INSTANTS.length} instants: true worst ${worstTrue.toFixed(3)}″, mean worst ${worstMean.toFixed(3)}″; ` +
        `the reference's true value at 1956-03-21.0 is 23°15′00″ ${epochOffset >= 0 ? '+' : '−'} ${Math.abs(epochOffset).toFixed(3)}″`,
    );
    expect(worstTrue).toBeLessThanOrEqual(1.1);
    expect(worstMean).toBeLessThanOrEqual(1);
  });

  it('Sun within 3″, Moon 12″ and planets 15″ to 2050, mean node 2″, all within the Settings claim', () => {
    const bodies = swissBodies(swe);
    const sid = swe.SEFLG_SWIEPH | swe.SEFLG_SIDEREAL;
    // Same universal time: what the user sees, the two ΔT models included.
    const worst: Record<string, number> = {};
    const worstLate: Record<string, number> = {};
    // Same terrestrial time: the ephemerides and the ayanamsa alone, over the whole range.
    const worstTT: Record<string, number> = {};
    let venusNearWorst = 0;
    let venusNearRows = 0;
    let rows = 0;
    const note = (into: Record<string, number>, key: string, e: number) => (into[key] = Math.max(into[key] ?? 0, e));
    for (const t of INSTANTS) {
      const jd = julianDay(t);
      const jdTT = engineJdTT(t);
      const late = t.getTime() >= TIGHT_UNTIL;
      const ours = siderealPositions(t);
      for (const key of Object.keys(bodies) as (keyof typeof bodies)[]) {
        const [lon, , distAu] = swe.calc_ut(jd, bodies[key], sid);
        const e = arcsecApart(ours[key], lon);
        const eTT = arcsecApart(ours[key], swe.calc(jdTT, bodies[key], sid).longitude);
        const where = `${key} at ${t.toISOString()}`;
        expect(eTT, `${where}, same TT`).toBeLessThan(CLAIM_ARCSEC);
        if (!late) expect(e, where).toBeLessThan(CLAIM_ARCSEC);
        if (key === 'venus' && distAu < VENUS_NEAR_AU) {
          venusNearWorst = Math.max(venusNearWorst, late ? eTT : Math.max(e, eTT));
          venusNearRows++;
          continue;
        }
        note(worstTT, key, eTT);
        expect(eTT, `${where}, same TT`).toBeLessThanOrEqual(LIMIT_ARCSEC[key]);
        if (late) {
          note(worstLate, key, e);
        } else {
          note(worst, key, e);
          expect(e, where).toBeLessThanOrEqual(LIMIT_ARCSEC[key]);
        }
      }
      const node = arcsecApart(ours.rahu, swe.calc_ut(jd, swe.SE_MEAN_NODE, sid)[0]);
      note(worst, 'rahu', node);
      expect(node, `mean node at ${t.toISOString()}`).toBeLessThanOrEqual(2);
      rows++;
    }
    const list = (w: Record<string, number>) =>
      Object.entries(w)
        .map(([k, v]) => `${k} ${v.toFixed(2)}`)
        .join(', ');
    console.log(
      `sidereal, worst arcseconds over ${rows} instants: to 2050 ${list(worst)}; after 2050 ${list(worstLate)}; ` +
        `at the engine's own TT, 1900–2100 ${list(worstTT)}`,
    );
    console.log(`Venus under ${VENUS_NEAR_AU} AU: worst ${venusNearWorst.toFixed(2)}″ over ${venusNearRows} instants`);
    expect(rows).toBe(INSTANTS.length);
    expect(venusNearRows).toBeGreaterThan(0);
    expect(venusNearWorst).toBeLessThanOrEqual(VENUS_NEAR_ARCSEC);
  });
});
