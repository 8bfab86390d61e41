import { describe, expect, it } from 'vitest';
import { GRAHA_KEYS, type GrahaKey } from '../engine/tables';
import { at, chartOf, grahasAt, randomCharts } from './testing/charts';
import { beneficsOf, maleficsOf, moonWaxing, pairRelation, yogaChart } from './yogaChart';
import { detectYogas, yogaById, type DetectedYoga } from './yogas';

const details = (found: DetectedYoga[]) => Object.fromEntries(found.map((y) => [y.id, y.detail]));
const detect = (lagna: number, lons: Parameters<typeof chartOf>[1]) => details(detectYogas(chartOf(lagna, lons)));

describe('yogaChart', () => {
  it('takes the rashi from the longitude when a record has none, and counts houses from the lagna', () => {
    const c = yogaChart({ sun: { key: 'sun', lon: 365 }, moon: { key: 'moon', lon: 100, rashi: { index: 3 } } }, 10);
    expect(c.grahas.sun).toMatchObject({ rashi: { index: 0 }, house: 3 });
    expect(c.grahas.moon?.house).toBe(6);
    expect(c.kind).toBe('transit');
  });
});

describe('chart predicates', () => {
  it('reads conjunction, exchange and mutual aspect in that order', () => {
    expect(pairRelation(chartOf(0, { mars: at(1), venus: at(1, 2) }), 'mars', 'venus')).toBe('conjunct');
    expect(pairRelation(chartOf(0, { mars: at(1), venus: at(0) }), 'mars', 'venus')).toBe('exchange');
    expect(pairRelation(chartOf(0, { mars: at(0), saturn: at(3) }), 'mars', 'saturn')).toBe('mutual aspect');
    expect(pairRelation(chartOf(0, { mars: at(0), saturn: at(1) }), 'mars', 'saturn')).toBeNull();
    expect(pairRelation(chartOf(0, { mars: at(0) }), 'mars', 'mars')).toBeNull();
  });

  it('counts a waning Moon and a Mercury beside the Sun among the malefics', () => {
    const waning = chartOf(0, { sun: at(1), moon: at(11), mercury: at(10), saturn: at(1, 20) });
    expect(moonWaxing(waning)).toBe(false);
    expect(beneficsOf(waning)).toEqual(['jupiter', 'venus', 'mercury']);
    const spoiled = chartOf(0, { sun: at(1), moon: at(4), mercury: at(1, 3) });
    expect(beneficsOf(spoiled)).toEqual(['jupiter', 'venus', 'moon']);
    expect(maleficsOf(spoiled)).toEqual(['sun', 'mars', 'mercury', 'saturn', 'rahu', 'ketu']);
  });
});

