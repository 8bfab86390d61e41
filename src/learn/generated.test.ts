import { describe, expect, it } from 'vitest';
import { LIFE_AREAS, YOGA_CATALOGUE } from '../analysis';
import { areaTopic, yogaTopic } from './chartTopics';
import { GRAHA_TOPICS } from './grahaTopics';
import { choghTopic, horaTopic } from './horaChogh';
import { nakshatraTopic, relationTopic } from './linkTopics';
import { resolveTopic, staticTopicKey } from './resolve';
import { awayText, stayLength, timelineDate, transitsTopic } from './transits';

const NOW = Date.parse('2026-03-05T06:00:00Z');

describe('resolveTopic', () => {
  it('finds fixed and generated topics by kind and id', () => {
    expect(resolveTopic('graha', 'sun')!.title).toBe('Surya · the Sun');
    expect(resolveTopic('house', '10')!.title).toBe('10th · Karma');
    expect(resolveTopic('rashi', '0')!.title).toBe('Mesha · Aries');
    expect(resolveTopic('time', 'rahukaal')!.title).toBe('Rahu Kaal');
    expect(resolveTopic('concept', 'sadesati')!.title).toBe('Sade Sati');
    expect(resolveTopic('hora', 'jupiter')!.title).toBe('Guru hora');
    expect(resolveTopic('chogh', 'Labh')!.title).toBe('Labh');
    expect(resolveTopic('nakshatra', '0')!.title).toBe('Ashwini');
    expect(resolveTopic('relation', 'exchange')!.title).toBe('Exchange (parivartana)');
    expect(resolveTopic('yoga', 'gajakesari')!.title).toBe('Gajakesari Yoga');
    expect(resolveTopic('area', 'work')!.title).toBe('Work');
    expect(staticTopicKey('house', '4')).toBe('house-4');
    expect(staticTopicKey('transits', 'sun')).toBeNull();
  });

  it('gives nothing for keys that name nothing, prototype names included', () => {
    const kinds = [
      'graha',
      'concept',
      'house',
      'rashi',
      'time',
      'transits',
      'hora',
      'chogh',
      'yoga',
      'area',
      'nakshatra',
      'relation',
      'foo',
      '',
      '__proto__',
      'constructor',
    ];
    for (const kind of kinds) {
      for (const id of ['', '__proto__', 'constructor', 'toString', 'hasOwnProperty', 'nope']) {
        expect(resolveTopic(kind, id, null, NOW), `${kind}:${id}`).toBeNull();
      }
    }
    for (const [kind, id] of [
      ['foo', 'sun'],
      ['graha', 'Sun'],
      ['house', '13'],
      ['rashi', '12'],
      ['hora', 'rahu'],
      ['chogh', 'amrita'],
      ['nakshatra', '27'],
      ['nakshatra', '-1'],
      ['nakshatra', '1.5'],
      ['nakshatra', ' 3'],
      ['relation', 'Conjunct'],
      ['yoga', 'Gajakesari'],
      ['yoga', 'gajakesari '],
      ['area', 'Work'],
      ['area', 'career'],
      ['area', 'sun'],
      ['time', 'hora '],
      [1, 'sun'],
      ['graha', null],
    ]) {
      expect(resolveTopic(kind, id, null, NOW), `${kind}:${id}`).toBeNull();
    }
  });
});

describe('nakshatraTopic and relationTopic', () => {
  it('reads a nakshatra from its lore', () => {
    const t = nakshatraTopic('12')!;
    expect([t.title, t.sub]).toEqual(['Hasta', 'Nakshatra 13 of 27 · lord Chandra']);
    expect(t.facts).toEqual([
      ['Lord', 'Chandra'],
      ['Deity', 'Savitr, the impelling sun'],
      ['Symbol', 'an open hand'],
      ['Gana', 'deva'],
      ['Nature', 'swift'],
    ]);
    expect(t.body[0]).toBe('Hasta is about skill of the hand — craft, dexterity, and holding what has been obtained.');
    expect(t.body[1]).toMatch(/^Its deity is Savitr, the impelling sun, and its symbol is an open hand\. Deva gana — /);
    expect(t.body).toHaveLength(5);
    expect(nakshatraTopic('0')!.sub).toMatch(/^Nakshatra 1 of 27/);
  });

  it('reads a link kind', () => {
    const t = relationTopic('conjunct')!;
    expect([t.title, t.sub, t.facts]).toEqual(['Conjunct', 'in the same rashi', [['Means', 'in the same rashi']]]);
    expect(t.body[2]).toMatch(/^This is one of the ways two grahas can be linked\./);
  });
});

