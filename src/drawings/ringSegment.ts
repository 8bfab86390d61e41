/**
 * Geometry of the day dial: a clock face centred on (120, 120) with angle 0 at
 * the top, growing clockwise. Coordinates are written with two decimals.
 */
import { fixed } from './svgNumber';

export const DIAL_CX = 120;
export const DIAL_CY = 120;

/** Spans this small (degrees) are not drawn at all. */
const MIN_SPAN_DEG = 0.01;
/** A span this close to the full circle is drawn as two halves, since one arc cannot close on itself. */
const FULL_SPAN_DEG = 359.99;

/**
 * A point of the dial.
 * @param r radius in drawing units
 * @param a degrees, 0 at the top, clockwise
 */
export function dialPoint(r: number, a: number): { x: number; y: number } {
  const rad = (a - 90) * (Math.PI / 180);
  return { x: DIAL_CX + r * Math.cos(rad), y: DIAL_CY + r * Math.sin(rad) };
}

function xy(r: number, a: number): string {
  const p = dialPoint(r, a);
  return `${fixed(p.x, 2)} ${fixed(p.y, 2)}`;
}

/**
 * The outline of a ring segment between two angles as path data: the outer
 * arc clockwise from a0 to a1, in to the inner radius, the inner arc back.
 * @param a0 start angle, degrees
 * @param a1 end angle, degrees
 * @param rOuter outer radius
 * @param rInner inner radius
 * @returns "" when the span is 0.01° or less; two closed paths joined by a
 *   space for a span of 359.99° or more; else one closed path
 */
export function ringSegmentPath(a0: number, a1: number, rOuter: number, rInner: number): string {
  const span = a1 - a0;
  if (!(span > MIN_SPAN_DEG)) return '';
  if (span >= FULL_SPAN_DEG) {
    return `${ringSegmentPath(a0, a0 + 180, rOuter, rInner)} ${ringSegmentPath(a0 + 180, a1, rOuter, rInner)}`;
  }
  const large = span > 180 ? 1 : 0;
  return (
    `M ${xy(rOuter, a0)} A ${rOuter} ${rOuter} 0 ${large} 1 ${xy(rOuter, a1)} ` +
    `L ${xy(rInner, a1)} A ${rInner} ${rInner} 0 ${large} 0 ${xy(rInner, a0)} Z`
  );
}
