import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as astro from '../engine/astro';
import { ingressesWithin } from '../engine/ingress';
import { MS_PER_DAY } from '../engine/angles';
import { skySnapshot } from '../engine/sky';
import type * as skyModule from '../engine/sky';
import type * as astroModule from '../engine/astro';
import type * as ingressModule from '../engine/ingress';
import { dayAreaReading, monthAreaReading } from './areaReadings';
import { barDetail, barDrivers, previousBar } from './barDetail';
import { forecastDays, forecastMonths, forecastRange, forecastSummary, type ForecastBar } from './forecast';
import { averageSamples, highLow, profileReader, sampleAreas } from './forecastSamples';
import type { AreaScore } from './lifeAreas';
import { LIFE_AREAS, type LifeAreaId } from './lifeAreaTables';
import { buildReading } from './reading';
import { FIXED_PROFILE } from './testing/readings';

// Pass-through spies: the results are the real ones, the calls are counted and can be made to fail.
const failing = new Set<number>();
vi.mock('../engine/sky', async (importOriginal) => {
  const real = await importOriginal<typeof skyModule>();
  return {
    ...real,
    skySnapshot: vi.fn((t: Date) => {
      if (failing.has(t.getTime())) throw new Error('no sky here');
      return real.skySnapshot(t);
    }),
  };
});
vi.mock('../engine/astro', async (importOriginal) => {
  const real = await importOriginal<typeof astroModule>();
  return Object.fromEntries(Object.entries(real).map(([k, v]) => [k, typeof v === 'function' ? vi.fn(v as never) : v]));
});
vi.mock('../engine/ingress', async (importOriginal) => {
  const real = await importOriginal<typeof ingressModule>();
  return { ...real, ingressesWithin: vi.fn(real.ingressesWithin) };
});

const LAGNA_ONLY = Object.freeze({ id: 'p-lagna', name: 'Lagna only', lagnaSign: 4, moonSign: 7, updatedAt: 0, birth: null });
const HOUR = 3600000;
const sampledAt = () => vi.mocked(skySnapshot).mock.calls.map(([t]) => t.getTime());
const astroCalls = () =>
  (Object.values(astro) as unknown[]).filter((f) => vi.isMockFunction(f)).reduce((n: number, f) => n + f.mock.calls.length, 0);
const byId = (score: number): Record<LifeAreaId, number> =>
  Object.fromEntries(LIFE_AREAS.map((a) => [a.id, score])) as Record<LifeAreaId, number>;
const fakeBar = (at: number, score: number, unit: 'day' | 'month' = 'day'): ForecastBar => ({
  at: new Date(at),
  unit,
  score,
  byId: byId(score),
  ...highLow(byId(score)),
});

beforeEach(() => {
  vi.clearAllMocks();
  failing.clear();
});

describe('forecastRange', () => {
  const from = new Date(2027, 0, 31, 9, 30);

  it('gives nothing for a range that is empty, backwards or not made of instants', () => {
    expect(forecastRange(LAGNA_ONLY, { from, to: from })).toEqual([]);
    expect(forecastRange(LAGNA_ONLY, { from, to: new Date(from.getTime() - 1) })).toEqual([]);
    expect(forecastRange(LAGNA_ONLY, { from: new Date(NaN), to: from })).toEqual([]);
    expect(forecastRange(LAGNA_ONLY, { from, to: new Date('nonsense') })).toEqual([]);
  });

  it('gives day bars for 45 days and month bars for 46', () => {
    const days = forecastRange(LAGNA_ONLY, { from, to: new Date(from.getTime() + 45 * MS_PER_DAY) });
    expect(days).toHaveLength(45);
    expect(days.every((b) => b.unit === 'day')).toBe(true);
    expect(days[44].at.getTime() - days[0].at.getTime()).toBe(44 * MS_PER_DAY);
    const months = forecastRange(LAGNA_ONLY, { from, to: new Date(from.getTime() + 46 * MS_PER_DAY) });
    expect(months.map((b) => b.unit)).toEqual(['month', 'month', 'month']);
  });

  it('counts 31 January to 15 April as four months, from the 1st of the first at its time of day', () => {
    const bars = forecastRange(LAGNA_ONLY, { from, to: new Date(2027, 3, 15, 9, 30) });
    expect(bars.map((b) => b.at)).toEqual([0, 1, 2, 3].map((m) => new Date(2027, m, 1, 9, 30)));
  });

  it('holds a long range at 36 months', () => {
    const bars = forecastRange(LAGNA_ONLY, { from, to: new Date(2035, 0, 1) });
    expect(bars).toHaveLength(36);
    expect(sampledAt()).toHaveLength(36 * 5);
  });
});

