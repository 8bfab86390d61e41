/**
 * The one rounding rule of the chart analysis: halves go upwards (towards
 * positive infinity), and a decimal half that binary floating point stores a
 * hair low (1.005 is 1.00499999…) still counts as a half.
 */

/**
 * Rounds half upwards to a number of decimals.
 * @param x any finite number
 * @param decimals decimals to keep, 0 or more (default 0)
 * @returns the rounded number (NaN stays NaN)
 */
export function roundHalfUp(x: number, decimals = 0): number {
  const f = 10 ** decimals;
  const scaled = x * f;
  // A few units in the last place of the scaled value put a stored 100.49999999999999 back on its half.
  return Math.floor(scaled + 0.5 + Math.abs(scaled) * 4 * Number.EPSILON) / f;
}

/**
 * A number rounded half upwards and written with a fixed number of decimals.
 * @param x any finite number
 * @param decimals decimals shown, 0 or more
 * @returns text such as "13.9"
 */
export function fixed(x: number, decimals: number): string {
  return roundHalfUp(x, decimals).toFixed(decimals);
}
