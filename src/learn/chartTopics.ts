/** The yoga and life-area topics, generated from the yoga catalogue and the life areas. */
import { LIFE_AREAS, yogaById, type YogaTone } from '../analysis';
import { GRAHAS, GRAHA_BY_KEY } from '../engine';
import { ordinal } from '../format/format';
import type { Topic } from './topic';

const READING_WORD: Readonly<Record<YogaTone, string>> = Object.freeze({
  good: 'favourable',
  bad: 'difficult',
  mixed: 'mixed',
});

/** Words a sentence may start with that keep their capital mid-sentence: the grahas' names. */
const PROPER_NAMES: ReadonlySet<string> = new Set(GRAHAS.flatMap((g) => [g.sa, g.en]));

/** A sentence's opening made fit to follow a colon: the first letter in lower case, unless it starts a graha's name. */
function midSentence(text: string): string {
  const first = /^[^\s,]+/.exec(text)?.[0] ?? '';
  return PROPER_NAMES.has(first) ? text : text.charAt(0).toLowerCase() + text.slice(1);
}

/**
 * The topic of a yoga of the catalogue.
 * @param id a catalogue id ("gajakesari"); anything else gives null
 */
export function yogaTopic(id: string): Topic | null {
  const yoga = yogaById(id);
  if (!yoga) return null;
  const word = READING_WORD[yoga.tone];
  return {
    title: yoga.name,
    sub: `${yoga.group} · ${word}`,
    facts: [
      ['Group', yoga.group],
      ['Reading', word],
      ['Condition', yoga.rule],
    ],
    body: [
      yoga.meaning,
      `This app tests exactly one condition for it: ${midSentence(yoga.rule)}. Where classical sources disagree, that is the reading used — and it is the whole of what a detection here claims.`,
      'A yoga is a named pattern, not a verdict. Several usually apply at once, they modify each other, and the ones that fire in a transit chart are temporary by nature.',
    ],
  };
}

/** How the area score works, after the paragraph that names the area's houses. */
const AREA_SCORE_TEXTS: readonly string[] = Object.freeze([
  'The score reads how welcome each graha is that touches these houses, by its favour in the chart being read: a graha standing in a house weighs the most, the lord of a house less, a graha merely aspecting it the least, and the karaka is counted throughout wherever it sits. 50 is neutral — the score of an area that nothing touches.',
  'It is not an average. An average of about seven influences that each vary by some nineteen points varies by only about nine — the central limit theorem at work — so every area sat close to the middle and the radar said almost nothing.',
  'So each influence counts by its distance from neutral as well as by its role. A graha far from 50 pulls hard, one near it barely at all, and one that is indifferent to the chart drops out instead of dragging a clear reading back to the middle.',
  'Each area is then measured against its own long-run norm. Left raw, Health sat about eight points below Home for every chart, only because of the houses and karaka it reads. The birth chart, whose scores spread less widely than a transit chart’s, is also corrected for that width, so the five words keep one meaning in every area and in both charts.',
  'The five words — best, good, mixed, bad and worst — cut the distribution of the score over a year of transits, taken against every lagna, into fifths: on an ordinary day each is about as likely as any other.',
  'The number restates where the pressure sits today; it does not predict. A low score says that the grahas touching this area are unwelcome for this chart now, not that anything in particular will go wrong there.',
]);

/**
 * The topic of a life area.
 * @param id a life-area id: work, wealth, home, health, bonds or learning; anything else gives null
 */
export function areaTopic(id: string): Topic | null {
  const area = LIFE_AREAS.find((a) => a.id === id);
  if (!area) return null;
  const karaka = GRAHA_BY_KEY[area.karaka].sa;
  const houses = area.houses.map((h) => `the ${ordinal(h)}`).join(' and ');
  return {
    title: area.label,
    sub: `Houses ${area.houses.join(' and ')} · karaka ${karaka}`,
    facts: [
      ['Houses', area.houses.join(', ')],
      ['Karaka', karaka],
      ['Covers', area.of],
    ],
    body: [
      `${area.label} is read from ${houses}, the houses that classically signify ${area.of}, with ${karaka} as its natural karaka.`,
      ...AREA_SCORE_TEXTS,
    ],
  };
}