describe('samples', () => {
  it('spreads February 2027 (28 days) over five samples 5.6 days apart, and the month reading searches 28 days', () => {
    const [feb] = forecastMonths(LAGNA_ONLY, { from: new Date(2027, 1, 10), months: 1 });
    expect(feb.at).toEqual(new Date(2027, 1, 1));
    const t = sampledAt();
    expect(t.map((x, i) => (i ? (x - t[i - 1]) / MS_PER_DAY : 0)).slice(1)).toEqual(
      [5.6, 5.6, 5.6, 5.6].map((d): unknown => expect.closeTo(d, 9)),
    );
    expect(t[0] - feb.at.getTime()).toBeCloseTo(2.8 * MS_PER_DAY, 0);
    expect(monthAreaReading(LAGNA_ONLY, new Date(2027, 1, 20))).not.toBeNull();
    const days = vi.mocked(ingressesWithin).mock.calls.map((c) => c[2]);
    expect(days).toHaveLength(8);
    expect(new Set(days)).toEqual(new Set([28]));
  });

  it('day bars keep from’s time of day and sample every 6 hours', () => {
    const from = Date.UTC(2027, 5, 3, 7, 15);
    const bars = forecastDays(LAGNA_ONLY, { from: new Date(from), days: 2 });
    expect(bars.map((b) => b.at.getTime())).toEqual([from, from + MS_PER_DAY]);
    expect(sampledAt()).toEqual([0, 6, 12, 18, 24, 30, 36, 42].map((h) => from + h * HOUR));
  });

  it('drops a failing sample, and a day whose every sample fails', () => {
    const from = Date.UTC(2027, 5, 3);
    const whole = forecastDays(LAGNA_ONLY, { from: new Date(from), days: 2 })[0];
    vi.clearAllMocks();
    failing.add(from + 6 * HOUR);
    for (const h of [24, 30, 36, 42]) failing.add(from + h * HOUR);
    const bars = forecastDays(LAGNA_ONLY, { from: new Date(from), days: 2 });
    expect(bars).toHaveLength(1);
    const three = [0, 12, 18].map((h) => sampleAreas(LAGNA_ONLY, new Date(from + h * HOUR))!);
    expect(bars[0].score).toBeCloseTo(averageSamples(three)!.mean, 12);
    expect(whole.score).not.toBeNaN();
  });

  it('reads no sky of hundreds of days inside one sample: a few library calls each, the birth chart once', () => {
    const t = Date.UTC(2027, 2, 9, 6);
    const reader = profileReader(FIXED_PROFILE);
    expect(sampleAreas(reader, new Date(t))).not.toBeNull();
    const first = astroCalls();
    vi.clearAllMocks();
    expect(sampleAreas(reader, new Date(t + HOUR))).not.toBeNull();
    const perSample = astroCalls();
    expect(perSample).toBeGreaterThan(0);
    expect(perSample).toBeLessThan(first);
    expect(perSample).toBeLessThanOrEqual(6);
    vi.clearAllMocks();
    forecastDays(FIXED_PROFILE, { from: new Date(t), days: 7 });
    expect(astroCalls()).toBeLessThanOrEqual(first + 27 * perSample);
    expect(ingressesWithin).not.toHaveBeenCalled();
  });

  it('reads an instant once for a day reading and the first day of its outlook', () => {
    const t = new Date(Date.UTC(2027, 2, 9, 6));
    const skyAt = vi.fn((at: Date) => skySnapshot(at));
    const reader = profileReader(FIXED_PROFILE, { skyAt });
    expect(dayAreaReading(reader, t)).not.toBeNull();
    forecastDays(reader, { from: t, days: 2 });
    const instants = skyAt.mock.calls.map(([at]) => at.getTime());
    expect(instants).toEqual([...new Set(instants)]);
    expect(instants).toHaveLength(8);
    expect(reader.readAt(new Date(t.getTime()))).toBe(reader.readAt(t));
  });

  it('gives the readings that building each afresh gives, the basis shared', () => {
    const reader = profileReader(FIXED_PROFILE);
    for (const t of [Date.UTC(2027, 2, 9, 6), Date.UTC(2031, 7, 1)]) {
      const at = new Date(t);
      expect(reader.readAt(at)!.reading).toEqual(buildReading(FIXED_PROFILE, skySnapshot(at), at));
    }
  });

  it('answers with the reading its caller holds at an instant, and reads every other instant itself', () => {
    const held = new Date(Date.UTC(2027, 2, 9, 6));
    const reading = buildReading(FIXED_PROFILE, skySnapshot(held), held);
    const reader = profileReader(FIXED_PROFILE, { readingAt: (t) => (t.getTime() === held.getTime() ? reading : undefined) });
    const own = reader.readAt(held)!;
    expect(own.reading).toBe(reading);
    expect(own.areas).toEqual(profileReader(FIXED_PROFILE).readAt(held)!.areas);
    const later = new Date(held.getTime() + HOUR);
    expect(reader.readAt(later)!.reading).toEqual(buildReading(FIXED_PROFILE, skySnapshot(later), later));
  });

  it('averages what exists (a missing area counts 50) and orders high and low with ties in area order', () => {
    const a = { mean: 60, byId: { ...byId(60), work: 80 } };
    const b = { mean: 40, byId: { wealth: 40 } as Record<LifeAreaId, number> };
    expect(averageSamples([null, a, b])).toEqual({
      mean: 50,
      byId: { work: 65, wealth: 50, home: 55, health: 55, bonds: 55, learning: 55 },
    });
    expect(averageSamples([null, null])).toBeNull();
    const hl = highLow({ work: 40, home: 70, bonds: 70, health: 40 });
    expect([hl.high.id, hl.low.id]).toEqual(['home', 'health']);
  });
});

