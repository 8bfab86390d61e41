/**
 * What the drawings read from the engine and the format module, gathered in
 * one place so that each drawing imports its inputs from here.
 */

export { GRAHA_BY_KEY, RASHIS } from '../engine/tables';
export { norm360, signedDelta } from '../engine/angles';
export type { ChoghadiyaQuality, GrahaKey } from '../engine/tables';
export { sunUpSpans, type VedicDay } from '../engine/vedicDay';
export { KAAL_KEYS } from '../engine/dayDivisions';
export type { ChoghadiyaSlot, Hora, KaalKey, KaalTone, KaalWindow, KaalWindows } from '../engine/dayDivisions';
export { escapeHtml, ordinal, timeSpanOn, type DayMark } from '../format/format';
export { shownDay } from '../format/shownDay';
export { html, type SafeHtml } from '../format/html';
export { patch, patchParts } from '../dom/patch';
export { SIGN_DRISHTI, drishtiOf, drishtiSigns, type Drishti } from '../analysis/drishti';
export type { ChartGraha } from '../analysis/chart';
export type { HouseRow } from '../analysis/reading';
export type { Contact } from '../analysis/contacts';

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