describe('detectYogas, the catalogue examples', () => {
  it('names the occupied signs of the Sankhya yoga', () => {
    const three = detect(0, {
      sun: at(0, 10),
      moon: at(3),
      mars: at(6),
      mercury: at(0, 20),
      jupiter: at(3, 5),
      venus: at(6, 20),
      saturn: at(0, 25),
    });
    expect(three['sankhya-shoola']).toBe('3 rashis occupied — Mesha, Karka, Tula');
    const two = detect(0, {
      sun: at(0, 10),
      moon: at(6),
      mars: at(6),
      mercury: at(0, 20),
      jupiter: at(6, 5),
      venus: at(6, 20),
      saturn: at(0, 25),
    });
    expect(two['sankhya-yuga']).toBe('2 rashis occupied — Mesha, Tula');
  });

  it('reads all seven in house 1 as Kamala, Gada, Shakata (Aakriti) and Gola together', () => {
    const lons = Object.fromEntries(['sun', 'moon', 'mars', 'mercury', 'jupiter', 'venus', 'saturn'].map((k, i) => [k, at(0, 2 + i * 3)]));
    const found = detect(0, lons);
    expect(found).toMatchObject({
      kamala: 'all seven grahas in kendras',
      gada: 'all seven grahas in the 1st and 4th',
      'shakata-aakriti': 'all seven grahas in the 1st and 7th',
      'sankhya-gola': '1 rashi occupied — Mesha',
    });
  });

  it('counts a graha on Rahu inside the Kaal Sarpa arc and one on Ketu outside it', () => {
    const seven = (first: number) => ({ sun: first, moon: 20, mars: 40, mercury: 60, jupiter: 90, venus: 120, saturn: 150, rahu: 0 });
    expect(detect(0, seven(0))['kaal-sarpa']).toBe('all seven grahas between Rahu and Ketu');
    expect(detect(0, seven(180))['kaal-sarpa']).toBeUndefined();
    const other = { sun: 190, moon: 200, mars: 240, mercury: 260, jupiter: 290, venus: 320, saturn: 350, rahu: 0 };
    expect(detect(0, other)['kaal-sarpa']).toBe('all seven grahas between Ketu and Rahu');
  });

  it('adds the combust remark to Budha-Aditya below 14°', () => {
    expect(detect(0, { sun: at(0, 5), mercury: at(0, 19) })['budha-aditya']).toBe('Surya with Budha in Mesha');
    expect(detect(0, { sun: at(0, 5), mercury: at(0, 18.9) })['budha-aditya']).toBe(
      'Surya with Budha in Mesha (Budha combust, 13.9° — weakened)',
    );
  });

  it.each([
    ['viparita-harsha', 0, { mercury: at(5) }, '6th lord Budha in the 6th'],
    ['bhadra', 5, { mercury: at(5) }, 'Budha exalted in Kanya, 1st house'],
    ['bhadra', 11, { mercury: at(2) }, 'Budha in own sign Mithuna, 4th house'],
    ['saraswati', 0, { jupiter: at(0), venus: at(3), mercury: at(1) }, 'Guru 1st, Shukra 4th, Budha 2nd'],
    ['dharma-karmadhipati', 0, { jupiter: at(9, 3), saturn: at(9, 20) }, '9th lord Guru and 10th lord Shani — conjunct'],
    ['parivartana', 0, { mars: at(1), venus: at(0) }, 'Maha: 1st lord Mangala ⇄ 2nd lord Shukra'],
    ['neecha-bhanga', 0, { saturn: at(0), mars: at(9), moon: at(2) }, 'Shani debilitated in Mesha, cancelled by Mangala in a kendra'],
    [
      'neecha-bhanga',
      0,
      { saturn: at(0), mars: at(1), sun: at(3), moon: at(2) },
      'Shani debilitated in Mesha, cancelled by Surya in a kendra',
    ],
    ['gajakesari', 0, { moon: at(2), jupiter: at(5) }, 'Guru in the 4th from Chandra'],
    ['grahan', 0, { sun: at(3, 1), moon: at(9, 20), rahu: at(3, 9) }, 'Surya with Rahu in Karka; Chandra with Ketu in Makara'],
    ['mangal-dosha', 0, { mars: at(7) }, 'Mangala in the 8th from the lagna'],
  ] as const)('%s: %s', (id, lagna, lons, detail) => {
    expect(detect(lagna, lons)[id]).toBe(detail);
  });

  it('hems the lagna with a waning Moon as a malefic (Papa Kartari)', () => {
    const found = detect(0, { sun: at(1), moon: at(11), mercury: at(10), saturn: at(1, 20), mars: at(4), jupiter: at(8), venus: at(9) });
    expect(found.kartari).toBe('Chandra in the 12th and Surya, Shani in the 2nd');
    expect(found['shubha-kartari']).toBeUndefined();
  });

  it('sorts good before mixed before bad, then by name', () => {
    const found = detectYogas(
      chartOf(0, { sun: at(0, 5), moon: at(0, 20), mars: at(0, 25), mercury: at(2), jupiter: at(3), venus: at(1), saturn: at(7) }),
    );
    const rank = { good: 0, mixed: 1, bad: 2 };
    for (let i = 1; i < found.length; i++) {
      const [a, b] = [found[i - 1], found[i]];
      expect(rank[a.tone] < rank[b.tone] || (a.tone === b.tone && a.name <= b.name)).toBe(true);
    }
    const names = found.map((y) => y.name);
    expect(names.indexOf('Gajakesari Yoga')).toBeLessThan(names.indexOf('Sunapha Yoga'));
    expect(names.indexOf('Sunapha Yoga')).toBeGreaterThanOrEqual(0);
  });

  it('finds a catalogue entry by id, or nothing', () => {
    expect(yogaById('hamsa')?.name).toBe('Hamsa Yoga');
    expect(yogaById('nope')).toBeNull();
  });
});

const RANDOM_SEED = 14;

describe(`detectYogas over random charts of seed ${RANDOM_SEED}`, () => {
  const charts = randomCharts(3000, RANDOM_SEED);
  const ids = (lagnaSign: number, lons: Partial<Record<GrahaKey, number>>) =>
    new Set(detectYogas(yogaChart(grahasAt(lons), lagnaSign, 'natal')).map((y) => y.id));

  it('holds the catalogue invariants', () => {
    for (const { lagnaSign, lons } of charts) {
      const found = ids(lagnaSign, lons);
      expect([...found].filter((id) => id.startsWith('sankhya-'))).toHaveLength(1);
      if (found.has('durudhara')) expect(found.has('sunapha') && found.has('anapha')).toBe(true);
      if (found.has('kemadruma')) expect(['sunapha', 'anapha', 'durudhara'].some((id) => found.has(id))).toBe(false);
      if (lagnaSign === 1) expect(found.has('dharma-karmadhipati')).toBe(false);
    }
  });

  it('never pairs a graha with itself in Kendra-Trikona', () => {
    for (const { lagnaSign, lons } of charts.slice(0, 500)) {
      const y = detectYogas(yogaChart(grahasAt(lons), lagnaSign)).find((d) => d.id === 'kendra-trikona');
      for (const finding of y?.detail.split('; ') ?? []) {
        const [, a, b] = /lord (\S+) .* lord (\S+)$/.exec(finding) ?? [];
        expect(a).not.toBe(b);
      }
    }
  });

  it('keeps detecting when a graha is missing, without the rules that read it', () => {
    charts.slice(0, 900).forEach(({ lagnaSign, lons }, i) => {
      const missing = GRAHA_KEYS[i % 9];
      const partial = { ...lons };
      delete partial[missing];
      const found = ids(lagnaSign, partial);
      if (missing !== 'mars') expect(found.has('mangal-dosha')).toBe(ids(lagnaSign, lons).has('mangal-dosha'));
      if (missing === 'jupiter') expect(found.has('hamsa') || found.has('gajakesari')).toBe(false);
      if (missing === 'moon') expect([...found].some((id) => id.startsWith('sankhya-'))).toBe(false);
    });
  });
});
