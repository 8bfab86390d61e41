/**
 * Ingresses and stations for 2025–2027 against a brute-force walk of an
 * independent ephemeris: Swiss Ephemeris compiled to WebAssembly (the
 * swisseph-wasm dev dependency), its apparent tropical longitudes and speeds
 * turned sidereal with our own ayanamsa, so only the ephemerides differ.
 */
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { julianDay, MS_PER_DAY, norm360, signedDelta } from './angles';
import { ingressesWithin, signIndexOf, stationsWithin, type Ingress } from './ingress';
import { ayanamsa } from './sky';
import { GRAHA_KEYS, type GrahaKey } from './tables';
import { loadSwiss, swissBodies, swissSource, type Swiss } from './testing/reference';

const FROM = Date.UTC(2025, 0, 1);
const TO = Date.UTC(2028, 0, 1);
const ARCSEC = 1 / 3600;
const HOUR_MS = 3600000;

/** Tolerances: the reference longitude at our ingress, and our station time against the reference's. */
const INGRESS_TOL_ARCSEC: Record<GrahaKey, number> = {
  sun: 5,
  moon: 20,
  mars: 20,
  mercury: 20,
  jupiter: 20,
  venus: 20,
  saturn: 20,
  rahu: 20,
  ketu: 20,
};
const STATION_TOL_HOURS: Partial<Record<GrahaKey, number>> = { mercury: 6, venus: 6, mars: 12, jupiter: 48, saturn: 48 };
/** Reference sampling: fine enough that no crossing or turn falls between two samples. */
const REF_STEP_HOURS: Partial<Record<GrahaKey, number>> = { moon: 1 };
const DEFAULT_REF_STEP_HOURS = 4;

let swe: Swiss;
let bodies: Record<Exclude<GrahaKey, 'ketu'>, number>;
beforeAll(async () => {
  swe = await loadSwiss();
  bodies = { ...swissBodies(swe), rahu: swe.SE_MEAN_NODE };
});
afterAll(() => swe?.close());

/** Reference sidereal longitude (degrees) and speed (degrees a day) at an instant in ms. */
function reference(graha: GrahaKey, ms: number): { lon: number; speed: number } {
  const t = new Date(ms);
  const r = swe.calc_ut(julianDay(t), bodies[graha === 'ketu' ? 'rahu' : graha], swe.SEFLG_SWIEPH | swe.SEFLG_SPEED);
  const precessionPerDay = (ayanamsa(new Date(ms + MS_PER_DAY)) - ayanamsa(new Date(ms - MS_PER_DAY))) / 2;
  return { lon: norm360(r[0] + (graha === 'ketu' ? 180 : 0) - ayanamsa(t)), speed: r[3] - precessionPerDay };
}

/** Halves a bracket [a, b] in ms until it is shorter than a minute. */
function refine(changed: (ms: number) => boolean, a: number, b: number): number {
  while (b - a > 60000) {
    const m = (a + b) / 2;
    if (changed(m)) b = m;
    else a = m;
  }
  return (a + b) / 2;
}

type ReferenceEvents = {
  ingresses: { ms: number; fromSign: number; toSign: number }[];
  stations: { ms: number; retrograde: boolean }[];
};
const referenceCache = new Map<GrahaKey, ReferenceEvents>();

/** Every sign change and every turn of direction in the window, by sampling the reference once per graha. */
function referenceEvents(graha: GrahaKey): ReferenceEvents {
  const cached = referenceCache.get(graha);
  if (cached) return cached;
  const step = (REF_STEP_HOURS[graha] ?? DEFAULT_REF_STEP_HOURS) * HOUR_MS;
  const ingresses: ReferenceEvents['ingresses'] = [];
  const stations: ReferenceEvents['stations'] = [];
  let prev = reference(graha, FROM);
  for (let ms = FROM + step; ms <= TO; ms += step) {
    const cur = reference(graha, ms);
    const a = signIndexOf(prev.lon);
    const b = signIndexOf(cur.lon);
    if (a !== b) ingresses.push({ ms: refine((m) => signIndexOf(reference(graha, m).lon) !== a, ms - step, ms), fromSign: a, toSign: b });
    if (prev.speed < 0 !== cur.speed < 0) {
      const wasBackward = prev.speed < 0;
      stations.push({ ms: refine((m) => reference(graha, m).speed < 0 !== wasBackward, ms - step, ms), retrograde: !wasBackward });
    }
    prev = cur;
  }
  referenceCache.set(graha, { ingresses, stations });
  return { ingresses, stations };
}

