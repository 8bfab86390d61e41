// The fixed tables of the chart utilities and strength, checked through what reads them, and the yogas'
// and interpretations' texts, checked row by row.
import { describe, expect, it } from 'vitest';
import { EXALTATION, GRAHA_KEYS, RASHIS, type GrahaKey } from '../engine/tables';
import { cheshtaOf, digBala, pakshaBala, uchchaBala } from './bala';
import { BALA_OMITTED, BALA_PARTS } from './balaTables';
import { BHAVAS, HOUSE_CLASSES } from './bhavas';
import {
  APOKLIMA_HOUSES,
  BANDS,
  DEBILITATION_SIGN,
  DUSTHANA_HOUSES,
  EXALTATION_SIGN,
  KENDRA_HOUSES,
  NODES,
  OWN_SIGNS,
  PANAPHARA_HOUSES,
  SEVEN_GRAHAS,
  TRIKONA_HOUSES,
} from './chartTables';
import { bandOf } from './chart';
import { GRAHA_LORE } from './grahaLore';
import { LINK_KINDS } from './linkKinds';
import { PAIR_READINGS } from './pairReadings';
import { mutualRelation, naturalRelation, pairKey } from './relations';
import { YOGA_CATALOGUE } from './yogas';

const rows = (block: string) =>
  block
    .trim()
    .split('\n')
    .map((line) => line.split(' | ').map((cell) => cell.trim()));

describe('chart and strength tables', () => {
  const HOUSES = Array.from({ length: 12 }, (_, i) => i + 1);

  it('groups the houses as the bhavas are classed: the angles, every fourth from the 1st, and the houses after the angles', () => {
    for (const [group, houses] of [
      ['kendra', KENDRA_HOUSES],
      ['trikona', TRIKONA_HOUSES],
      ['dusthana', DUSTHANA_HOUSES],
    ] as const) {
      expect(
        HOUSES.filter((h) => BHAVAS[h]?.classes.includes(group)),
        group,
      ).toEqual([...houses]);
    }
    expect(KENDRA_HOUSES).toEqual(HOUSES.filter((h) => h % 3 === 1));
    expect(TRIKONA_HOUSES).toEqual(HOUSES.filter((h) => h % 4 === 1));
    expect(PANAPHARA_HOUSES).toEqual(KENDRA_HOUSES.map((h) => h + 1));
    expect(APOKLIMA_HOUSES).toEqual(KENDRA_HOUSES.map((h) => h + 2));
    expect([...SEVEN_GRAHAS, ...NODES]).toEqual(GRAHA_KEYS);
  });

  it('gives each graha the signs it rules, is exalted and falls in: the sign lords, the exaltation points, the seventh from them', () => {
    // every sign is ruled by one of the seven, the one the engine names its lord
    for (let sign = 0; sign < 12; sign++) expect(SEVEN_GRAHAS.filter((k) => OWN_SIGNS[k].includes(sign))).toEqual([RASHIS[sign].lord]);
    for (const k of SEVEN_GRAHAS) {
      expect(EXALTATION_SIGN[k], k).toBe(Math.floor(EXALTATION[k].exalt / 30));
      expect(DEBILITATION_SIGN[k], k).toBe((EXALTATION_SIGN[k] + 6) % 12);
    }
  });

  it('names the bands from the highest reading down', () => {
    const thresholds = [0.6, 0.2, -0.2, -0.6] as const;
    expect([1, 0.4, 0, -0.4, -1].map((x) => bandOf(x, thresholds))).toEqual(BANDS);
    expect(BANDS).toEqual(['best', 'good', 'mixed', 'bad', 'worst']);
  });

  it('reads each graha strongest where the strength tables place it, at the engine’s exaltation points', () => {
    for (const [k, digHouse] of [
      ['sun', 10],
      ['moon', 4],
      ['mars', 10],
      ['mercury', 1],
      ['jupiter', 1],
      ['venus', 4],
      ['saturn', 7],
    ] as const) {
      const exalt = EXALTATION[k].exalt;
      expect([uchchaBala(k, exalt).value, uchchaBala(k, exalt + 180).value], k).toEqual([60, 0]);
      // from a lagna at 0°, on the cusp of its own house and opposite it
      const cusp = (digHouse - 1) * 30;
      expect([digBala(k, cusp, 0, true).value, digBala(k, cusp + 180, 0, true).value], k).toEqual([60, 0]);
    }
    // the benefics fill with the Moon, the malefics as it empties
    expect(SEVEN_GRAHAS.filter((k) => pakshaBala(k, 180).value === 60)).toEqual(['moon', 'mercury', 'jupiter', 'venus']);
    // motion is classed against the graha's mean daily motion: stationary under a twentieth of it
    for (const [k, meanDegPerDay] of [
      ['sun', 0.9856],
      ['moon', 13.176],
      ['mars', 0.524],
      ['mercury', 1.383],
      ['jupiter', 0.083],
      ['venus', 1.602],
      ['saturn', 0.034],
    ] as const) {
      const still = (share: number) => cheshtaOf(k, meanDegPerDay * share).label === 'stationary';
      expect([still(0.05 * (1 - 1e-6)), still(0.05 * (1 + 1e-6))], k).toEqual([true, false]);
      expect(cheshtaOf(k, meanDegPerDay), k).toEqual(cheshtaOf(k));
    }
    expect(BALA_PARTS.map((p) => [p.id, p.label, p.of])).toEqual(
      rows(`
      uchcha | Uchcha | nearness to its own exaltation
      dig | Dig | the quarter of the sky it is at home in
      cheshta | Cheshta | its motion against its own average
      naisargika | Naisargika | its permanent natural rank
      paksha | Paksha | the Moon’s phase, which benefics and malefics read opposite ways
      kendradi | Kendradi | whether it stands in an angle`),
    );
    expect(BALA_OMITTED).toEqual([
      'Saptavargaja bala — dignity across the seven divisional charts',
      'Ojha-Yugma, Drekkana — the odd/even and decanate parts of Sthana bala',
      'Nathonnatha, Tribhaga, Varsha–Masa–Dina–Hora, Ayana, Yuddha — the rest of Kala bala',
      'Drik bala — the net of benefic and malefic aspects received',
    ]);
  });
});

