import { describe, expect, it } from 'vitest';
import type { RunningDasha } from '../engine/dasha';
import { natalChart } from '../engine/natal';
import { skySnapshot } from '../engine/sky';
import type { GrahaKey } from '../engine/tables';
import { CHART_KINDS, DASHA_LEVELS, DASHA_LEVELS_NOTE, DASHA_NOTE } from './chartKinds';
import { ASPECT_IDS, ASPECTS, isBenefic, isMalefic } from './contactTables';
import { contactSummary, filterContacts } from './contactSummary';
import { impactOf, natalPointWeight, transitContacts, type Contact, type SkyGraha } from './contacts';

const sky = (grahas: Partial<Record<GrahaKey, SkyGraha>>) => ({ grahas });
const natal = (lons: Partial<Record<GrahaKey, number>>, ascendant: number) => ({
  grahas: Object.fromEntries(Object.entries(lons).map(([k, lon]) => [k, { lon }])),
  ascendant,
  lagnaSign: Math.floor(ascendant / 30),
});
const dasha = (maha: GrahaKey, antar: GrahaKey) => ({ maha: { lord: maha }, antar: { lord: antar } }) as unknown as RunningDasha;

describe('transitContacts', () => {
  it('weighs an exact applying Saturn conjunction on the natal Moon at 88', () => {
    const [c, ...rest] = transitContacts(sky({ saturn: { lon: 100, speed: -0.05, retrograde: true } }), natal({ moon: 100 }, 5));
    expect(rest).toEqual([]);
    expect(c).toMatchObject({
      id: 'saturn-conjunction-moon',
      orb: 0,
      allowed: 10.5,
      applying: true,
      retrograde: true,
      tHouse: 4,
      nHouse: 4,
      impact: 88,
      band: 'strong',
      text: 'Shani in the 4th sits on natal Chandra in the 4th',
      nature: 'conjunction — the same point',
      why: ['the natal Moon, which gochara is counted from', 'Chandra rules the 4th'],
      factors: { closeness: 1, kind: 1, transit: 1, natal: 1, dasha: 1, phase: 1 },
    });
    // Closing in from behind while moving forward applies too; standing still separates.
    expect(transitContacts(sky({ saturn: { lon: 99.9999, speed: 0.03 } }), natal({ moon: 100 }, 5))[0]).toMatchObject({
      applying: true,
      impact: 88,
    });
    expect(transitContacts(sky({ saturn: { lon: 100.5, speed: 0 } }), natal({ moon: 100 }, 5))[0].applying).toBe(false);
  });

  it('finds two contacts of impact 1 for the Sun 75° from the natal Sun', () => {
    const list = transitContacts(sky({ sun: { lon: 75, speed: 1 } }), natal({ sun: 0 }, 210));
    expect(list.map((c) => [c.id, c.orb, c.factors.closeness, c.impact])).toEqual([
      ['sun-sextile-sun', 15, 0, 1],
      ['sun-square-sun', 15, 0, 1],
    ]);
  });

  it('holds the impact to 1–100', () => {
    expect(impactOf(1)).toBe(88);
    expect(impactOf(1.84)).toBe(100);
    expect(impactOf(1.3 * 0.004 ** 2)).toBe(1);
    expect(impactOf(0)).toBe(1);
  });

  it('tries only the conjunction for a node, with the node orbs', () => {
    const list = transitContacts(
      sky({ rahu: { lon: 40, speed: -0.05, retrograde: true } }),
      natal({ venus: 40, jupiter: 160, mars: 130 }, 41),
    );
    expect(list.map((c) => [c.id, c.allowed, c.retrograde])).toEqual([
      ['rahu-conjunction-venus', 3.5, false],
      ['rahu-conjunction-lagna', 3, false],
    ]);
  });

  it('writes the contact sentences', () => {
    const list = transitContacts(sky({ saturn: { lon: 280, speed: 0.1 }, jupiter: { lon: 135, speed: 0.1 } }), natal({ moon: 190 }, 15));
    expect(list.map((c) => c.text)).toEqual(
      expect.arrayContaining(['Shani in the 10th squares natal Chandra in the 7th', 'Guru in the 5th trines natal Lagna']),
    );
  });

  it('scales a separating contact by 0.85 when the speed is reversed', () => {
    const at = (speed: number) => transitContacts(sky({ jupiter: { lon: 102, speed } }), natal({ moon: 100 }, 5))[0];
    const applying = at(-0.1);
    const separating = at(0.1);
    expect([applying.applying, separating.applying]).toEqual([true, false]);
    expect(separating.factors.phase).toBe(0.85);
    expect(Math.abs(separating.impact - applying.impact * Math.sqrt(0.85))).toBeLessThanOrEqual(1);
  });

  it('adds the transit graha’s dasha reason once, and the dasha factor', () => {
    const [c] = transitContacts(sky({ saturn: { lon: 300, speed: 0.05 } }), natal({ saturn: 301 }, 5), { dasha: dasha('saturn', 'moon') });
    expect(c.why).toEqual(['Shani rules the 10th and 11th', 'Shani runs the mahadasha']);
    expect(c.factors).toMatchObject({ dasha: 1.15, natal: 0.85 });
  });

  it('sorts by impact, then orb, and keeps every id unique over a real sky', () => {
    const birth = natalChart(new Date(Date.UTC(1990, 4, 17, 3, 12)), 28.6139, 77.209);
    const list = transitContacts(skySnapshot(new Date(Date.UTC(2026, 11, 15, 12))), birth);
    expect(list.length).toBeGreaterThan(5);
    expect(new Set(list.map((c) => c.id)).size).toBe(list.length);
    for (let i = 1; i < list.length; i++) {
      const [a, b] = [list[i - 1], list[i]];
      expect(a.impact > b.impact || (a.impact === b.impact && a.orb <= b.orb)).toBe(true);
    }
    for (const c of list) expect(c.orb).toBeLessThanOrEqual(c.allowed);
  });

  it('gives nothing without a grahas map and skips points without a longitude', () => {
    expect(transitContacts({}, natal({ moon: 1 }, 5))).toEqual([]);
    expect(transitContacts(sky({ sun: { lon: 1 } }), null)).toEqual([]);
    const list = transitContacts(sky({ sun: { lon: NaN }, moon: { lon: 10, speed: 13 } }), {
      ...natal({ sun: 10, mars: NaN }, 0),
      ascendant: NaN,
    });
    expect(list.map((c) => c.id)).toEqual(['moon-conjunction-sun']);
  });
});