describe('month bars in local time', () => {
  beforeEach(() => {
    vi.stubEnv('TZ', 'America/New_York');
  });
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it('start on the 1st at from’s wall-clock time on both sides of a daylight-saving change', () => {
    const bars = forecastMonths(LAGNA_ONLY, { from: new Date(2027, 1, 15, 9, 30), months: 3 });
    expect(bars.map((b) => [b.at.getDate(), b.at.getHours(), b.at.getMinutes()])).toEqual([
      [1, 9, 30],
      [1, 9, 30],
      [1, 9, 30],
    ]);
    // 09:30 EST is 14:30 UTC; 09:30 EDT is 13:30 UTC
    expect(bars.map((b) => b.at.getUTCHours())).toEqual([14, 14, 13]);
    // March loses an hour: its five samples span 31 days less one hour
    const march = sampledAt().slice(5, 10);
    expect(march[1] - march[0]).toBe((31 * MS_PER_DAY - HOUR) / 5);
  });
});

describe('forecastSummary', () => {
  it('takes the first of equal best bars and the last of equal worst bars', () => {
    const bars = [fakeBar(0, 50), fakeBar(1, 70), fakeBar(2, 40), fakeBar(3, 70), fakeBar(4, 40)];
    const s = forecastSummary(bars)!;
    expect([s.best, s.worst]).toEqual([bars[1], bars[4]]);
    expect([s.mean, s.spread]).toEqual([54, 30]);
    expect(forecastSummary([])).toBeNull();
  });
});

