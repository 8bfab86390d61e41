/** The words and marks of the divisional-charts card. */
import { GRAHA_LORE, type VimshopakaBand } from '../../analysis';
import { GRAHA_KEYS, type GrahaKey } from '../../engine';

export const VARGA_BAND_WORDS: Readonly<Record<VimshopakaBand, string>> = Object.freeze({
  high: 'high dignity',
  medium: 'medium dignity',
  little: 'little dignity',
  lowest: 'weakest',
  none: 'no dignity table',
});

/** The mark drawn after a graha in a slide's kundli; the other tones have none. */
export const VARGA_TONE_MARKS: Readonly<Partial<Record<string, string>>> = Object.freeze({ ex: '\u25b2', own: '\u25cf', deb: '\u25bc' });

/** Each graha's significations, for the placement sentences. */
export const KARAKA_OF: Readonly<Record<GrahaKey, readonly string[]>> = Object.freeze(
  Object.fromEntries(GRAHA_KEYS.map((k) => [k, GRAHA_LORE[k].karaka])) as Record<GrahaKey, readonly string[]>,
);