describe('the yoga catalogue', () => {
  const expected = rows(`
    ruchaka | Ruchaka Yoga | Pancha Mahapurusha | good | Mangala in its own sign or exalted, and in a kendra (1, 4, 7, 10) from the lagna
    bhadra | Bhadra Yoga | Pancha Mahapurusha | good | Budha in its own sign or exalted, and in a kendra (1, 4, 7, 10) from the lagna
    hamsa | Hamsa Yoga | Pancha Mahapurusha | good | Guru in its own sign or exalted, and in a kendra (1, 4, 7, 10) from the lagna
    malavya | Malavya Yoga | Pancha Mahapurusha | good | Shukra in its own sign or exalted, and in a kendra (1, 4, 7, 10) from the lagna
    sasa | Sasa Yoga | Pancha Mahapurusha | good | Shani in its own sign or exalted, and in a kendra (1, 4, 7, 10) from the lagna
    gajakesari | Gajakesari Yoga | Chandra | good | Jupiter in a kendra (1, 4, 7, 10) counted from the Moon
    sunapha | Sunapha Yoga | Chandra | good | A graha other than the Sun and the nodes in the 2nd from the Moon
    anapha | Anapha Yoga | Chandra | good | A graha other than the Sun and the nodes in the 12th from the Moon
    durudhara | Durudhara Yoga | Chandra | good | Grahas other than the Sun and the nodes in both the 2nd and the 12th from the Moon
    kemadruma | Kemadruma Yoga | Chandra | bad | No graha (excluding the Sun and the nodes) in the 2nd or 12th from the Moon, none with the Moon, and none in a kendra from the lagna
    adhi | Adhi Yoga | Chandra | good | Benefics (Mercury, Jupiter, Venus) in the 6th, 7th or 8th from the Moon
    chandra-mangala | Chandra-Mangala Yoga | Chandra | mixed | Moon and Mars in the same sign
    shakata | Shakata Yoga | Chandra | bad | Moon in the 6th, 8th or 12th from Jupiter
    vesi | Vesi Yoga | Surya | good | A graha other than the Moon and the nodes in the 2nd from the Sun
    vasi | Vasi Yoga | Surya | good | A graha other than the Moon and the nodes in the 12th from the Sun
    ubhayachari | Ubhayachari Yoga | Surya | good | Grahas other than the Moon and the nodes in both the 2nd and the 12th from the Sun
    budha-aditya | Budha-Aditya Yoga | Surya | good | Sun and Mercury in the same sign
    dharma-karmadhipati | Dharma-Karmadhipati Yoga | Raja | good | The 9th lord and the 10th lord conjunct, in mutual aspect, or exchanging signs
    kendra-trikona | Kendra-Trikona Raja Yoga | Raja | good | A kendra lord (1, 4, 7, 10) conjunct, in mutual aspect with, or exchanging signs with a trikona lord (1, 5, 9)
    dhana | Dhana Yoga | Dhana | good | The 2nd lord and the 11th lord conjunct, in mutual aspect, or exchanging signs
    lakshmi | Lakshmi Yoga | Dhana | good | The 9th lord in its own sign or exalted, and placed in a kendra or trikona
    amala | Amala Yoga | Raja | good | A natural benefic in the 10th house from the lagna or from the Moon
    saraswati | Saraswati Yoga | Raja | good | Jupiter, Venus and Mercury all in a kendra, a trikona or the 2nd house
    viparita-harsha | Harsha Yoga | Viparita Raja | good | The 6th lord placed in the 6th, 8th or 12th house
    viparita-sarala | Sarala Yoga | Viparita Raja | good | The 8th lord placed in the 6th, 8th or 12th house
    viparita-vimala | Vimala Yoga | Viparita Raja | good | The 12th lord placed in the 6th, 8th or 12th house
    parivartana | Parivartana Yoga | Parivartana | mixed | Two house lords occupying each other's signs
    kaal-sarpa | Kaal Sarpa Yoga | Dosha | bad | All seven grahas contained within the arc from Rahu to Ketu, on one side of the nodal axis
    mangal-dosha | Mangal Dosha | Dosha | bad | Mars in the 1st, 2nd, 4th, 7th, 8th or 12th house from the lagna
    grahan | Grahan Dosha | Dosha | bad | The Sun or the Moon in the same sign as Rahu or Ketu
    daridra | Daridra Yoga | Dosha | bad | The 11th lord placed in the 6th, 8th or 12th house
    guru-chandala | Guru Chandala Yoga | Dosha | bad | Jupiter in the same sign as Rahu or Ketu
    kartari | Papa Kartari Yoga | Dosha | bad | Malefics in both the 12th and the 2nd from the lagna, hemming it in
    shubha-kartari | Shubha Kartari Yoga | Raja | good | Benefics in both the 12th and the 2nd from the lagna
    neecha-bhanga | Neecha Bhanga Raja Yoga | Raja | good | A debilitated graha whose debilitation is cancelled — the lord of its sign, or the graha exalted in that sign, sitting in a kendra from the lagna or from the Moon
    sankhya-gola | Gola Yoga | Nabhasa · Sankhya | mixed | The seven grahas (nodes excluded) distributed across exactly 1 rashi
    sankhya-yuga | Yuga Yoga | Nabhasa · Sankhya | mixed | The seven grahas (nodes excluded) distributed across exactly 2 rashis
    sankhya-shoola | Shoola Yoga | Nabhasa · Sankhya | mixed | The seven grahas (nodes excluded) distributed across exactly 3 rashis
    sankhya-kedara | Kedara Yoga | Nabhasa · Sankhya | mixed | The seven grahas (nodes excluded) distributed across exactly 4 rashis
    sankhya-pasha | Pasha Yoga | Nabhasa · Sankhya | mixed | The seven grahas (nodes excluded) distributed across exactly 5 rashis
    sankhya-damini | Damini Yoga | Nabhasa · Sankhya | mixed | The seven grahas (nodes excluded) distributed across exactly 6 rashis
    sankhya-veena | Veena (Vallaki) Yoga | Nabhasa · Sankhya | mixed | The seven grahas (nodes excluded) distributed across exactly 7 rashis
    kamala | Kamala Yoga | Nabhasa · Aakriti | good | All seven grahas confined to the four kendras (1, 4, 7, 10)
    vapi | Vapi Yoga | Nabhasa · Aakriti | good | All seven grahas confined to the panapharas (2, 5, 8, 11) or all to the apoklimas (3, 6, 9, 12)
    mala | Mala (Srak) Yoga | Nabhasa · Aakriti | good | Benefics occupying three kendras
    sarpa | Sarpa Yoga | Nabhasa · Aakriti | bad | Malefics occupying three kendras
    gada | Gada Yoga | Nabhasa · Aakriti | mixed | All seven grahas in two adjacent kendras
    shakata-aakriti | Shakata (Aakriti) Yoga | Nabhasa · Aakriti | bad | All seven grahas confined to the 1st and 7th houses
    vihaga | Vihaga Yoga | Nabhasa · Aakriti | mixed | All seven grahas confined to the 4th and 10th houses`);

  it('holds the 49 rules in order with their texts verbatim and a detection each', () => {
    expect(YOGA_CATALOGUE).toHaveLength(49);
    expect(YOGA_CATALOGUE.map((y) => [y.id, y.name, y.group, y.tone, y.rule])).toEqual(expected);
    for (const y of YOGA_CATALOGUE) expect(typeof y.detect).toBe('function');
  });

  it('gives every yoga its own meaning, and the groups their fixed closing sentence', () => {
    const meanings = YOGA_CATALOGUE.map((y) => y.meaning);
    expect(new Set(meanings).size).toBe(49);
    for (const y of YOGA_CATALOGUE) {
      const own = y.meaning.split(/(?<=\.) (?=These|A “reversed”)/)[0];
      expect(own.length).toBeGreaterThan(30);
    }
    const closing = (group: string) =>
      new Set(YOGA_CATALOGUE.filter((y) => y.group === group).map((y) => y.meaning.slice(y.meaning.lastIndexOf('. ') + 2)));
    expect(closing('Pancha Mahapurusha').size).toBe(1);
    expect(closing('Viparita Raja').size).toBe(1);
    expect(closing('Nabhasa · Sankhya').size).toBe(1);
  });
});