describe('barDrivers', () => {
  const part = (key: string, role: string, house: number | null, score: number) => ({ key, role, house, score, weight: 0 });
  const area = (id: LifeAreaId, parts: ReturnType<typeof part>[]) =>
    ({ ...LIFE_AREAS.find((a) => a.id === id)!, parts }) as unknown as AreaScore;

  it('sums role-weighted pulls per graha, names its roles and the areas pulled its way', () => {
    const areas = [
      area('work', [
        part('saturn', 'in', 10, 70),
        part('mars', 'aspects', 10, 20),
        part('moon', 'in', 6, 90),
        part('jupiter', 'lord', 10, 50),
      ]),
      area('wealth', [part('saturn', 'lord', 11, 40), part('mars', 'in', 2, 45)]),
      area('home', [part('saturn', 'karaka', null, 70), part('venus', 'aspects', 4, 65), part('venus', 'lord', 4, 35)]),
    ];
    const favour = { saturn: { pct: 70, amplified: true, factors: [{ label: '3rd from natal Moon', delta: 27, note: 'n' }] } };
    const d = barDrivers(areas, favour as never, { skipMoon: true });
    // Shani: 3×20 − 2×10 + 2×20 = 80; Mangala: 1×(−30) + 3×(−5) = −45; Shukra: 15 − 30 = −15; Guru 0 is neither
    expect(d.lifts.map((x) => [x.key, x.pull, x.favour, x.dasha, x.roles, x.areas])).toEqual([
      ['saturn', 80, 70, true, ['in the 10th', 'lord of the 11th', 'karaka'], ['Work', 'Home']],
    ]);
    expect(d.lifts[0].factors).toEqual([{ label: '3rd from natal Moon', delta: 27, note: 'n' }]);
    expect(d.holds.map((x) => [x.key, x.pull, x.favour, x.dasha, x.areas])).toEqual([
      ['mars', -45, 50, false, ['Work', 'Wealth']],
      ['venus', -15, 50, false, ['Home']],
    ]);
    expect(barDrivers(areas, {}).lifts[0].key).toBe('moon');
  });
});

