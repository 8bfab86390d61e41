/**
 * What the drawings read from the engine and the format module, gathered in
 * one place so that each drawing imports its inputs from here.
 */

export { GRAHA_BY_KEY } from '../engine/tables';
export type { GrahaKey } from '../engine/tables';

/** The sunrise-to-sunrise day, as far as the dial reads it. */
export interface VedicDay {
  readonly sunrise: Date;
  readonly sunset: Date;
  readonly nextSunrise: Date;
}

/** One of the 24 horas of a day. */
export interface Hora {
  readonly index: number;
  readonly lord: string;
  readonly start: Date;
  readonly end: Date;
  readonly isDay: boolean;
}

/** One of the 16 choghadiya slots of a day (8 by day, then 8 by night). */
export interface ChoghadiyaSlot {
  readonly index: number;
  readonly isDay: boolean;
  readonly start: Date;
  readonly end: Date;
  readonly name: string;
  readonly lord: string;
  readonly quality: string;
}

/** A kaal window of the daytime; tone "good" only for Abhijit Muhurta. */
export interface KaalWindow {
  readonly name: string;
  readonly tone: string;
  readonly start: Date;
  readonly end: Date;
}

/** The four kaal windows of a day. */
export interface KaalWindows {
  readonly rahu: KaalWindow;
  readonly yamaganda: KaalWindow;
  readonly gulika: KaalWindow;
  readonly abhijit: KaalWindow;
}

/** One weighted contribution of a graha to a life-area score. */
export interface AreaPart {
  readonly key: string;
  readonly role: string;
  readonly house: number | null;
  readonly score?: number;
  readonly weight?: number;
}

/** The fields of a life-area score that the radar and its caption read. */
export interface AreaScore {
  readonly id: string;
  readonly label: string;
  readonly score: number;
  readonly band: string;
  readonly why?: readonly AreaPart[];
}

/**
 * Escapes text for markup: & < > " and ' become character references.
 * @param value any value; it is turned into text first (null and undefined give "")
 */
export function escapeHtml(value: unknown): string {
  return String(value ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

/**
 * A number followed by its English ordinal suffix (1st, 2nd, 11th, 101st).
 * @param n the number, printed as given
 */
export function ordinal(n: number): string {
  const t = Math.trunc(Math.abs(n));
  const teen = t % 100;
  const unit = t % 10;
  const suffix = teen >= 11 && teen <= 13 ? 'th' : unit === 1 ? 'st' : unit === 2 ? 'nd' : unit === 3 ? 'rd' : 'th';
  return `${n}${suffix}`;
}
