/**
 * The twelve houses (bhavas) and the house classes that the texts name.
 */
import type { GrahaKey } from '../engine/tables';

export type HouseClass = 'kendra' | 'trikona' | 'dusthana' | 'upachaya' | 'panaphara' | 'apoklima' | 'maraka';

export interface Bhava {
  readonly name: string;
  readonly of: string;
  readonly classes: readonly HouseClass[];
  readonly karaka: GrahaKey;
  readonly signifies: readonly string[];
}

const bhava = (name: string, of: string, classes: HouseClass[], karaka: GrahaKey, signifies: string[]): Bhava =>
  Object.freeze({ name, of, classes: Object.freeze(classes), karaka, signifies: Object.freeze(signifies) });

/** Indexed by house number 1–12; index 0 holds nothing. */
export const BHAVAS: readonly (Bhava | null)[] = Object.freeze([
  null,
  bhava('Tanu', 'the body and the self', ['kendra', 'trikona'], 'sun', [
    'the body',
    'appearance',
    'temperament',
    'vitality',
    'how one begins things',
  ]),
  bhava('Dhana', 'what is held', ['panaphara', 'maraka'], 'jupiter', ['wealth held', 'family of origin', 'speech', 'food', 'the face']),
  bhava('Sahaja', 'effort and siblings', ['apoklima', 'upachaya'], 'mars', [
    'courage',
    'younger siblings',
    'short journeys',
    'hands and arms',
    'skill learned by doing',
  ]),
  bhava('Sukha', 'home and the heart', ['kendra'], 'moon', [
    'home and land',
    'the mother',
    'comfort',
    'vehicles',
    'schooling',
    'the chest',
  ]),
  bhava('Putra', 'what is created', ['trikona'], 'jupiter', [
    'children',
    'intelligence',
    'creativity',
    'romance',
    'merit carried in',
    'speculation',
  ]),
  bhava('Ripu', 'what is worked against', ['dusthana', 'upachaya'], 'mars', [
    'illness',
    'debt',
    'enemies',
    'daily service',
    'competition',
    'the digestive tract',
  ]),
  bhava('Yuvati', 'the other person', ['kendra', 'maraka'], 'venus', [
    'spouse and partnership',
    'business partners',
    'open opposition',
    'trade',
    'the public',
  ]),
  bhava('Randhra', 'what is hidden and what ends', ['dusthana'], 'saturn', [
    'longevity',
    'upheaval and transformation',
    'inheritance',
    'the occult',
    'chronic matters',
  ]),
  bhava('Dharma', 'fortune and belief', ['trikona'], 'jupiter', [
    'fortune',
    'the father',
    'teachers and law',
    'long journeys',
    'higher study',
    'faith',
  ]),
  bhava('Karma', 'action in the world', ['kendra', 'upachaya'], 'sun', [
    'career',
    'public standing',
    'authority',
    'what one is known for doing',
  ]),
  bhava('Labha', 'what comes in', ['panaphara', 'upachaya'], 'jupiter', [
    'gains',
    'elder siblings',
    'friends and networks',
    'hopes',
    'income from work',
  ]),
  bhava('Vyaya', 'what is let go', ['dusthana'], 'saturn', [
    'loss and expenditure',
    'seclusion',
    'foreign lands',
    'sleep and dreams',
    'liberation',
    'the feet',
  ]),
]);

/** One paragraph per house class, in this order. */
export const HOUSE_CLASSES: Readonly<Record<HouseClass, string>> = Object.freeze({
  kendra: 'A kendra — an angle: one of the four pillars of the chart. Grahas here act, and what they do is felt by others.',
  trikona: 'A trikona — a trine: a house of merit and fortune, and the most plainly fortunate placement a graha can have.',
  dusthana:
    'A dusthana — a difficult house: what is worked against rather than enjoyed. Malefics often do better here than benefics, their harshness spent on the house’s troubles.',
  upachaya: 'An upachaya — a growing house: it starts poorly and improves with time and effort, which is why malefics are welcome in it.',
  panaphara: 'A panaphara — a succedent house: it follows an angle and is concerned with holding on to what the angle brings.',
  apoklima: 'An apoklima — a cadent house: it falls away from an angle and is concerned with letting go.',
  maraka:
    'A maraka — a killing house: classically tied to the end of life. In practice it shows what has power over the native’s circumstances.',
});
