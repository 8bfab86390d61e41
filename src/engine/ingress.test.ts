import { describe, expect, it } from 'vitest';
import { addDays, MS_PER_DAY, signedDelta } from './angles';
import { ingressesWithin, nextIngress, nextStation, signIndexOf, stationsWithin, STATION_GRAHAS } from './ingress';
import { dailyMotion, siderealLongitude } from './sky';

const at = new Date('2026-12-14T12:00:00Z');

describe('nextIngress', () => {
  it('refines the crossing onto the boundary and names the signs', () => {
    for (const graha of ['sun', 'moon', 'mercury', 'saturn'] as const) {
      const e = nextIngress(graha, at)!;
      expect(e.type).toBe('ingress');
      expect(e.fromSign).toBe(signIndexOf(siderealLongitude(graha, at)));
      const boundary = (e.retrograde ? e.fromSign : e.toSign) * 30;
      // within a millisecond's motion of the boundary, and on the far side just after
      expect(Math.abs(signedDelta(siderealLongitude(graha, e.date) - boundary))).toBeLessThan(1e-5);
      expect(signIndexOf(siderealLongitude(graha, new Date(e.date.getTime() + 60000)))).toBe(e.toSign);
    }
  });

  it('gives the nodes backwards ingresses into the previous sign', () => {
    for (const graha of ['rahu', 'ketu'] as const) {
      const e = nextIngress(graha, at)!;
      expect(e.retrograde).toBe(true);
      expect(e.toSign).toBe((e.fromSign + 11) % 12);
    }
  });

  it('is null when the limit ends before the graha leaves its sign', () => {
    const e = nextIngress('saturn', at)!;
    const daysToExit = (e.date.getTime() - at.getTime()) / MS_PER_DAY;
    expect(nextIngress('saturn', at, daysToExit - 3)).toBeNull();
  });

  it('refuses a key that is not a graha', () => {
    expect(() => nextIngress('pluto' as never, at)).toThrow(RangeError);
    expect(() => nextStation('pluto' as never, at)).toThrow(RangeError);
  });
});

describe('nextStation', () => {
  it('is null for the Sun, the Moon and the nodes', () => {
    for (const graha of ['sun', 'moon', 'rahu', 'ketu'] as const) {
      expect(nextStation(graha, at)).toBeNull();
      expect(stationsWithin(graha, at, 1000)).toEqual([]);
    }
  });

  it('finds where the motion turns, with the direction it turns to', () => {
    for (const graha of STATION_GRAHAS) {
      const s = nextStation(graha, at)!;
      const before = dailyMotion(graha, addDays(s.date, -3));
      const after = dailyMotion(graha, addDays(s.date, 3));
      expect(s.state).toBe(after < 0 ? 'Retrograde' : 'Direct');
      expect(before < 0).toBe(after >= 0);
      expect(s.sign).toBe(signIndexOf(siderealLongitude(graha, s.date)));
    }
  });
});

describe('event lists', () => {
  it('alternate stations and catch both crossings of a retrograde loop', () => {
    const stations = stationsWithin('mercury', at, 400);
    expect(stations.length).toBeGreaterThanOrEqual(6);
    stations.forEach((s, k) => k > 0 && expect(s.state).not.toBe(stations[k - 1].state));
    // a year of Mercury holds a loop over a boundary: a backwards ingress undone by a forward one
    const ingresses = ingressesWithin('mercury', at, 400);
    const back = ingresses.findIndex((e) => e.retrograde);
    expect(back).toBeGreaterThanOrEqual(0);
    expect(ingresses[back + 1]).toMatchObject({ fromSign: ingresses[back].toSign, toSign: ingresses[back].fromSign, retrograde: false });
  });

  it('count an event exactly at the end of the window, not one a millisecond after it', () => {
    const from = new Date('2027-03-01T00:00:00Z');
    const e = nextIngress('moon', from)!;
    const gapMs = e.date.getTime() - from.getTime();
    const atEnd = ingressesWithin('moon', from, gapMs / MS_PER_DAY);
    expect(atEnd.map((x) => x.date.getTime())).toEqual([e.date.getTime()]);
    expect(ingressesWithin('moon', from, (gapMs - 1) / MS_PER_DAY)).toEqual([]);
  });

  it('stop at their caps', () => {
    expect(ingressesWithin('moon', at, 1000)).toHaveLength(200);
    expect(stationsWithin('mercury', at, 3000)).toHaveLength(40);
  });
});
