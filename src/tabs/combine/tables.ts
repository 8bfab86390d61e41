/**
 * The fixed words and texts of the combination readings: relation words,
 * the dignity choices with what each quotes, and the caveats and passages
 * that are not built from the interpretation tables.
 */
import type { NaturalRelation } from '../../analysis';

/** How a natural relation reads when both sides share it. */
export const RELATION_WORDS: Readonly<Record<NaturalRelation, string>> = Object.freeze({
  friend: 'friends',
  enemy: 'enemies',
  neutral: 'neutral to each other',
});

/** The dignity a graha can be given by hand, "auto" (from the chart) first. */
export const DIGNITY_CHOICES = Object.freeze(['auto', 'exalted', 'own', 'friend', 'neutral', 'enemy', 'debilitated'] as const);
export type DignityChoice = (typeof DIGNITY_CHOICES)[number];
export type Dignity = Exclude<DignityChoice, 'auto'>;

export interface DignityOption {
  readonly label: string;
  /** The GRAHA_LORE text quoted for this dignity; none for a neutral sign. */
  readonly side: 'strong' | 'afflicted' | null;
  readonly lead: string | null;
}

export const DIGNITY_OPTIONS: Readonly<Record<Dignity, DignityOption>> = Object.freeze({
  exalted: Object.freeze({ label: 'exalted', side: 'strong', lead: 'at its strongest' }),
  own: Object.freeze({ label: 'in its own sign', side: 'strong', lead: 'on its own ground' }),
  friend: Object.freeze({ label: "in a friend's sign", side: 'strong', lead: 'at ease' }),
  neutral: Object.freeze({ label: 'in a neutral sign', side: null, lead: null }),
  enemy: Object.freeze({ label: "in an enemy's sign", side: 'afflicted', lead: 'under strain' }),
  debilitated: Object.freeze({ label: 'debilitated', side: 'afflicted', lead: 'at its weakest' }),
} as const);

/** Follows "Its natural karaka is …" when that karaka is among the grahas selected. */
export const KARAKA_SELECTED_TEXT =
  ', and it is among the grahas selected. A karaka in its own house is a classical point of disagreement: some sources read it as reinforcement, others as damage to the house (karako bhava nashaya), and both readings are in use.';

export const NO_LAGNA_CAVEAT =
  'No lagna is set, so the house is read in the abstract. With a profile’s lagna the reading could name the rashi of this house, its lord, and any graha exalted, debilitated or in its own sign there.';

export const NO_DASHA_CAVEAT =
  'No dasha is set. Naming one sharpens the reading, since the same transit lands differently in different periods.';

export const GENERAL_CAVEAT =
  'These are the effects the classical texts attach to this combination, not what it will do in one life: a real chart has twelve interacting houses, a dasha deciding what is active and a transit deciding when.';
