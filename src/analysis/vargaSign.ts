/**
 * The sign of a longitude in each of the sixteen divisional charts.
 */
import { norm360 } from '../engine/angles';
import { VARGA_BY_ID } from './vargaTables';

/** Puts a degree a rounding error below a part boundary into the upper part. */
const EDGE = 1e-9;

const mod12 = (x: number) => ((x % 12) + 12) % 12;
/** Start of the count by modality: movable, fixed, dual. */
const byModality = (s: number, starts: readonly [number, number, number]) => starts[s % 3];

const D30_ODD: readonly [number, number][] = [
  [5, 0],
  [10, 10],
  [18, 8],
  [25, 2],
  [30, 6],
];
const D30_EVEN: readonly [number, number][] = [
  [5, 1],
  [12, 5],
  [20, 11],
  [25, 9],
  [30, 7],
];

/**
 * The sign of a sidereal longitude in the varga Dn.
 * @param longitude sidereal degrees, any value (brought into [0, 360))
 * @param n one of 1, 2, 3, 4, 7, 9, 10, 12, 16, 20, 24, 27, 30, 40, 45, 60
 * @returns rashi index 0–11
 * @throws Error "no varga D" + n for any other n
 */
export function vargaSign(longitude: number, n: number): number {
  if (!VARGA_BY_ID[`D${n}`]) throw new Error(`no varga D${n}`);
  return signInVarga(longitude, n);
}

/**
 * vargaSign for an n known to be one of the sixteen (a `VARGAS` row's), unchecked.
 * @param longitude sidereal degrees, any value
 * @param n a `VARGAS` row's n
 * @returns rashi index 0–11
 */
export function signInVarga(longitude: number, n: number): number {
  const L = norm360(longitude);
  const s = Math.min(11, Math.floor(L / 30));
  const d = L - 30 * s;
  const p = Math.min(n - 1, Math.floor((d * n) / 30 + EDGE));
  // An odd sign (Mesha, Mithuna …) has an even index.
  const odd = s % 2 === 0;
  switch (n) {
    case 1:
      return s;
    case 2:
      return d < 15 === odd ? 4 : 3;
    case 3:
      return mod12(s + 4 * p);
    case 4:
      return mod12(s + 3 * p);
    case 7:
      return mod12(s + (odd ? 0 : 6) + p);
    case 9:
      return mod12(Math.floor((L * 9) / 30 + EDGE));
    case 10:
      return mod12(s + (odd ? 0 : 8) + p);
    case 16:
    case 45:
      return mod12(byModality(s, [0, 4, 8]) + p);
    case 20:
      return mod12(byModality(s, [0, 8, 4]) + p);
    case 24:
      return mod12((odd ? 4 : 3) + p);
    case 27:
      return mod12(Math.floor((L * 27) / 30 + EDGE));
    case 30:
      return (odd ? D30_ODD : D30_EVEN).find(([under]) => d < under)?.[1] ?? (odd ? 6 : 7);
    case 40:
      return mod12((odd ? 0 : 6) + p);
    default:
      // D12 and D60 count from the sign itself.
      return mod12(s + p);
  }
}
