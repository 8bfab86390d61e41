import { describe, expect, it, vi } from 'vitest';
import { addMs, MS_PER_DAY } from './angles';
import type * as IngressModule from './ingress';
import { nextIngress, nextStation, type Station } from './ingress';
import { dailyMotion, skySnapshot } from './sky';
import { GRAHA_KEYS, RASHIS } from './tables';
import { nextChanges, signTimeline, transitClock } from './transit';

// Lets one test make a station coincide with an ingress; every other call runs the real search.
vi.mock('./ingress', async (importOriginal) => {
  const real = await importOriginal<typeof IngressModule>();
  return { ...real, nextStation: vi.fn(real.nextStation) };
});

const at = new Date('2026-12-14T12:00:00Z');

describe('transitClock', () => {
  it('has one row per graha in GRAHAS order, with its exit', () => {
    const rows = transitClock(at);
    expect(rows.map((r) => r.graha)).toEqual(GRAHA_KEYS);
    for (const r of rows) {
      expect(r.sign).toBe(RASHIS[r.signIndex]);
      expect(r.exit?.fromSign).toBe(r.signIndex);
      expect(r.daysLeft).toBeCloseTo((r.exit!.date.getTime() - at.getTime()) / MS_PER_DAY, 9);
      expect(r.progress).toBeGreaterThanOrEqual(0);
      expect(r.progress).toBeLessThanOrEqual(1);
    }
    expect(transitClock(at, ['saturn', 'sun']).map((r) => r.graha)).toEqual(['saturn', 'sun']);
  });

  it('gives the same rows from a sky already computed at the instant', () => {
    for (const t of [at, new Date('2027-03-01T03:17:00Z')])
      expect(transitClock(t, GRAHA_KEYS, nextIngress, skySnapshot(t))).toEqual(transitClock(t));
  });

  it('puts a graha that has just crossed forward at 0° of its new sign, leaving about a sign later', () => {
    const entry = nextIngress('sun', at)!;
    const [row] = transitClock(addMs(entry.date, 1), ['sun']);
    expect(row.signIndex).toBe(entry.toSign);
    expect(row.progress).toBeLessThan(1e-6);
    expect(row.exit!.toSign).toBe((entry.toSign + 1) % 12);
    expect(row.daysLeft).toBeGreaterThan(28);
  });

  it('counts a retrograde graha’s progress from the upper end of its sign', () => {
    for (const graha of ['rahu', 'ketu'] as const) {
      const entry = nextIngress(graha, at)!;
      const [justIn] = transitClock(addMs(entry.date, 60000), [graha]);
      expect(justIn.retrograde).toBe(true);
      expect(justIn.progress).toBeLessThan(1e-4);
      const [nearOut] = transitClock(new Date(justIn.exit!.date.getTime() - 60000), [graha]);
      expect(nearOut.progress).toBeGreaterThan(0.9999);
    }
  });
});