describe('yogaTopic and areaTopic', () => {
  it('makes a topic for every yoga of the catalogue, from its entry', () => {
    expect(YOGA_CATALOGUE.length).toBeGreaterThan(40);
    const words = { good: 'favourable', bad: 'difficult', mixed: 'mixed' };
    for (const y of YOGA_CATALOGUE) {
      const t = resolveTopic('yoga', y.id)!;
      expect(t, y.id).not.toBeNull();
      expect([t.title, t.sub]).toEqual([y.name, `${y.group} · ${words[y.tone]}`]);
      expect(t.facts).toEqual([
        ['Group', y.group],
        ['Reading', words[y.tone]],
        ['Condition', y.rule],
      ]);
      expect(t.body[0]).toBe(y.meaning);
      expect(t.body[1]).toMatch(
        /^This app tests exactly one condition for it: [a-zA-Z].*[^.]\. Where classical sources disagree, that is the reading used — and it is the whole of what a detection here claims\.$/,
      );
      expect(t.body).toHaveLength(3);
    }
  });

  it('writes the tested condition mid-sentence, keeping a graha’s name capitalised', () => {
    const rule = (id: string) => yogaTopic(id)!.body[1].split(': ')[1].split('. Where')[0];
    expect(rule('gajakesari')).toBe('Jupiter in a kendra (1, 4, 7, 10) counted from the Moon');
    expect(rule('ruchaka')).toBe('Mangala in its own sign or exalted, and in a kendra (1, 4, 7, 10) from the lagna');
    expect(rule('budha-aditya')).toBe('Sun and Mercury in the same sign');
    expect(rule('kemadruma')).toMatch(/^no graha \(excluding the Sun/);
    expect(yogaTopic('kemadruma')!.sub).toMatch(/ · difficult$/);
    expect(yogaTopic('budha-aditya')!.body[2]).toMatch(/^A yoga is a named pattern, not a verdict\./);
  });

  it('makes a topic for each of the six life areas', () => {
    expect(LIFE_AREAS.map((a) => resolveTopic('area', a.id)?.title)).toEqual(['Work', 'Wealth', 'Home', 'Health', 'Bonds', 'Learning']);
    const t = areaTopic('work')!;
    expect(t.sub).toBe('Houses 10 and 6 · karaka Shani');
    expect(t.facts).toEqual([
      ['Houses', '10, 6'],
      ['Karaka', 'Shani'],
      ['Covers', 'career, standing, and the daily grind of service'],
    ]);
    expect(t.body[0]).toBe(
      'Work is read from the 10th and the 6th, the houses that classically signify career, standing, and the daily grind of service, with Shani as its natural karaka.',
    );
    expect(areaTopic('home')!.body[0]).toBe(
      'Home is read from the 4th, the houses that classically signify house, mother, and ordinary comfort, with Chandra as its natural karaka.',
    );
    expect(areaTopic('home')!.sub).toBe('Houses 4 · karaka Chandra');
    for (const a of LIFE_AREAS) {
      const body = areaTopic(a.id)!.body;
      expect(body).toHaveLength(7);
      expect(body.slice(1)).toEqual(t.body.slice(1));
    }
    expect(new Set(t.body).size).toBe(7);
  });
});

describe('horaTopic and choghTopic', () => {
  it('makes a hora topic for the seven hora lords only', () => {
    const t = horaTopic('saturn')!;
    expect(t.facts!.map(([l]) => l)).toEqual(['Suits', 'Length', 'Recurs', 'Rules', 'Exalted']);
    expect(t.facts!.slice(3)).toEqual(GRAHA_TOPICS.saturn.facts!.slice(0, 2));
    expect(t.sub).toBe('the planetary hour of Shani');
    expect(t.body[1]).toBe(
      "The use of it is timing: begin something during the hora of the graha whose nature suits it. Shani's hora is traditionally taken for hard grinding labour, repair, iron, and dealings with the old.",
    );
    expect(t.body[2]).toBe(GRAHA_TOPICS.saturn.body[0]);
    expect(t.body).toHaveLength(4);
    for (const id of ['rahu', 'ketu', 'Saturn']) expect(horaTopic(id)).toBeNull();
  });

  it('finds a choghadiya kind in any letter case', () => {
    for (const id of ['AMRIT', 'amrit', 'Amrit']) {
      const t = choghTopic(id)!;
      expect([t.title, t.sub]).toEqual(['Amrit', 'the best of the eight · ruled by Chandra']);
      expect(t.facts).toEqual([
        ['Quality', 'best'],
        ['Lord', 'Moon'],
        ['Means', 'Nectar'],
        ['Length', 'one eighth of the daylight, or of the night'],
      ]);
      expect(t.body[0]).toBe('Amrit is the best of the eight, and it carries the temperament of Moon, its lord. The name means nectar.');
    }
    expect(choghTopic('kaal')!.body[0]).toContain('one to avoid');
    expect(choghTopic('kaal')!.body[0]).toContain('means time, in its devouring sense.');
    expect(choghTopic('shubh')!.sub).toBe('a good slot · ruled by Guru');
    expect(new Set(['udveg', 'chal', 'labh', 'amrit', 'kaal', 'shubh', 'rog'].map((c) => choghTopic(c)!.body[1])).size).toBe(7);
    expect(choghTopic('rahukaal')).toBeNull();
  });
});

describe('transitsTopic', () => {
  it('reads the Moon from now without a context: the present stay and 12 more, rashis but no houses', () => {
    const t = transitsTopic('moon', null, NOW)!;
    expect(t.title).toBe('Moon · what comes next');
    expect(t.timeline).toHaveLength(13);
    const [now, next] = t.timeline!;
    expect([now.when, now.away, now.current]).toEqual(['now', '', true]);
    expect(next.current).toBe(false);
    expect(next.when).toMatch(/^\d{1,2} [A-Z][a-z]{2} 2026$/);
    expect(t.timeline!.every((r) => r.house === '')).toBe(true);
    expect(t.timeline![12].held).toBe('');
    expect(t.timeline!.slice(0, 12).every((r) => /^\d+d$/.test(r.held))).toBe(true);
    expect(t.facts!.map(([l]) => l)).toEqual(['Now in', 'Leaves', 'Typical stay', 'Shown']);
    expect(t.facts![2][1]).toBe('~2¼ days');
    expect(t.facts![3][1]).toBe(`13 stays, to ${t.timeline![12].when}`);
    expect(t.body[1]).toMatch(/^No profile is loaded/);
    // the Moon never turns back: closing its circle is no loop
    expect(t.body.some((p) => p.includes('re-enters'))).toBe(false);
    expect(t.body.at(-1)).toBe(
      'A date here is where the graha will be, and nothing more. Nothing about it says what any of it will feel like.',
    );
  });

  it('counts houses from the context’s lagna and reads from its instant', () => {
    const from = '2026-03-05T06:00:00Z';
    const t = transitsTopic('sun', { lagnaSign: 0, from }, Date.parse('2030-01-01T00:00:00Z'))!;
    for (const r of t.timeline!) {
      const sign = [
        'Mesha',
        'Vrishabha',
        'Mithuna',
        'Karka',
        'Simha',
        'Kanya',
        'Tula',
        'Vrischika',
        'Dhanu',
        'Makara',
        'Kumbha',
        'Meena',
      ].indexOf(r.what.split(' · ')[0]);
      expect(r.house).toBe(`H${sign + 1}`);
    }
    expect(t.facts![0][1]).toMatch(/^Kumbha · Aquarius · house 11$/);
    expect(t.timeline![1].when).toMatch(/Mar 2026$/);
    expect(t.body[1]).toContain('lagna');
    // a lagna that is no rashi index reads as none
    expect(transitsTopic('sun', { lagnaSign: 12, from }, NOW)!.timeline![0].house).toBe('');
  });

  it('tells a retrograde loop once, with the stations and the backwards entry in the notes', () => {
    // Mars turns back from Simha into Karka in early 2027 and re-enters Simha in spring
    const t = transitsTopic('mars', null, Date.parse('2026-06-30T12:00:00Z'))!;
    const loop = t.body.find((p) => p.includes('re-enters'))!;
    expect(loop).toMatch(
      /^Mars re-enters a rashi it has already left once in this span\. That is a retrograde loop: it crosses the boundary, turns back, and crosses it again\./,
    );
    const back = t.timeline!.find((r) => r.note.startsWith('entered walking backwards'))!;
    expect(back.what).toBe('Karka · Cancer');
    expect(back.note).toMatch(/^entered walking backwards · turns direct \d{1,2} [A-Z][a-z]{2} 2027$/);
    expect(t.timeline!.some((r) => /^turns retrograde /.test(r.note))).toBe(true);
  });

  it('marks no loop for the nodes, which always move backwards', () => {
    const t = transitsTopic('rahu', null, NOW)!;
    expect(t.timeline).toHaveLength(13);
    expect(t.timeline!.every((r) => r.note === '')).toBe(true);
    expect(t.body.some((p) => p.includes('re-enters'))).toBe(false);
  });

  it('gives nothing for an id that is no graha', () => {
    for (const id of ['pluto', '', '__proto__', 'constructor']) expect(transitsTopic(id, null, NOW)).toBeNull();
  });
});

describe('timeline texts', () => {
  it('writes stay lengths and distances', () => {
    const cases: [number, string][] = [
      [0.4, '0d'],
      [45, '45d'],
      [59.4, '59d'],
      [59.6, '2 months'],
      [91, '3 months'],
      [399.4, '13 months'],
      [400, '1.1 years'],
      [913, '2.5 years'],
      [3650, '10 years'],
      [3700, '10 years'],
      [4383, '12 years'],
    ];
    for (const [days, text] of cases) expect(stayLength(days), String(days)).toBe(text);
    expect([awayText(0.4), awayText(-3), awayText(45), awayText(91)]).toEqual(['now', 'now', 'in 45d', 'in 3 months']);
  });

  it('writes a date as day, short month and year in the computer’s zone', () => {
    expect(timelineDate(new Date(2026, 2, 5, 12))).toBe('5 Mar 2026');
    expect(timelineDate(new Date(2026, 8, 30, 0, 1))).toBe('30 Sep 2026');
  });
});