describe('natalPointWeight', () => {
  it('weighs the natal Moon running the mahadasha 1.3, with its three reasons in order', () => {
    expect(natalPointWeight('moon', { lagnaSign: 0, dasha: dasha('moon', 'venus') })).toEqual({
      w: 1.3,
      why: ['the natal Moon, which gochara is counted from', 'Chandra rules the 4th', 'Chandra runs the mahadasha'],
    });
  });

  it('adds 0.25 for the lagna lord without a "rules the" reason, and 0.2 for the yogakaraka', () => {
    expect(natalPointWeight('mars', { lagnaSign: 0 })).toEqual({ w: 0.8, why: ['Mangala is the lagna lord'] });
    expect(natalPointWeight('saturn', { lagnaSign: 1, dasha: dasha('mars', 'saturn') })).toEqual({
      w: 0.9,
      why: ['Shani is the yogakaraka for this lagna', 'Shani runs the antardasha'],
    });
    expect(natalPointWeight('venus', { lagnaSign: 0 }).why).toEqual(['Shukra rules the 2nd and 7th']);
    expect(natalPointWeight('lagna', { lagnaSign: 0 })).toEqual({ w: 1, why: ['the lagna degree itself'] });
    expect(natalPointWeight('rahu', { lagnaSign: 0 })).toEqual({ w: 0.5, why: [] });
  });
});

describe('filterContacts and contactSummary', () => {
  const contact = (over: Partial<Contact>): Contact =>
    ({ impact: 50, tone: 0, lean: 'mixed', kind: 'trine', transit: 'sun', ...over }) as Contact;

  it('keeps the chosen kinds, without the transit Moon when asked', () => {
    const list = [contact({ kind: 'sextile' }), contact({ kind: 'trine', transit: 'moon' }), contact({ kind: 'trine', transit: 'mars' })];
    expect(filterContacts(list, { kinds: ['trine'], moon: false })).toEqual([list[2]]);
    expect(filterContacts(list)).toEqual(list);
    expect(filterContacts(undefined)).toEqual([]);
  });

  it('sums one contact of 100 to 18, light', () => {
    const one = contact({ impact: 100, tone: 0.8, lean: 'best' });
    expect(contactSummary([one])).toEqual({
      impact: 18,
      band: 'light',
      tone: 0.8,
      lean: 'best',
      count: 1,
      counts: { best: 1, good: 0, mixed: 0, bad: 0, worst: 0 },
      strongest: one,
    });
  });

  it('reads a weighted top three of 63 as 50 and of 83 as 100, with the impact-weighted tone', () => {
    const s = contactSummary([
      contact({ impact: 63, tone: -1, lean: 'worst' }),
      contact({ impact: 63, tone: 1 }),
      contact({ impact: 63, tone: 1 }),
      contact({ impact: 10 }),
    ]);
    expect(s).toMatchObject({ impact: 50, band: 'usual', count: 4 });
    expect(s.tone).toBeCloseTo(63 / 199, 12);
    expect(contactSummary([83, 83, 83].map((impact) => contact({ impact }))).impact).toBe(100);
    expect(contactSummary([])).toEqual({
      impact: 0,
      band: 'light',
      tone: 0,
      lean: 'mixed',
      count: 0,
      counts: { best: 0, good: 0, mixed: 0, bad: 0, worst: 0 },
      strongest: null,
    });
  });
});

