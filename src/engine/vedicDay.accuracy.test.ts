/**
 * Sunrise and sunset against an independent ephemeris, and the polar fallback.
 *
 * Reference: swisseph-wasm 0.1.0 (Swiss Ephemeris 2.10.03) rise and set search
 * with its bundled DE431-based files (checked: not the Moshier fallback),
 * upper limb with refraction at 1013.25 hPa and 10 °C, observer at sea level;
 * the engine takes the astronomy library's own definition (upper limb, standard
 * refraction). 14 places from 64°S to 65°N, every 14 days through 2026.
 */
import { beforeAll, describe, expect, it } from 'vitest';
import { julianDay, MS_PER_DAY } from './angles';
import { loadSwiss, swissSource, type Swiss } from './testing/reference';
import { vedicDay, type GeoPoint } from './vedicDay';

let swe: Swiss;
beforeAll(async () => {
  swe = await loadSwiss();
});

const PLACES: Record<string, GeoPoint> = {
  Delhi: { lat: 28.6139, lon: 77.209 },
  Mumbai: { lat: 19.076, lon: 72.8777 },
  Chennai: { lat: 13.0827, lon: 80.2707 },
  Singapore: { lat: 1.3521, lon: 103.8198 },
  Tokyo: { lat: 35.6762, lon: 139.6503 },
  Sydney: { lat: -33.8688, lon: 151.2093 },
  Auckland: { lat: -36.8485, lon: 174.7633 },
  Honolulu: { lat: 21.3069, lon: -157.8583 },
  'New York': { lat: 40.7128, lon: -74.006 },
  'Buenos Aires': { lat: -34.6037, lon: -58.3816 },
  London: { lat: 51.5074, lon: -0.1278 },
  'Cape Town': { lat: -33.9249, lon: 18.4241 },
  Reykjavik: { lat: 64.1466, lon: -21.9426 },
  Esperanza: { lat: -63.3977, lon: -56.9966 },
};

/** The reference's next rise (+1) or set (−1) of the Sun after t. */
function swissEvent(p: GeoPoint, direction: 1 | -1, t: Date): number {
  // The event constants exist on the instance but not in the package's type file.
  const calc = swe as unknown as { SE_CALC_RISE: number; SE_CALC_SET: number };
  const event = direction === 1 ? calc.SE_CALC_RISE : calc.SE_CALC_SET;
  const tret = swe.rise_trans(julianDay(t), swe.SE_SUN, '', swe.SEFLG_SWIEPH, event, [p.lon, p.lat, 0], 1013.25, 10);
  if (!tret) throw new Error('reference found no event');
  return (tret[0] - 2440587.5) * MS_PER_DAY;
}

describe('sunrise and sunset against the Swiss ephemeris', () => {
  it('within 1 minute for a spread of places across 2026', () => {
    let worstSec = 0;
    let rows = 0;
    for (const [name, p] of Object.entries(PLACES)) {
      for (let k = 0; k < 27; k++) {
        const t = new Date(Date.UTC(2026, 0, 1 + 14 * k, 12) - (p.lon / 15) * 3600000);
        const day = vedicDay(t, p);
        expect(day.degenerate, `${name} ${t.toISOString()}`).toBe(false);
        const rise = swissEvent(p, 1, new Date(day.sunrise.getTime() - 3600000));
        const set = swissEvent(p, -1, day.sunrise);
        const next = swissEvent(p, 1, new Date(day.nextSunrise.getTime() - 3600000));
        for (const [label, ours, ref] of [
          ['sunrise', day.sunrise, rise],
          ['sunset', day.sunset, set],
          ['next sunrise', day.nextSunrise, next],
        ] as const) {
          const sec = Math.abs(ours.getTime() - ref) / 1000;
          worstSec = Math.max(worstSec, sec);
          expect(sec, `${name} ${label} ${ours.toISOString()}`).toBeLessThanOrEqual(60);
        }
        rows++;
      }
    }
    console.log(`sunrise/sunset: worst ${worstSec.toFixed(1)} s over ${rows} days`);
    expect(swissSource(swe)).toMatch(/sepl_18\.se1$/);
    expect(rows).toBe(14 * 27);
  });

  it.each([
    ['Longyearbyen, June', 78.2232, 15.6267, Date.UTC(2026, 5, 21, 12), 'midnightSun'],
    ['Longyearbyen, December', 78.2232, 15.6267, Date.UTC(2026, 11, 21, 12), 'polarNight'],
    ['McMurdo, June', -77.8419, 166.6863, Date.UTC(2026, 5, 21, 12), 'polarNight'],
    ['McMurdo, December', -77.8419, 166.6863, Date.UTC(2026, 11, 21, 12), 'midnightSun'],
  ])('%s gives the 06:00 day of the computer zone, the Sun staying up or down', (_name, lat, lon, ms, polar) => {
    const t = new Date(ms);
    const day = vedicDay(t, { lat, lon });
    expect(day.degenerate && day.polar).toBe(polar);
    expect([day.sunrise.getHours(), day.sunrise.getMinutes(), day.sunrise.getSeconds(), day.sunrise.getMilliseconds()]).toEqual([
      6, 0, 0, 0,
    ]);
    expect(day.sunrise.getTime()).toBeLessThanOrEqual(ms);
    expect(ms - day.sunrise.getTime()).toBeLessThan(MS_PER_DAY);
    expect(day.dayLength).toBe(MS_PER_DAY / 2);
    expect(day.nightLength).toBe(MS_PER_DAY / 2);
  });
});
