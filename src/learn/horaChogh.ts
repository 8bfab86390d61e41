/** The hora and choghadiya topics, generated from the engine's tables and the texts below. */
import { CHOGHADIYA, GRAHA_BY_KEY, type ChoghadiyaKind, type GrahaKey } from '../engine';
import { GRAHA_TOPICS } from './grahaTopics';
import type { Topic } from './topic';

/** What each hora lord's hora is traditionally taken for. */
export const HORA_SUITS: Readonly<Partial<Record<GrahaKey, string>>> = Object.freeze({
  sun: 'authority, official dealings, and anything needing to be seen',
  moon: 'travel, water, the public, and anything to do with the mother',
  mars: 'contest, surgery, property, and work that needs force',
  mercury: 'talk, trade, writing, study and negotiation',
  jupiter: 'learning, counsel, money, ceremony and beginnings in general',
  venus: 'art, relationships, ornament, and anything meant to be enjoyed',
  saturn: 'hard grinding labour, repair, iron, and dealings with the old',
});

/** What each choghadiya name means. */
export const CHOGH_MEANINGS: Readonly<Record<string, string>> = Object.freeze({
  Udveg: 'Anxiety',
  Chal: 'Movement',
  Labh: 'Gain',
  Amrit: 'Nectar',
  Kaal: 'Time, in its devouring sense',
  Shubh: 'Auspicious',
  Rog: 'Illness',
});

/** One paragraph per choghadiya kind: its lord and its use. */
export const CHOGH_TEXTS: Readonly<Record<string, string>> = Object.freeze({
  Udveg:
    'Udveg belongs to the Sun. It is restless rather than harmful, and is avoided for beginnings — except for government and official work, where the Sun’s authority helps.',
  Chal: 'Chal belongs to Venus. It suits anything that moves: travel above all, and errands that should go smoothly.',
  Labh: 'Labh belongs to Mercury. It is the slot for profit: trade, negotiation, and starting a course of study.',
  Amrit: 'Amrit belongs to the Moon. It is the best window of the day, to be used for anything that matters.',
  Kaal: 'Kaal belongs to Saturn. It is avoided for beginnings, except for accumulation: what is put away in Kaal is said to stay put away.',
  Shubh:
    'Shubh belongs to Jupiter. It is chosen for ceremony, marriage and formal beginnings, and is held strong enough to override a poor day.',
  Rog: 'Rog belongs to Mars. It is avoided, above all for matters of health and of conflict — unless the confrontation cannot be avoided anyway.',
});

const CHOGH_PHRASE: Readonly<Record<ChoghadiyaKind['quality'], string>> = Object.freeze({
  best: 'the best of the eight',
  good: 'a good slot',
  bad: 'one to avoid',
});

/**
 * The topic of the hora of one of the seven hora lords.
 * @param id a graha key; rahu, ketu and anything else give null
 */
export function horaTopic(id: string): Topic | null {
  const suits = Object.hasOwn(HORA_SUITS, id) ? HORA_SUITS[id as GrahaKey] : undefined;
  if (!suits) return null;
  const key = id as GrahaKey;
  const name = GRAHA_BY_KEY[key].sa;
  const graha = GRAHA_TOPICS[key];
  return {
    title: `${name} hora`,
    sub: `the planetary hour of ${name}`,
    facts: [
      ['Suits', suits],
      ['Length', 'one twenty-fourth of the Vedic day'],
      ['Recurs', 'about every 7 hours, three times a day'],
      ...(graha.facts ?? []).slice(0, 2),
    ],
    body: [
      `This is an hour of the Vedic day that belongs to ${name}. The day runs from sunrise to sunrise in twenty-four horas: the first belongs to the lord of the weekday, and each next one passes to the next graha in the Chaldean order, so ${name} comes round roughly every seven hours.`,
      `The use of it is timing: begin something during the hora of the graha whose nature suits it. ${name}'s hora is traditionally taken for ${suits}.`,
      graha.body[0],
      'A hora is a slot for starting things, not a forecast for the hour. Nothing here says what will happen in it.',
    ],
  };
}

/**
 * The topic of a choghadiya kind.
 * @param id the kind's name in any letter case ("amrit", "AMRIT"); anything else gives null
 */
export function choghTopic(id: string): Topic | null {
  const wanted = id.toLowerCase();
  const kind = CHOGHADIYA.find((c) => c.name.toLowerCase() === wanted);
  if (!kind) return null;
  const phrase = CHOGH_PHRASE[kind.quality];
  const lord = GRAHA_BY_KEY[kind.lord];
  const means = CHOGH_MEANINGS[kind.name];
  return {
    title: kind.name,
    sub: `${phrase} · ruled by ${lord.sa}`,
    facts: [
      ['Quality', kind.quality],
      ['Lord', lord.en],
      ['Means', means],
      ['Length', 'one eighth of the daylight, or of the night'],
    ],
    body: [
      `${kind.name} is ${phrase}, and it carries the temperament of ${lord.en}, its lord. The name means ${means.toLowerCase()}.`,
      CHOGH_TEXTS[kind.name],
      'Choghadiya divides the daylight into eight parts and the night into eight more, so a slot is longer in summer than in winter. It is the quickest of the muhurta systems: a rough answer to whether now is a good time to start something, and nothing more.',
    ],
  };
}
