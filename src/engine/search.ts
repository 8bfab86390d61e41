/**
 * Searches in time: a sign change refined by halving, and an angle reaching a
 * target found by fixed steps and then halving.
 */
import { MS_PER_DAY, signedDelta } from './angles';

/** An angle in degrees as a function of an instant. */
export type AngleFn = (t: Date) => number;

/**
 * f remembering the value of each instant it was asked for, for one
 * calculation whose searches sample some instants more than once; the caller
 * drops it when done.
 * @param f any function of an instant
 * @returns f, computed once per instant (to the millisecond)
 */
export function byInstant<T>(f: (t: Date) => T): (t: Date) => T {
  const seen = new Map<number, T>();
  return (t) => {
    const key = t.getTime();
    if (seen.has(key)) return seen.get(key) as T;
    const v = f(t);
    seen.set(key, v);
    return v;
  };
}

/**
 * The instant where f changes sign between t0 and t1, refined by halving to
 * 1 ms. f is evaluated at t0 but not at t1; a value of exactly 0 counts as
 * non-negative. The caller guarantees the change of sign.
 * @param f real function of an instant
 * @param t0 bracket start
 * @param t1 bracket end (before or after t0)
 * @param maxHalvings guard against pathological input, default 60
 * @returns the instant of the change, to the whole millisecond
 */
export function bisectTime(f: (t: Date) => number, t0: Date, t1: Date, maxHalvings = 60): Date {
  let a = t0.getTime();
  let b = t1.getTime();
  let fa = f(new Date(a));
  for (let i = 0; i < maxHalvings && Math.abs(b - a) > 1; i++) {
    const m = a + (b - a) / 2;
    const at = new Date(m);
    const fm = f(at);
    if (fm === 0) return at;
    if (fa < 0 === fm < 0) {
      a = m;
      fa = fm;
    } else {
      b = m;
    }
  }
  return new Date(a + (b - a) / 2);
}

/**
 * bisectTime's answer for a function that rises through the bracket: the same
 * halving, but a midpoint whose sign follows from an instant already known to
 * be below or at/above zero is not evaluated. Two probes beside an
 * interpolated guess usually leave only the last few halvings to evaluate.
 * @param f real function of an instant, increasing from t0 to t1
 * @param t0 bracket start, where f is below 0 (value f0)
 * @param t1 bracket end, t1 > t0, where f is 0 or above (value f1)
 * @returns the instant bisectTime(f, t0, t1) gives
 */
function bisectRising(f: (t: Date) => number, t0: Date, f0: number, t1: Date, f1: number): Date {
  let a = t0.getTime();
  let b = t1.getTime();
  // Instants known below zero (lo) and at or above it (hi); every evaluation narrows them.
  let lo = a;
  let hi = b;
  let hiValue = f1;
  const probe = (x: number): number => {
    const e = new Date(x).getTime();
    if (e <= lo) return -1;
    if (e >= hi) return e === hi ? hiValue : 1;
    const v = f(new Date(e));
    if (v < 0) lo = e;
    else {
      hi = e;
      hiValue = v;
    }
    return v;
  };
  // Linear, then inverse quadratic interpolation through the three samples.
  const x1 = a + ((b - a) * -f0) / (f1 - f0);
  const g1 = probe(x1);
  if (Number.isFinite(g1) && lo < hi) {
    const x2 = inverseQuadratic(a, f0, x1, g1, b, f1);
    if (x2 > lo && x2 < hi) {
      probe(x2 - GUESS_MARGIN_MS);
      probe(x2 + GUESS_MARGIN_MS);
    }
  }
  for (let i = 0; i < 60 && Math.abs(b - a) > 1; i++) {
    const m = a + (b - a) / 2;
    const fm = probe(m);
    if (fm === 0) return new Date(m);
    if (fm < 0) a = m;
    else b = m;
  }
  return new Date(a + (b - a) / 2);
}

/** Half-width of the window the probes put round an interpolated root, ms. */
const GUESS_MARGIN_MS = 1;

/** The root of the parabola in x through three (x, y) points, by inverse quadratic interpolation; NaN when two values coincide. */
function inverseQuadratic(xa: number, ya: number, xb: number, yb: number, xc: number, yc: number): number {
  if (ya === yb || yb === yc || ya === yc) return NaN;
  return (xa * yb * yc) / ((ya - yb) * (ya - yc)) + (xb * ya * yc) / ((yb - ya) * (yb - yc)) + (xc * ya * yb) / ((yc - ya) * (yc - yb));
}

/**
 * The first instant after `from` at which the angle f reaches target, stepping
 * forward and refining by halving; the jump half a circle away from the target
 * is never counted as a crossing.
 * @param f angle in degrees of an instant
 * @param target degrees, [0, 360)
 * @param from start instant; an angle already at or just past the target is
 *   stepped over first
 * @param stepHours hours between samples, default 2
 * @param maxDays search limit in days, default 40
 * @param rising f only increases (the Moon's angles): the halving then skips
 *   midpoints whose sign is already known, with the same answer
 * @returns the crossing instant, or null when none lies within maxDays
 */
export function findForward(f: AngleFn, target: number, from: Date, stepHours = 2, maxDays = 40, rising = false): Date | null {
  const g = (t: Date) => signedDelta(f(t) - target);
  const step = stepHours * 3600000;
  const end = from.getTime() + maxDays * MS_PER_DAY;
  let r = from.getTime();
  let l = g(from);
  if (l >= 0) {
    r += step;
    l = g(new Date(r));
  }
  while (r < end) {
    const h = r + step;
    const d = g(new Date(h));
    if (l < 0 && d >= 0) return rising ? bisectRising(g, new Date(r), l, new Date(h), d) : bisectTime(g, new Date(r), new Date(h));
    r = h;
    l = d;
  }
  return null;
}

/**
 * The last instant before `from` at which the angle f reached target, the
 * mirror of findForward.
 * @param f angle in degrees of an instant
 * @param target degrees, [0, 360)
 * @param from start instant; an angle still below the target is stepped back
 *   over first
 * @param stepHours hours between samples, default 2
 * @param maxDays search limit in days, default 40
 * @param rising f only increases, as for findForward
 * @returns the crossing instant, or null when none lies within maxDays
 */
export function findBackward(f: AngleFn, target: number, from: Date, stepHours = 2, maxDays = 40, rising = false): Date | null {
  const g = (t: Date) => signedDelta(f(t) - target);
  const step = stepHours * 3600000;
  const end = from.getTime() - maxDays * MS_PER_DAY;
  let r = from.getTime();
  let l = g(from);
  if (l < 0) {
    r -= step;
    l = g(new Date(r));
  }
  while (r > end) {
    const h = r - step;
    const d = g(new Date(h));
    if (d < 0 && l >= 0) return rising ? bisectRising(g, new Date(h), d, new Date(r), l) : bisectTime(g, new Date(h), new Date(r));
    r = h;
    l = d;
  }
  return null;
}
