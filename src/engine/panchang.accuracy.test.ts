/**
 * Limb boundary times against crossings computed from an independent ephemeris.
 *
 * Reference: swisseph-wasm 0.1.0 (Swiss Ephemeris 2.10.03) with its bundled
 * DE431-based files (checked: not the Moshier fallback), sidereal Lahiri
 * longitudes of the Sun and the Moon. A tithi ends when the reference's
 * Moon − Sun elongation reaches the next multiple of 12°, a nakshatra when its
 * Moon reaches the next multiple of 13°20′, a yoga when its Moon + Sun does; the
 * reference crossings are found by halving on the reference's values alone.
 *
 * Each crossing is found twice: at the same universal time, as the user sees
 * it, and at the engine's own terrestrial time, which leaves the ephemerides and
 * the ayanamsa alone. The two ΔT models part after about 2025, and a crossing at
 * the same universal time moves by their spread (about 10 s by 2035, 18 s by
 * 2050, 110 s by 2100), so only the same-TT limit holds over the whole range.
 *
 * 300 instants for each limb, seeded, between 1900 and 2100.
 */
import { beforeAll, describe, expect, it } from 'vitest';
import { julianDay, norm360, signedDelta } from './angles';
import { nakshatraAt, tithiAt, yogaAt } from './panchang';
import { NAKSHATRA_SPAN } from './sky';
import { deltaTSpread, engineJdTT, loadSwiss, randomInstants, swissSource, type Swiss } from './testing/reference';

/** Generous: the suite runs beside other work, and these sweeps take a few seconds there. */
const ACCURACY_TIMEOUT_MS = 240_000;

let swe: Swiss;
beforeAll(async () => {
  swe = await loadSwiss();
  swe.set_sid_mode(swe.SE_SIDM_LAHIRI, 0, 0);
});

/**
 * Seconds allowed between our boundary and the reference's. The reference's
 * Lahiri is 0.8″ above 23°15′00″ at its epoch, where ours is anchored; the yoga
 * adds the Sun's and the Moon's longitudes, so it carries that twice (about 3 s).
 */
const LIMIT_SEC = { tithi: 10, nakshatra: 10, yoga: 12 } as const;

/** Where f − target rises through 0 between a and b (ms), to 1 ms, by halving. */
function crossing(f: (ms: number) => number, target: number, a: number, b: number): number {
  const g = (ms: number) => signedDelta(f(ms) - target);
  if (!(g(a) < 0 && g(b) >= 0)) throw new Error(`no crossing of ${target}° bracketed at ${new Date(a).toISOString()}`);
  while (b - a > 1) {
    const m = (a + b) / 2;
    if (g(m) < 0) a = m;
    else b = m;
  }
  return (a + b) / 2;
}

const BRACKET_MS = 3 * 3600000;

describe('limb end times against the Swiss ephemeris, 1900–2100', { timeout: ACCURACY_TIMEOUT_MS }, () => {
  it('uses the ephemeris files', () => {
    swe.calc_ut(2451545, swe.SE_MOON, swe.SEFLG_SWIEPH);
    expect(swissSource(swe)).toMatch(/sepl_18\.se1$/);
  });

  /** The reference's sidereal Sun and Moon at ms, at the same UT or at the engine's TT. */
  const sunMoon = (ms: number, sameTT: boolean) => {
    const sid = swe.SEFLG_SWIEPH | swe.SEFLG_SIDEREAL;
    const t = new Date(ms);
    if (sameTT) {
      const jd = engineJdTT(t);
      return { sun: swe.calc(jd, swe.SE_SUN, sid).longitude, moon: swe.calc(jd, swe.SE_MOON, sid).longitude };
    }
    const jd = julianDay(t);
    return { sun: swe.calc_ut(jd, swe.SE_SUN, sid)[0], moon: swe.calc_ut(jd, swe.SE_MOON, sid)[0] };
  };

  const cases = [
    { limb: 'tithi', at: tithiAt, span: 12, seed: 1101, angle: (p: { sun: number; moon: number }) => norm360(p.moon - p.sun) },
    { limb: 'nakshatra', at: nakshatraAt, span: NAKSHATRA_SPAN, seed: 1102, angle: (p: { sun: number; moon: number }) => p.moon },
    { limb: 'yoga', at: yogaAt, span: NAKSHATRA_SPAN, seed: 1103, angle: (p: { sun: number; moon: number }) => norm360(p.moon + p.sun) },
  ] as const;

  it.each(cases)('$limb start and end near the reference crossings', ({ limb, at, span, seed, angle }) => {
    let worstTT = 0;
    let worstUT = 0;
    let worstBeyondSpread = 0;
    let rows = 0;
    for (const t of randomInstants(300, seed, Date.UTC(1900, 0, 1), Date.UTC(2100, 0, 1))) {
      const l = at(t);
      expect(l.endsAt, `${limb} end at ${t.toISOString()}`).not.toBeNull();
      expect(l.startedAt).not.toBeNull();
      for (const [edge, target] of [
        [l.endsAt!, norm360((l.index + 1) * span)],
        [l.startedAt!, norm360(l.index * span)],
      ] as const) {
        const ms = edge.getTime();
        const where = `${limb} ${target.toFixed(2)}° near ${edge.toISOString()}`;
        const tt = Math.abs(ms - crossing((m) => angle(sunMoon(m, true)), target, ms - BRACKET_MS, ms + BRACKET_MS)) / 1000;
        const ut = Math.abs(ms - crossing((m) => angle(sunMoon(m, false)), target, ms - BRACKET_MS, ms + BRACKET_MS)) / 1000;
        const spread = Math.abs(deltaTSpread(swe, edge));
        worstTT = Math.max(worstTT, tt);
        worstUT = Math.max(worstUT, ut);
        worstBeyondSpread = Math.max(worstBeyondSpread, ut - spread);
        expect(tt, `${where}, same TT`).toBeLessThanOrEqual(LIMIT_SEC[limb]);
        expect(ut, where).toBeLessThanOrEqual(LIMIT_SEC[limb] + spread);
      }
      rows++;
    }
    console.log(
      `${limb}: over ${rows} instants (start and end each), worst ${worstTT.toFixed(1)} s at the same TT, ` +
        `${worstUT.toFixed(1)} s at the same UT (${worstBeyondSpread.toFixed(1)} s beyond the ΔT spread)`,
    );
    expect(rows).toBe(300);
  });
});
