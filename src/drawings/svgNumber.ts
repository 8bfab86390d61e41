/**
 * A coordinate as text with a fixed number of decimals, halves rounded
 * upwards, and never "-0.0" for a value that rounds to zero.
 * @param x the number (units of the drawing)
 * @param decimals digits after the point, 0 to 6
 */
export function fixed(x: number, decimals: number): string {
  const f = 10 ** decimals;
  const v = Math.round(x * f) / f;
  return (v === 0 ? 0 : v).toFixed(decimals);
}
