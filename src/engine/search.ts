/**
 * Searches in time: a sign change refined by halving, and an angle reaching a
 * target found by fixed steps and then halving.
 */
import { MS_PER_DAY, signedDelta } from './angles';

/** An angle in degrees as a function of an instant. */
export type AngleFn = (t: Date) => number;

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
 * The first instant after `from` at which the angle f reaches target, stepping
 * forward and refining by halving; the jump half a circle away from the target
 * is never counted as a crossing.
 * @param f angle in degrees of an instant
 * @param target degrees, [0, 360)
 * @param from start instant; an angle already at or just past the target is
 *   stepped over first
 * @param stepHours hours between samples, default 2
 * @param maxDays search limit in days, default 40
 * @returns the crossing instant, or null when none lies within maxDays
 */
export function findForward(f: AngleFn, target: number, from: Date, stepHours = 2, maxDays = 40): Date | null {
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
    if (l < 0 && d >= 0) return bisectTime(g, new Date(r), new Date(h));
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
 * @returns the crossing instant, or null when none lies within maxDays
 */
export function findBackward(f: AngleFn, target: number, from: Date, stepHours = 2, maxDays = 40): Date | null {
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
    if (d < 0 && l >= 0) return bisectTime(g, new Date(h), new Date(r));
    r = h;
    l = d;
  }
  return null;
}
