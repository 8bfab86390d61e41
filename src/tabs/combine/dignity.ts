/**
 * Where a graha stands by sign: its dignity in a rashi, and which nakshatra
 * padas a rashi holds.
 */
import { isDebilitatedIn, isExaltedIn, isOwnSign, naturalRelation } from '../../analysis';
import { NAKSHATRAS, RASHIS, type GrahaKey } from '../../engine';
import type { Dignity } from './tables';

const isSign = (sign: number | null | undefined): sign is number =>
  typeof sign === 'number' && Number.isInteger(sign) && sign >= 0 && sign < 12;

/**
 * The dignity a graha has in a sign by the tables alone.
 * @param sign rashi index 0–11, or null
 * @returns "exalted", "debilitated", "own", else the graha's natural relation
 *   to the sign's lord ("friend", "enemy", "neutral"); null for no sign or a node
 */
export function autoDignity(key: GrahaKey, sign: number | null | undefined): Dignity | null {
  if (!isSign(sign) || key === 'rahu' || key === 'ketu') return null;
  if (isExaltedIn(key, sign)) return 'exalted';
  if (isDebilitatedIn(key, sign)) return 'debilitated';
  if (isOwnSign(key, sign)) return 'own';
  const rel = naturalRelation(key, RASHIS[sign].lord);
  return rel === 'friend' || rel === 'enemy' ? rel : 'neutral';
}

/**
 * The sign dignities a house reading names.
 * @param sign rashi index 0–11
 * @returns "exalted", "debilitated", "in its own sign", or null (always for the nodes)
 */
export function signDignityText(key: GrahaKey, sign: number): string | null {
  if (isExaltedIn(key, sign)) return 'exalted';
  if (isDebilitatedIn(key, sign)) return 'debilitated';
  if (isOwnSign(key, sign)) return 'in its own sign';
  return null;
}

export interface NakshatraInSign {
  index: number;
  name: string;
  /** The padas 1–4 that lie wholly in the sign, ascending. */
  padas: number[];
}

const NAK_DEG = 40 / 3;
const PADA_DEG = NAK_DEG / 4;
const EDGE = 1e-9;

/**
 * The nakshatras with at least one whole pada inside a sign, in index order
 * (every sign holds nine padas over three nakshatras).
 * @param sign rashi index 0–11, or null
 * @returns an empty list for no sign
 */
export function nakshatraPadasInSign(sign: number | null | undefined): NakshatraInSign[] {
  if (!isSign(sign)) return [];
  const from = sign * 30;
  const to = from + 30;
  const out: NakshatraInSign[] = [];
  NAKSHATRAS.forEach((n, index) => {
    const padas: number[] = [];
    for (let p = 1; p <= 4; p++) {
      const start = index * NAK_DEG + (p - 1) * PADA_DEG;
      if (start >= from - EDGE && start + PADA_DEG <= to + EDGE) padas.push(p);
    }
    if (padas.length) out.push({ index, name: n.name, padas });
  });
  return out;
}

/** Whether a nakshatra has a whole pada in a sign. */
export function nakshatraInSign(nakshatra: number, sign: number): boolean {
  return nakshatraPadasInSign(sign).some((n) => n.index === nakshatra);
}