/** Ours over the window, in yearly pieces so that the Moon stays under the list cap. */
function ourIngresses(graha: GrahaKey): Ingress[] {
  const out: Ingress[] = [];
  for (let y = 2025; y < 2028; y++) {
    const start = Date.UTC(y, 0, 1);
    const days = (Date.UTC(y + 1, 0, 1) - 1 - start) / MS_PER_DAY;
    out.push(...ingressesWithin(graha, new Date(start), days));
  }
  return out;
}

// Three years of searches for nine grahas take a few seconds; a loaded machine may need more.
const SEARCH_TIMEOUT_MS = 240_000;

describe('ingresses and stations 2025–2027 against Swiss Ephemeris', () => {
  it(
    'find every ingress of every graha, each where the reference stands on the boundary',
    () => {
      let checked = 0;
      const lines: string[] = [];
      for (const graha of GRAHA_KEYS) {
        const ref = referenceEvents(graha).ingresses;
        const ours = ourIngresses(graha);
        expect(ours.length, `${graha} ingress count`).toBe(ref.length);
        let worst = 0;
        ours.forEach((e, k) => {
          expect([e.fromSign, e.toSign], `${graha} ingress ${k}`).toEqual([ref[k].fromSign, ref[k].toSign]);
          const boundary = (e.retrograde ? e.fromSign : e.toSign) * 30;
          worst = Math.max(worst, Math.abs(signedDelta(reference(graha, e.date.getTime()).lon - boundary)));
          checked++;
        });
        lines.push(`${graha} ${ours.length} (worst ${(worst / ARCSEC).toFixed(2)}″)`);
        expect(worst, `${graha} worst offset from the boundary`).toBeLessThan(INGRESS_TOL_ARCSEC[graha] * ARCSEC);
      }
      console.log(`reference ${swissSource(swe) || 'Moshier'}; ingresses checked: ${checked}; ${lines.join(', ')}`);
      expect(checked).toBeGreaterThan(500);
    },
    SEARCH_TIMEOUT_MS,
  );

  it(
    'find every station of the five planets, each near the reference’s',
    () => {
      let checked = 0;
      const lines: string[] = [];
      for (const graha of GRAHA_KEYS) {
        const ref = referenceEvents(graha).stations;
        const ours = stationsWithin(graha, new Date(FROM), (TO - FROM) / MS_PER_DAY);
        expect(ours.length, `${graha} station count`).toBe(ref.length);
        const tolHours = STATION_TOL_HOURS[graha];
        if (tolHours === undefined) {
          expect(ours).toEqual([]);
          continue;
        }
        let worstHours = 0;
        ours.forEach((s, k) => {
          expect(s.state, `${graha} station ${k}`).toBe(ref[k].retrograde ? 'Retrograde' : 'Direct');
          worstHours = Math.max(worstHours, Math.abs(s.date.getTime() - ref[k].ms) / HOUR_MS);
          checked++;
        });
        lines.push(`${graha} ${ours.length} (worst ${worstHours.toFixed(2)} h)`);
        expect(worstHours, `${graha} worst station time`).toBeLessThan(tolHours);
      }
      console.log(`stations checked: ${checked}; ${lines.join(', ')}`);
      expect(checked).toBeGreaterThan(25);
    },
    SEARCH_TIMEOUT_MS,
  );
});
