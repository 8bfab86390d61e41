/**
 * What every view of the day's divisions shows alike: the stylesheet colour
 * of a choghadiya quality and of a kaal tone, and the learning topic each
 * kaal window opens — on the dial, in the header and in the journal.
 */
import type { ChoghadiyaQuality, KaalKey, KaalTone } from './inputs';

/** Stylesheet colour of each choghadiya quality. */
export const QUALITY_COLOURS: Readonly<Record<ChoghadiyaQuality, string>> = Object.freeze({
  best: 'var(--q-best)',
  good: 'var(--q-good)',
  bad: 'var(--q-bad)',
});

/** Stylesheet colour of a kaal window's tone: a good window as the best quality, a bad one as bad. */
export function toneColour(tone: KaalTone): string {
  return tone === 'good' ? QUALITY_COLOURS.best : QUALITY_COLOURS.bad;
}

/** The learning topic of each kaal window. */
export const KAAL_TOPICS: Readonly<Record<KaalKey, string>> = Object.freeze({
  rahu: 'time:rahukaal',
  yamaganda: 'time:yamaganda',
  gulika: 'time:gulika',
  abhijit: 'time:abhijit',
});