describe('nextChanges', () => {
  it('takes each graha’s earlier event and sorts by date, a tie keeping the GRAHAS order', () => {
    const changes = nextChanges(at);
    const dates = changes.map((c) => c.date.getTime());
    expect(dates).toEqual([...dates].sort((a, b) => a - b));
    for (const c of changes) {
      expect(c.days).toBeCloseTo((c.date.getTime() - at.getTime()) / MS_PER_DAY, 9);
      const ingress = nextIngress(c.graha, at);
      const station = nextStation(c.graha, at);
      const earlier = station && (!ingress || station.date < ingress.date) ? 'station' : 'ingress';
      expect(c.type, c.graha).toBe(earlier);
    }
    // the two nodes cross at the same instant
    const nodes = changes.filter((c) => c.graha === 'rahu' || c.graha === 'ketu');
    expect(nodes.map((c) => c.graha)).toEqual(['rahu', 'ketu']);
    expect(nodes[0].date.getTime()).toBe(nodes[1].date.getTime());
    // Mars turns before it leaves its sign
    expect(changes.find((c) => c.graha === 'mars')?.type).toBe('station');
    // the ingresses a caller already found are not searched again
    const exitOf = vi.fn(nextIngress);
    expect(nextChanges(at, GRAHA_KEYS, exitOf)).toEqual(changes);
    expect(exitOf.mock.calls.map(([g, t]) => [g, t.getTime()])).toEqual(GRAHA_KEYS.map((g) => [g, at.getTime()]));
  });

  it('gives, at every instant, the earlier of the full ingress and station searches, to the millisecond', () => {
    // a station first for Mercury, Jupiter and Saturn, then for Venus and Mercury, then for Mars alone; the others cross first
    for (const iso of ['2026-02-20T00:00:00Z', '2026-09-30T06:00:00Z', '2027-01-05T18:00:00Z']) {
      const t = new Date(iso);
      const expected = GRAHA_KEYS.map((g) => {
        const ingress = nextIngress(g, t);
        const station = nextStation(g, t);
        const e = station && (!ingress || station.date < ingress.date) ? station : ingress;
        return e && { ...e, days: (e.date.getTime() - t.getTime()) / MS_PER_DAY };
      }).filter((e) => e !== null);
      expect(nextChanges(t).map((c) => [c.graha, c])).toEqual(expect.arrayContaining(expected.map((e) => [e.graha, e])));
      expect(nextChanges(t)).toHaveLength(expected.length);
    }
  });

  it('keeps the ingress when a station falls at the same instant', () => {
    const ingress = nextIngress('mars', at)!;
    const station: Station = { type: 'station', graha: 'mars', date: ingress.date, state: 'Direct', sign: ingress.toSign };
    vi.mocked(nextStation).mockImplementationOnce(() => station);
    expect(nextChanges(at, ['mars'])).toEqual([{ ...ingress, days: (ingress.date.getTime() - at.getTime()) / MS_PER_DAY }]);
  });
});

describe('signTimeline', () => {
  it('lists the current stay and one stay per ingress, with the stations inside each', () => {
    const rows = signTimeline('mercury', at);
    expect(rows).toHaveLength(13);
    expect(rows[0]).toMatchObject({ from: at, current: true, retrograde: null });
    expect(rows.slice(1).every((r) => !r.current && r.retrograde !== null)).toBe(true);
    expect(rows[12].to).toBeNull();
    expect(rows[12].days).toBeNull();
    for (let k = 0; k < 12; k++) {
      expect(rows[k].to).toEqual(rows[k + 1].from);
      expect(rows[k].days).toBeCloseTo((rows[k].to!.getTime() - rows[k].from.getTime()) / MS_PER_DAY, 9);
      for (const s of rows[k].stations) {
        expect(s.date >= rows[k].from && s.date < rows[k].to!).toBe(true);
        expect(s.sign).toBe(rows[k].sign);
      }
    }
    expect(rows.reduce((n, r) => n + r.stations.length, 0)).toBeGreaterThanOrEqual(4);
  });

  it('shows a retrograde loop as a backwards stay followed by the same sign again', () => {
    const rows = signTimeline('mercury', at);
    const k = rows.findIndex((r) => r.retrograde === true);
    expect(k).toBeGreaterThan(0);
    expect(rows[k].sign).toBe((rows[k - 1].sign + 11) % 12);
    expect(rows[k + 1]).toMatchObject({ sign: rows[k - 1].sign, retrograde: false });
    // the turn back lies in the stay before the backwards ingress, the turn forward inside the backwards stay
    expect(rows[k - 1].stations.map((s) => s.state)).toContain('Retrograde');
    expect(rows[k].stations.map((s) => s.state)).toEqual(['Direct']);
    expect(dailyMotion('mercury', rows[k].from)).toBeLessThan(0);
  });

  it('is empty when no ingress is found within the limit', () => {
    expect(signTimeline('saturn', at, { maxDays: 10 })).toEqual([]);
  });
});