describe('barDetail', () => {
  it('ranks a one-bar stretch first of one, not lowest', () => {
    const bar = forecastDays(LAGNA_ONLY, { from: new Date(Date.UTC(2027, 3, 2)), days: 1 })[0];
    const d = barDetail(LAGNA_ONLY, bar, { stretch: [bar] })!;
    expect([d.rank, d.ties, d.lowest, d.of, d.mean, d.offset]).toEqual([1, 0, false, 1, bar.score, 0]);
    expect(barDetail(LAGNA_ONLY, { ...bar, at: new Date(NaN) })).toBeNull();
  });

  it('places a bar in its stretch', () => {
    const stretch = [fakeBar(0, 50), fakeBar(MS_PER_DAY, 40), fakeBar(2 * MS_PER_DAY, 60), fakeBar(3 * MS_PER_DAY, 40)];
    const d = barDetail(LAGNA_ONLY, stretch[1], { prev: stretch[0], stretch })!;
    expect([d.mean, d.offset, d.rank, d.ties, d.lowest, d.of]).toEqual([47.5, -7.5, 3, 1, true, 4]);
  });

  it('reads a lagna-only profile: moved against the bar before, sign changes of the window, no contacts', () => {
    const [prev, bar] = forecastMonths(LAGNA_ONLY, { from: new Date(2027, 4, 1, 12), months: 2 });
    const d = barDetail(LAGNA_ONLY, bar, { prev, stretch: [prev, bar] })!;
    expect([d.unit, d.start, d.end, d.mid]).toEqual([
      'month',
      bar.at,
      new Date(2027, 6, 1, 12),
      new Date((bar.at.getTime() + new Date(2027, 6, 1, 12).getTime()) / 2),
    ]);
    expect(d.contacts).toEqual([]);
    expect(d.chart).toEqual({ lagna: 'Simha', moon: 'Vrischika', maha: null, antar: null });
    expect(d.areas.map((a) => a.score)).toEqual(LIFE_AREAS.map((a) => Math.round(bar.byId[a.id])));
    expect(d.moved.map((m) => m.delta)).toEqual(
      LIFE_AREAS.map((a) => bar.byId[a.id] - prev.byId[a.id]).sort((x, y) => Math.abs(y) - Math.abs(x)),
    );
    expect(d.changes.length).toBeGreaterThan(0);
    for (const c of d.changes) {
      expect(c.key).not.toBe('moon');
      expect(c.date.getTime()).toBeGreaterThanOrEqual(prev.at.getTime());
      expect(c.date.getTime()).toBeLessThan(d.end.getTime());
      expect(c.before).toBe(c.date < d.start);
      expect(c.text).toMatch(/^\w+ (moves|slips back) from the \d+(st|nd|rd|th) into the \d+(st|nd|rd|th), \w+$/);
      expect(c.why).toMatch(/ from natal Moon — /);
    }
    expect(d.changes.map((c) => c.date.getTime())).toEqual(d.changes.map((c) => c.date.getTime()).sort((x, y) => x - y));
  });

  it('computes the bar before when none is given; when that fails the window starts a day back and nothing moved', () => {
    const from = Date.UTC(2027, 3, 2);
    const bar = forecastDays(FIXED_PROFILE, { from: new Date(from), days: 1 })[0];
    const prev = previousBar(FIXED_PROFILE, bar)!;
    expect(prev.at.getTime()).toBe(from - MS_PER_DAY);
    const d = barDetail(FIXED_PROFILE, bar)!;
    expect(d.moved.find((m) => m.id === 'work')!.from).toBe(prev.byId.work);
    expect(d.contacts.length).toBeGreaterThan(0);
    expect(d.contacts.length).toBeLessThanOrEqual(5);
    expect(d.chart.maha).not.toBeNull();
    for (const h of [-24, -18, -12, -6]) failing.add(from + h * HOUR);
    const lone = barDetail(FIXED_PROFILE, bar)!;
    expect(lone.moved.every((m) => m.from === null && m.delta === 0)).toBe(true);
    expect(vi.mocked(ingressesWithin).mock.calls.at(-1)!.slice(1)).toEqual([new Date(from - MS_PER_DAY), 2]);
  });
});

describe('day and month readings', () => {
  it('average the day’s four instants and read nothing for a profile that cannot be forecast', () => {
    const at = Date.UTC(2027, 3, 2, 5);
    const r = dayAreaReading(FIXED_PROFILE, new Date(at))!;
    expect(r.span).toBe('day');
    expect(r.areas.map((a) => a.id)).toEqual(LIFE_AREAS.map((a) => a.id));
    const samples = [0, 6, 12, 18].map((h) => sampleAreas(FIXED_PROFILE, new Date(at + h * HOUR))!);
    expect(r.areas.map((a) => a.score)).toEqual(LIFE_AREAS.map((a) => Math.round(averageSamples(samples)!.byId[a.id])));
    expect(dayAreaReading({ id: 'x', lagnaSign: 'Mesha', birth: null }, new Date(at))).toBeNull();
    expect(monthAreaReading({ id: 'x' }, new Date(at))).toBeNull();
    expect(forecastDays({ id: 'x' }, { from: new Date(at) })).toEqual([]);
  });

  it('tell the month’s sign changes through each area’s houses, never the Moon’s', () => {
    const r = monthAreaReading(LAGNA_ONLY, new Date(2027, 4, 20))!;
    expect(r.at).toEqual(new Date((new Date(2027, 4, 1).getTime() + new Date(2027, 5, 1).getTime()) / 2));
    const changes = r.areas.flatMap((a) => a.changes);
    expect(changes.length).toBeGreaterThan(0);
    for (const c of changes) {
      expect(c.key).not.toBe('moon');
      expect(c.text).toMatch(/^\w+ (enters the \d+\w\w, into \w+|leaves the \d+\w\w for the \d+\w\w)$/);
    }
  });
});
