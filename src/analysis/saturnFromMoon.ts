/**
 * Saturn's transit counted from the natal Moon sign: Sade Sati (the 12th,
 * 1st and 2nd) and Kantaka (the 4th and 8th).
 */
import { houseFrom } from './chart';

export type SadeSatiPhase = 'Rising' | 'Peak' | 'Setting';

export interface SadeSatiState {
  active: boolean;
  /** Present only while active. */
  phase?: SadeSatiPhase;
  /** Saturn's sign counted from the natal Moon sign, 1–12. */
  house: number;
}

export interface KantakaState {
  active: boolean;
  /** Saturn's sign counted from the natal Moon sign, 1–12. */
  house: number;
}

const PHASES: Readonly<Record<number, SadeSatiPhase>> = Object.freeze({ 12: 'Rising', 1: 'Peak', 2: 'Setting' });

/**
 * Sade Sati from Saturn's and the natal Moon's signs.
 * @param saturnSign rashi index 0–11 of transit Saturn
 * @param moonSign rashi index 0–11 of the natal Moon
 * @returns active with its phase in the 12th, 1st and 2nd from the Moon; else inactive with the house
 */
export function sadeSati(saturnSign: number, moonSign: number): SadeSatiState {
  const house = houseFrom(moonSign, saturnSign);
  const phase = PHASES[house];
  return phase ? { active: true, phase, house } : { active: false, house };
}

/**
 * Kantaka Shani from Saturn's and the natal Moon's signs.
 * @param saturnSign rashi index 0–11 of transit Saturn
 * @param moonSign rashi index 0–11 of the natal Moon
 * @returns active in the 4th and 8th from the Moon, with the house 1–12
 */
export function kantaka(saturnSign: number, moonSign: number): KantakaState {
  const house = houseFrom(moonSign, saturnSign);
  return { active: house === 4 || house === 8, house };
}
