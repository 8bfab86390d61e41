/**
 * What the two chart kinds and the three dasha levels mean for a reading.
 * The combination readings recognise the two notes by their exact text, so
 * each is defined here once and passed around unchanged.
 */

export interface ChartKind {
  readonly name: string;
  readonly short: string;
  readonly how: string;
  /** Whether a reading of this kind offers the running dasha. */
  readonly dasha: boolean;
}

export const CHART_KINDS: Readonly<Record<'birth' | 'transit', ChartKind>> = Object.freeze({
  birth: Object.freeze({
    name: 'Birth chart',
    short: 'a standing disposition',
    how: 'A birth configuration is permanent: it was fixed at the first breath and does not move. It describes what the native carries whether or not anything activates it, a disposition that transits and dashas can wake but never create.',
    dasha: false,
  }),
  transit: Object.freeze({
    name: 'Transit',
    short: 'a passing configuration',
    how: 'A transit is temporary: the grahas move on, and what they bring passes with them. It is read against the birth chart, since it can only act on what the native already carries, and in classical practice through the running dasha as well, which is why the dasha is offered for a transit and not for a birth reading.',
    dasha: true,
  }),
});

export const DASHA_NOTE =
  'Vimshottari says which graha the current period belongs to. A transit lands differently depending on whose dasha is running: one that touches the dasha lord arrives as an event, while one unconnected to the dasha lord is felt as atmosphere rather than as something that happens.';

export interface DashaLevelText {
  readonly name: string;
  readonly of: string;
  readonly how: string;
}

export const DASHA_LEVELS: Readonly<Record<'maha' | 'antar' | 'pratyantar', DashaLevelText>> = Object.freeze({
  maha: Object.freeze({
    name: 'Mahadasha',
    of: 'the era',
    how: 'The longest period, lasting years to decades. Its lord sets the terms of the whole stretch: which subjects matter, and in what manner life approaches them.',
  }),
  antar: Object.freeze({
    name: 'Antardasha',
    of: 'the chapter inside it',
    how: 'A sub-period of months to years within the mahadasha, and the level where results arrive: the mahadasha lord promises, and the antardasha lord decides which of those promises is delivered now.',
  }),
  pratyantar: Object.freeze({
    name: 'Pratyantardasha',
    of: 'the immediate texture',
    how: 'The finest period in common use, lasting weeks to months. It decides when within the larger periods a thing lands, and gives the days their immediate texture.',
  }),
});

export const DASHA_LEVELS_NOTE =
  'The levels are read together, never one alone. A sub-period whose lord is friendly to the lord above it runs with that period and carries its promise; one whose lord is hostile argues with its own permission, so that what the larger period allows arrives with friction.';
