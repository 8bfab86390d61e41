import { describe, expect, it } from 'vitest';
import { norm360 } from './angles';
import { bisectTime, byInstant, findBackward, findForward } from './search';

const T0 = Date.UTC(2026, 0, 1);
const at = (ms: number) => new Date(T0 + ms);
const HOUR = 3600000;

/** An angle growing 10° an hour from `start` degrees at T0. */
const ramp =
  (start: number, degPerHour = 10) =>
  (t: Date) =>
    norm360(start + ((t.getTime() - T0) / HOUR) * degPerHour);

describe('byInstant', () => {
  it('computes each instant once, an undefined answer included, and passes distinct instants through', () => {
    const asked: number[] = [];
    const f = byInstant((t) => (asked.push(t.getTime()), t.getTime() === T0 ? undefined : t.getTime() % 7));
    const answers = [at(0), at(HOUR), at(0), new Date(T0 + HOUR), at(HOUR + 1)].map(f);
    expect(answers).toEqual([undefined, (T0 + HOUR) % 7, undefined, (T0 + HOUR) % 7, (T0 + HOUR + 1) % 7]);
    expect(asked).toEqual([T0, T0 + HOUR, T0 + HOUR + 1]);
  });
});

describe('bisectTime', () => {
  it('finds a sign change to the millisecond', () => {
    const root = T0 + 1234567.25;
    const got = bisectTime((t) => t.getTime() - root, at(0), at(2 * HOUR));
    expect(Math.abs(got.getTime() - root)).toBeLessThanOrEqual(1);
  });

  it('returns a midpoint where f is exactly 0', () => {
    const mid = T0 + HOUR;
    expect(bisectTime((t) => t.getTime() - mid, at(0), at(2 * HOUR)).getTime()).toBe(mid);
  });

  it('evaluates f at t0 but never at t1, and stops at 1 ms', () => {
    const seen: number[] = [];
    bisectTime((t) => (seen.push(t.getTime()), t.getTime() - (T0 + 5000)), at(0), at(2 * HOUR));
    expect(seen[0]).toBe(T0);
    expect(seen).not.toContain(T0 + 2 * HOUR);
    expect(seen.length).toBeLessThanOrEqual(24); // 2 h reach 1 ms after 23 halvings
  });

  it('counts a value of exactly 0 at t0 as non-negative', () => {
    // f(t0) = 0 and f < 0 after: the change lies right after t0
    const got = bisectTime((t) => (t.getTime() === T0 ? 0 : -1), at(0), at(HOUR));
    expect(got.getTime() - T0).toBeLessThanOrEqual(1);
  });
});

describe('findForward and findBackward', () => {
  it('find the crossing of a rising angle in either direction', () => {
    const f = ramp(0);
    const fwd = findForward(f, 35, at(0))!;
    const back = findBackward(f, 35, at(10 * HOUR))!;
    expect(Math.abs(fwd.getTime() - (T0 + 3.5 * HOUR))).toBeLessThanOrEqual(1);
    expect(Math.abs(back.getTime() - (T0 + 3.5 * HOUR))).toBeLessThanOrEqual(1);
  });

  it('step over a target already reached or just passed', () => {
    const f = ramp(35);
    // at the target now: the next crossing is a full circle on (36 h)
    expect(Math.abs(findForward(f, 35, at(0))!.getTime() - (T0 + 36 * HOUR))).toBeLessThanOrEqual(1);
    // exactly at the target: looking back, it is now
    expect(Math.abs(findBackward(f, 35, at(0))!.getTime() - T0)).toBeLessThanOrEqual(1);
  });

  it('never take the jump half a circle from the target for a crossing', () => {
    // from 100° rising, the difference to a 300° target jumps +180 → −180 at 120°
    const f = ramp(100);
    const got = findForward(f, 300, at(0))!;
    expect(Math.abs(got.getTime() - (T0 + 20 * HOUR))).toBeLessThanOrEqual(1);
  });

  it('give the same instant for a rising angle with fewer evaluations when told it only rises', () => {
    // an uneven but always rising angle, like the Moon's elongation
    const f = (t: Date) => {
      const h = (t.getTime() - T0) / HOUR;
      return norm360(5 * h + 40 * Math.sin(h / 30) + 0.001 * h * h);
    };
    let calls = 0;
    const counted = (t: Date) => (calls++, f(t));
    let plainCalls = 0;
    let risingCalls = 0;
    for (let k = 0; k < 40; k++) {
      const from = at(k * 7.3 * HOUR);
      const target = (k * 37) % 360;
      for (const find of [findForward, findBackward]) {
        calls = 0;
        const plain = find(counted, target, from, 2, 40);
        plainCalls += calls;
        calls = 0;
        const rising = find(counted, target, from, 2, 40, true);
        risingCalls += calls;
        expect(rising?.getTime(), `${find.name} ${target}° from ${k}`).toBe(plain?.getTime());
      }
    }
    expect(risingCalls).toBeLessThan(plainCalls * 0.7);
  });

  it('answer null beyond the limit', () => {
    const slow = ramp(0, 0.1); // 3600 h to go round
    expect(findForward(slow, 90, at(0), 2, 10)).toBeNull();
    expect(findBackward(slow, 300, at(0), 2, 10)).toBeNull();
    expect(findForward(slow, 90, at(0), 2, 40)).not.toBeNull();
  });
});
