/**
 * Limb boundary times against crossings computed from an independent ephemeris.
 *
 * Reference: swisseph-wasm 0.1.0 (Swiss Ephemeris 2.10.03) with its bundled
 * DE431-based files (checked: not the Moshier fallback), apparent tropical
 * longitudes. A tithi ends when the reference's Moon − Sun elongation reaches
 * the next multiple of 12°; a nakshatra ends when the reference's tropical Moon
 * minus this engine's own ayanamsa reaches the next multiple of 13°20′. The
 * reference crossings are found by halving on the reference's values alone.
 *
 * 300 instants for each limb, seeded, between 1900 and 2050.
 */
import { beforeAll, describe, expect, it } from 'vitest';
import { julianDay, norm360, signedDelta } from './angles';
import { nakshatraAt, tithiAt } from './panchang';
import { ayanamsa, NAKSHATRA_SPAN } from './sky';
import { loadSwiss, randomInstants, swissSource, type Swiss } from './testing/reference';

let swe: Swiss;
beforeAll(async () => {
  swe = await loadSwiss();
});

const lonAt = (body: number, t: Date) => swe.calc_ut(julianDay(t), body, swe.SEFLG_SWIEPH)[0];

/** Where f − target rises through 0 between a and b (ms), to 1 ms, by halving. */
function crossing(f: (t: Date) => number, target: number, a: number, b: number): number {
  const g = (ms: number) => signedDelta(f(new Date(ms)) - target);
  if (!(g(a) < 0 && g(b) >= 0)) throw new Error(`no crossing of ${target}° bracketed at ${new Date(a).toISOString()}`);
  while (b - a > 1) {
    const m = (a + b) / 2;
    if (g(m) < 0) a = m;
    else b = m;
  }
  return (a + b) / 2;
}

const BRACKET_MS = 3 * 3600000;

describe('limb end times against the Swiss ephemeris, 1900–2050', () => {
  it('uses the ephemeris files', () => {
    swe.calc_ut(2451545, swe.SE_MOON, swe.SEFLG_SWIEPH);
    expect(swissSource(swe)).toMatch(/sepl_18\.se1$/);
  });

  const cases = [
    {
      limb: 'tithi',
      at: tithiAt,
      span: 12,
      ref: (t: Date) => norm360(lonAt(swe.SE_MOON, t) - lonAt(swe.SE_SUN, t)),
    },
    {
      limb: 'nakshatra',
      at: nakshatraAt,
      span: NAKSHATRA_SPAN,
      ref: (t: Date) => norm360(lonAt(swe.SE_MOON, t) - ayanamsa(t)),
    },
  ] as const;

  it.each(cases)('$limb start and end within 1 minute of the reference crossings', ({ limb, at, span, ref }) => {
    let worstSec = 0;
    let rows = 0;
    for (const t of randomInstants(300, limb === 'tithi' ? 1101 : 1102)) {
      const l = at(t);
      expect(l.endsAt, `${limb} end at ${t.toISOString()}`).not.toBeNull();
      expect(l.startedAt).not.toBeNull();
      for (const [edge, target] of [
        [l.endsAt!, norm360((l.index + 1) * span)],
        [l.startedAt!, norm360(l.index * span)],
      ] as const) {
        const refMs = crossing(ref, target, edge.getTime() - BRACKET_MS, edge.getTime() + BRACKET_MS);
        const sec = Math.abs(edge.getTime() - refMs) / 1000;
        worstSec = Math.max(worstSec, sec);
        expect(sec, `${limb} ${target}° near ${edge.toISOString()}`).toBeLessThanOrEqual(60);
      }
      rows++;
    }
    console.log(`${limb}: worst ${worstSec.toFixed(1)} s over ${rows} instants (start and end each)`);
    expect(rows).toBe(300);
  });
});
