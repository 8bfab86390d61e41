/**
 * The Combine tab's stored selection: its presets, how a stored record is
 * read, and the patches of its nested parts, which carry every sibling entry
 * (also ones this version does not understand) unchanged.
 */
import { DASHA_LEVEL_KEYS, LINK_KINDS, type DashaLevelName, type LinkKey } from '../../analysis';
import { GRAHA_BY_KEY, type GrahaKey } from '../../engine';
import { isGrahaKey } from './words';
import { isObject } from '../../lib/records';

/** The three dasha levels, maha first (the reading's own). */
export type DashaLevelKey = DashaLevelName;
export { DASHA_LEVEL_KEYS };

/** A combination is read from the birth chart or from a transit. */
export type CombineKind = 'birth' | 'transit';

/**
 * The selection as the settings hold it and the view, the reading and its
 * export read it: every field cleaned to its type. Keys of other versions
 * (beside the fields, and beside the dasha levels) are kept as they are.
 */
export interface CombineSelection {
  grahas: GrahaKey[];
  relation: LinkKey;
  house: number | null;
  nakshatra: number | null;
  kind: CombineKind;
  dasha: Partial<Record<DashaLevelKey, GrahaKey | null>>;
  profileId: string | null;
  dashaFrom: string | null;
  cond: Record<string, unknown>;
  apart: number | null;
}

export interface CombinePreset {
  readonly label: string;
  readonly grahas: readonly GrahaKey[];
  readonly relation: LinkKey;
  readonly house: number;
  readonly nakshatra: number;
}

/** The "Start from" buttons, in order. */
export const COMBINE_PRESETS: readonly CombinePreset[] = Object.freeze(
  [
    { label: 'Sun + Saturn in the 10th', grahas: ['sun', 'saturn'], relation: 'conjunct', house: 10, nakshatra: 12 },
    { label: 'Moon + Jupiter in the 5th', grahas: ['moon', 'jupiter'], relation: 'aspect', house: 5, nakshatra: 7 },
    { label: 'Venus + Rahu in the 7th', grahas: ['venus', 'rahu'], relation: 'conjunct', house: 7, nakshatra: 16 },
    { label: 'Mars + Saturn in the 6th', grahas: ['mars', 'saturn'], relation: 'aspect', house: 6, nakshatra: 18 },
  ].map((p) => Object.freeze({ ...p, relation: p.relation as LinkKey, grahas: Object.freeze(p.grahas as GrahaKey[]) })),
);

/** The selection of the first preset: what a page without a stored one starts from. */
export function defaultSelection(): CombineSelection {
  const { grahas, relation, house, nakshatra } = COMBINE_PRESETS[0];
  return {
    grahas: [...grahas],
    relation,
    house,
    nakshatra,
    kind: 'transit',
    dasha: {},
    profileId: null,
    dashaFrom: null,
    cond: {},
    apart: null,
  };
}

const intIn = (v: unknown, min: number, max: number): number | null =>
  typeof v === 'number' && Number.isInteger(v) && v >= min && v <= max ? v : null;

/** The stored dasha record as an object (a lone graha key is the mahadasha). */
export function storedDasha(dasha: unknown): Record<string, unknown> {
  if (isGrahaKey(dasha)) return { maha: dasha };
  return isObject(dasha) ? dasha : {};
}

/**
 * The stored degrees apart as the form shows them and the reading uses them:
 * a number of 0 or more held to 30; anything else is not set.
 */
export function storedApart(apart: unknown): number | null {
  return typeof apart === 'number' && Number.isFinite(apart) && apart >= 0 ? Math.min(apart, 30) : null;
}

/**
 * The one reader of the stored selection, for the settings and so for the
 * view, the reading and its export alike; fields of the wrong type count as
 * not set, and keys it does not know are kept beside the fields.
 * @param raw the stored `combine` record (anything)
 */
export function readSelection(raw: unknown): CombineSelection {
  const s = isObject(raw) ? raw : {};
  const own = (k: string): unknown => (Object.prototype.hasOwnProperty.call(s, k) ? s[k] : undefined);
  const grahas = Array.isArray(own('grahas')) ? [...new Set((own('grahas') as unknown[]).filter(isGrahaKey))] : [];
  // A level is kept as stored (absent, or a lord, or null for anything else), and the
  // levels this version does not know are kept with it, as the patches keep them.
  const dasha: CombineSelection['dasha'] = { ...storedDasha(own('dasha')) };
  for (const level of DASHA_LEVEL_KEYS) {
    if (Object.prototype.hasOwnProperty.call(dasha, level) && !isGrahaKey(dasha[level])) dasha[level] = null;
  }
  const relation = own('relation');
  return {
    ...s,
    grahas,
    relation:
      typeof relation === 'string' && Object.prototype.hasOwnProperty.call(LINK_KINDS, relation) ? (relation as LinkKey) : 'conjunct',
    house: intIn(own('house'), 1, 12),
    nakshatra: intIn(own('nakshatra'), 0, 26),
    kind: own('kind') === 'birth' ? 'birth' : 'transit',
    dasha,
    profileId: typeof own('profileId') === 'string' ? (own('profileId') as string) : null,
    dashaFrom: typeof own('dashaFrom') === 'string' ? (own('dashaFrom') as string) : null,
    cond: isObject(own('cond')) ? (own('cond') as Record<string, unknown>) : {},
    apart: storedApart(own('apart')),
  };
}

/**
 * The stored conditions with one field of one graha's entry changed, every
 * other entry and field kept.
 * @param raw the stored `cond` (anything; not an object counts as none)
 */
export function condPatch(raw: unknown, key: GrahaKey, field: 'retro' | 'dignity', value: boolean | string): Record<string, unknown> {
  const cond = isObject(raw) ? raw : {};
  const entry = Object.prototype.hasOwnProperty.call(cond, key) && isObject(cond[key]) ? cond[key] : {};
  return { ...cond, [key]: { ...entry, [field]: value } };
}

/** The stored dasha with one level's lord changed (null clears it), the other levels kept. */
export function dashaPatch(raw: unknown, level: DashaLevelKey, lord: GrahaKey | null): Record<string, unknown> {
  return { ...storedDasha(raw), [level]: lord };
}

/** The grahas with one graha picked (appended) or unpicked (removed). */
export function toggledGrahas(grahas: readonly GrahaKey[], key: GrahaKey): GrahaKey[] {
  return grahas.includes(key) ? grahas.filter((g) => g !== key) : [...grahas, key];
}

/**
 * Degrees apart as typed, held to 0–30.
 * @returns null for an empty field or one that is not a number
 */
export function apartFromInput(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) ? Math.min(30, Math.max(0, n)) : null;
}

/** The Sanskrit name of a graha. */
export const sanskrit = (key: GrahaKey): string => GRAHA_BY_KEY[key].sa;