describe('interpretation texts', () => {
  it('holds the short fields, karakas and strong and afflicted lines of every graha', () => {
    expect(Object.keys(GRAHA_LORE)).toEqual(GRAHA_KEYS);
    expect(GRAHA_KEYS.map((k) => [GRAHA_LORE[k].role, GRAHA_LORE[k].nature, GRAHA_LORE[k].element])).toEqual([
      ['the soul, the king, the father', 'malefic', 'fire'],
      ['the mind, the mother, the vessel', 'benefic when waxing, weak when dark', 'water'],
      ['the commander, the brother, the edge', 'malefic', 'fire'],
      [
        'the messenger, the merchant, the student',
        'benefic in good company, malefic in bad — he takes the colour of what he sits with',
        'earth',
      ],
      ['the teacher, the priest, the expander', 'benefic', 'ether'],
      ['the companion, the artist, the diplomat', 'benefic', 'water'],
      ['the servant, the elder, time itself', 'malefic', 'air'],
      ['the head without a body — appetite', 'malefic, and a shadow rather than a body', 'air'],
      ['the body without a head — release', 'malefic, and a shadow rather than a body', 'fire'],
    ]);
    expect(GRAHA_LORE.mercury.karaka).toEqual([
      'speech and writing',
      'intellect and analysis',
      'commerce and accounts',
      'skin and nerves',
      'maternal uncles',
      'short journeys',
      'humour',
    ]);
    expect(GRAHA_LORE.venus.karaka).toEqual([
      'spouse and partnership',
      'pleasure and comfort',
      'art, music and beauty',
      'vehicles',
      'reproductive fluids',
      'luxury',
      'diplomacy',
    ]);
    expect(GRAHA_LORE.ketu.karaka).toEqual([
      'detachment and moksha',
      'past mastery',
      'insight without words',
      'loss',
      'medicine and healing',
      'hermits',
      'sudden endings',
    ]);
    for (const k of GRAHA_KEYS) expect(GRAHA_LORE[k].karaka).toHaveLength(7);
    expect(GRAHA_LORE.sun.strong).toBe('confidence that does not need an audience, standing that is earned rather than claimed');
    expect(GRAHA_LORE.venus.afflicted).toBe('indulgence, relationships used as anaesthetic, spending that outruns meaning');
    expect(GRAHA_LORE.ketu.afflicted).toBe(
      'withdrawal from what still needed doing, loss felt as unfairness, direction that will not settle',
    );
  });

  it('tells a story of two or three sentences for each graha, naming it', () => {
    const stories = GRAHA_KEYS.map((k) => GRAHA_LORE[k].story);
    expect(new Set(stories).size).toBe(9);
    ['Surya', 'Chandra', 'Mangala', 'Budha', 'Guru', 'Shukra', 'Shani', 'Rahu', 'Ketu'].forEach((sa, i) => {
      expect(stories[i]).toContain(sa);
      expect(stories[i].split(/[.!?](?= |$)/).filter((s) => s.trim()).length).toBeGreaterThanOrEqual(2);
    });
  });

  it('holds the natural relations exactly, no graha listing itself or a node', () => {
    const lists = (k: GrahaKey) => [GRAHA_LORE[k].friends, GRAHA_LORE[k].neutral, GRAHA_LORE[k].enemies];
    expect(GRAHA_KEYS.map(lists)).toEqual([
      [['moon', 'mars', 'jupiter'], ['mercury'], ['venus', 'saturn']],
      [['sun', 'mercury'], ['mars', 'jupiter', 'venus', 'saturn'], []],
      [['sun', 'moon', 'jupiter'], ['venus', 'saturn'], ['mercury']],
      [['sun', 'venus'], ['mars', 'jupiter', 'saturn'], ['moon']],
      [['sun', 'moon', 'mars'], ['saturn'], ['mercury', 'venus']],
      [
        ['mercury', 'saturn'],
        ['mars', 'jupiter'],
        ['sun', 'moon'],
      ],
      [['mercury', 'venus'], ['jupiter'], ['sun', 'moon', 'mars']],
      [['venus', 'saturn', 'mercury'], ['jupiter'], ['sun', 'moon', 'mars']],
      [['venus', 'saturn', 'mercury'], ['jupiter'], ['sun', 'moon', 'mars']],
    ]);
  });

  it('derives the natural and mutual relations', () => {
    expect(mutualRelation('sun', 'moon')).toEqual({ kind: 'friend', mutual: true, ab: 'friend', ba: 'friend' });
    expect(mutualRelation('sun', 'venus')).toMatchObject({ kind: 'enemy', mutual: true });
    expect(mutualRelation('moon', 'mars')).toEqual({ kind: 'mixed', mutual: false, ab: 'neutral', ba: 'friend' });
    expect(naturalRelation('jupiter', 'rahu')).toBe('neutral');
    expect(naturalRelation('rahu', 'venus')).toBe('friend');
    expect(mutualRelation('rahu', 'venus')?.kind).toBe('mixed');
    expect(naturalRelation('sun', 'sun')).toBeNull();
    expect(naturalRelation('lagna', 'sun')).toBeNull();
    expect(mutualRelation('mars', 'mars')).toBeNull();
    expect(pairKey('ketu', 'sun')).toBe('sun+ketu');
    expect(pairKey('sun', 'ketu')).toBe('sun+ketu');
    expect(pairKey('moon', 'sun')).toBe('sun+moon');
  });

  it('reads every pair of different grahas, each in its own words', () => {
    const keys = GRAHA_KEYS.flatMap((a, i) => GRAHA_KEYS.slice(i + 1).map((b) => pairKey(a, b)));
    expect(Object.keys(PAIR_READINGS)).toEqual(keys);
    expect(new Set(Object.values(PAIR_READINGS)).size).toBe(36);
    for (const text of Object.values(PAIR_READINGS)) expect(text.length).toBeGreaterThan(40);
  });

  it('holds the twelve bhavas and the house classes', () => {
    expect(BHAVAS[0]).toBeNull();
    expect(BHAVAS.slice(1).map((b) => [b?.name, b?.of, b?.classes.join(', '), b?.karaka, b?.signifies.join(', ')])).toEqual(
      rows(`
      Tanu | the body and the self | kendra, trikona | sun | the body, appearance, temperament, vitality, how one begins things
      Dhana | what is held | panaphara, maraka | jupiter | wealth held, family of origin, speech, food, the face
      Sahaja | effort and siblings | apoklima, upachaya | mars | courage, younger siblings, short journeys, hands and arms, skill learned by doing
      Sukha | home and the heart | kendra | moon | home and land, the mother, comfort, vehicles, schooling, the chest
      Putra | what is created | trikona | jupiter | children, intelligence, creativity, romance, merit carried in, speculation
      Ripu | what is worked against | dusthana, upachaya | mars | illness, debt, enemies, daily service, competition, the digestive tract
      Yuvati | the other person | kendra, maraka | venus | spouse and partnership, business partners, open opposition, trade, the public
      Randhra | what is hidden and what ends | dusthana | saturn | longevity, upheaval and transformation, inheritance, the occult, chronic matters
      Dharma | fortune and belief | trikona | jupiter | fortune, the father, teachers and law, long journeys, higher study, faith
      Karma | action in the world | kendra, upachaya | sun | career, public standing, authority, what one is known for doing
      Labha | what comes in | panaphara, upachaya | jupiter | gains, elder siblings, friends and networks, hopes, income from work
      Vyaya | what is let go | dusthana | saturn | loss and expenditure, seclusion, foreign lands, sleep and dreams, liberation, the feet`),
    );
    expect(Object.keys(HOUSE_CLASSES)).toEqual(['kendra', 'trikona', 'dusthana', 'upachaya', 'panaphara', 'apoklima', 'maraka']);
    for (const [key, text] of Object.entries(HOUSE_CLASSES)) expect(text).toMatch(new RegExp(`^An? ${key} — `));
  });

  it('holds the link kinds in order with their names, and a how and caveat for each', () => {
    expect(Object.entries(LINK_KINDS).map(([k, v]) => [k, v.name, v.short])).toEqual(
      rows(`
      conjunct | Conjunct | in the same rashi
      aspect | Mutual aspect | each casting drishti on the other
      aspects | One-way aspect | the first casting drishti on the second
      exchange | Exchange (parivartana) | each in the sign the other rules
      samenak | Same nakshatra | sharing one lunar mansion
      dispositor | Nakshatra lord link | one ruling the nakshatra the other occupies`),
    );
    const texts = Object.values(LINK_KINDS).flatMap((v) => [v.how, v.caveat]);
    expect(new Set(texts).size).toBe(12);
    expect(LINK_KINDS.aspects.caveat).toContain(
      'Mars casts the 4th, 7th and 8th; Jupiter the 5th, 7th and 9th; Saturn the 3rd, 7th and 10th; all others the 7th only',
    );
  });
});