describe('contact tables and texts', () => {
  // One transit graha exactly on (or at an angle from) one natal point, closing in, no dasha: the impact
  // is then 100 × √(aspect weight × transit weight / 1.3), so each weight shows in the number read.
  const exact = (transit: GrahaKey, natalKey: GrahaKey | 'lagna', angle = 0, speed = -0.05) => {
    const natalLon = 100;
    const points = natalKey === 'lagna' ? natal({}, natalLon) : natal({ [natalKey]: natalLon }, 5);
    return transitContacts(sky({ [transit]: { lon: natalLon + angle, speed } }), points);
  };

  it('finds each aspect at its angle on either side, and weighs it by its kind', () => {
    for (const [kind, angle, impact] of [
      ['conjunction', 0, 88],
      ['sextile', 60, 65],
      ['square', 90, 78],
      ['trine', 120, 76],
      ['opposition', 180, 83],
    ] as const) {
      for (const side of angle % 180 === 0 ? [1] : [1, -1]) {
        // closing in: moving back from ahead, forward from behind
        const found = exact('saturn', 'moon', side * angle, -side * 0.05).find((c) => c.kind === kind);
        expect(found, `${kind} at ${side * angle}°`).toMatchObject({ orb: 0, impact });
      }
      expect(exact('saturn', 'moon', angle + 11).some((c) => c.kind === kind)).toBe(false);
    }
    expect(ASPECT_IDS).toEqual(ASPECTS.map((a) => a.id));
  });

  it('weighs each transiting graha: Saturn most, the nodes next, the Moon least', () => {
    const impacts = (['saturn', 'rahu', 'ketu', 'jupiter', 'mars', 'sun', 'venus', 'mercury', 'moon'] as const).map(
      (g) => exact(g, 'moon')[0]?.impact,
    );
    expect(impacts).toEqual([88, 85, 85, 83, 73, 68, 65, 62, 48]);
  });

  it('allows each pair the mean of its two orbs, never under 3°', () => {
    for (const [transit, natalKey, allowed] of [
      ['sun', 'moon', 13.5],
      ['moon', 'sun', 13.5],
      ['mars', 'moon', 10],
      ['mercury', 'moon', 9.5],
      ['jupiter', 'moon', 10.5],
      ['venus', 'moon', 9.5],
      ['saturn', 'moon', 10.5],
      ['rahu', 'moon', 6],
      ['saturn', 'lagna', 4.5],
      ['ketu', 'lagna', 3],
    ] as const) {
      const within = exact(transit, natalKey, allowed - 0.01).filter((c) => c.kind === 'conjunction');
      expect(
        within.map((c) => c.allowed),
        `${transit} on ${natalKey}`,
      ).toEqual([allowed]);
      expect(exact(transit, natalKey, allowed + 0.01).some((c) => c.kind === 'conjunction')).toBe(false);
    }
  });

  it('tones a contact by the aspect and the transit graha’s nature, benefics lifting it', () => {
    const tone = (transit: GrahaKey, angle: number) => exact(transit, 'lagna', angle)[0].tone;
    // Saturn, a malefic, on the lagna degree (no relation of a pair to add)
    expect([0, 60, 90, 120, 180].map((a) => tone('saturn', a))).toEqual([
      -0.5,
      expect.closeTo(-0.08, 9),
      -0.98,
      expect.closeTo(0.1, 9),
      -1,
    ]);
    expect((['jupiter', 'venus', 'moon', 'mercury', 'sun', 'mars'] as const).map((g) => tone(g, 0))).toEqual([
      0.5, 0.5, 0.5, 0.5, -0.5, -0.5,
    ]);
    expect(['jupiter', 'venus', 'moon', 'mercury', 'sun'].map(isBenefic)).toEqual([true, true, true, true, false]);
    expect(['sun', 'mars', 'saturn', 'rahu', 'ketu', 'moon'].map(isMalefic)).toEqual([true, true, true, true, true, false]);
  });

  it('holds the chart-kind and dasha texts, each once', () => {
    expect([CHART_KINDS.birth.name, CHART_KINDS.birth.short, CHART_KINDS.birth.dasha]).toEqual([
      'Birth chart',
      'a standing disposition',
      false,
    ]);
    expect([CHART_KINDS.transit.name, CHART_KINDS.transit.short, CHART_KINDS.transit.dasha]).toEqual([
      'Transit',
      'a passing configuration',
      true,
    ]);
    expect(Object.entries(DASHA_LEVELS).map(([k, v]) => [k, v.name, v.of])).toEqual([
      ['maha', 'Mahadasha', 'the era'],
      ['antar', 'Antardasha', 'the chapter inside it'],
      ['pratyantar', 'Pratyantardasha', 'the immediate texture'],
    ]);
    const texts = [
      CHART_KINDS.birth.how,
      CHART_KINDS.transit.how,
      DASHA_NOTE,
      DASHA_LEVELS_NOTE,
      ...Object.values(DASHA_LEVELS).map((v) => v.how),
    ];
    expect(new Set(texts).size).toBe(7);
    for (const t of texts) expect(t.length).toBeGreaterThan(80);
  });
});
