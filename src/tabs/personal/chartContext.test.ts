import { describe, expect, it } from 'vitest';
import { detectYogas, yogaChart } from '../../analysis';
import { dayTimes, natalChart, panchangAt, runningDasha, skySnapshot, type NextChange } from '../../engine';
import { composeChartContext, contextGrahaRow, utcOffsetText, type AiContextInput, type ContextReading } from './chartContext';

// A morning in Hyderabad; the birth is 17 May 1990, 06:30 IST there.
const AT = new Date('2026-12-14T06:30:00Z');
const HYD = { name: 'Hyderabad', lat: 17.385, lon: 78.4867, tz: 'Asia/Kolkata' };
const BIRTH = new Date('1990-05-17T01:00:00Z');
const snap = skySnapshot(AT);
const natal = natalChart(BIRTH, HYD.lat, HYD.lon);
const d = dayTimes(AT, HYD);

function reading(extra: Partial<ContextReading> = {}): ContextReading {
  return {
    profile: {
      name: 'Ravi',
      lagnaSign: natal.lagnaSign,
      moonSign: natal.moonSign,
      birth: { date: '1990-05-17', time: '06:30', lat: HYD.lat, lon: HYD.lon, place: 'Hyderabad' },
    },
    natal,
    dasha: runningDasha(BIRTH, natal.grahas.moon.lon, AT),
    natalYogas: detectYogas(yogaChart(natal.grahas, natal.lagnaSign, 'natal')),
    transitYogas: detectYogas(yogaChart(snap.grahas, natal.lagnaSign, 'transit')),
    sadeSati: { active: true, phase: 'Peak', house: 1 },
    kantaka: { active: false, house: 1 },
    ...extra,
  };
}

const input = (extra: Partial<AiContextInput> = {}): AiContextInput => ({
  p: reading(),
  snap,
  d,
  now: AT,
  tz: HYD.tz,
  changes: [],
  live: true,
  place: HYD,
  panchang: panchangAt(AT, d.day.sunrise),
  ...extra,
});

/** The text with bullet continuations joined back onto their bullet. */
const unwrapped = (text: string) => text.replace(/\n {2}(?=\S)/g, ' ');

describe('composeChartContext', () => {
  it('writes the sections in order and ends with the question', () => {
    const text = unwrapped(composeChartContext(input()));
    const heads = text.split('\n').filter((l) => l.startsWith('#'));
    expect(heads).toEqual([
      '# Vedic (sidereal) chart context',
      '## The person',
      '## Birth chart',
      '### Yogas in the birth chart',
      '### Vimshottari dasha running now',
      '## The sky at the moment being read',
      '### Yogas in the transit chart',
      '### Saturn relative to the natal Moon',
      '## How to use this',
    ]);
    expect(text.endsWith('\n---\n\nMy question: ')).toBe(true);
    expect(text).toContain('- Moment: **Mon 14 Dec 2026, 12:00** (local time, UTC+5:30)');
    expect(text).toContain('- Place: Hyderabad (17.39°, 78.49°, UTC+5:30)');
    expect(text).toContain('- Born: 1990-05-17 at 06:30, Hyderabad (17.39°, 78.49°)');
    expect(text).toContain('- Sade Sati is running — **Peak** phase (Saturn in the 1st from the natal Moon).');
    expect(text).toMatch(/\n- \*\*Mahadasha: \w+ \(\w+\)\*\* — \d\d \w{3} \d{4} to \d\d \w{3} \d{4}\n/);
    expect(text).toMatch(
      /\n\| Graha \| Rashi \| Degree \| Nakshatra \| House \| Motion \| Condition \|\n\|---\|---\|---\|---\|---\|---\|---\|\n/,
    );
  });

  it('wraps the intro without indent and bullets with two blanks, never a table row', () => {
    const lines = composeChartContext(input()).split('\n');
    expect(lines[2].startsWith('The positions below are **already calculated**')).toBe(true);
    expect(lines[3].startsWith(' ')).toBe(false);
    for (const [i, l] of lines.entries()) {
      if (l.startsWith('|')) continue;
      expect(l.length <= 78 || !l.trim().includes(' ')).toBe(true);
      if (l.startsWith('  ') && l.trim())
        expect(
          lines
            .slice(0, i)
            .reverse()
            .find((x) => !x.startsWith('  '))
            ?.startsWith('- '),
        ).toBe(true);
    }
    expect(lines.some((l) => l.startsWith('|') && l.length > 78)).toBe(true);
  });

  it('without birth data: three person lines, no birth chart, houses from the hand lagna, Saturn still read', () => {
    const text = unwrapped(
      composeChartContext(
        input({
          p: reading({
            profile: { name: 'Mira', lagnaSign: 4, moonSign: 2, birth: null },
            natal: null,
            dasha: null,
            natalYogas: null,
            sadeSati: { active: false, house: 5 },
            kantaka: { active: true, house: 4 },
          }),
        }),
      ),
    );
    expect(text).toContain(
      '## The person\n\n- Name: Mira\n- Lagna (ascendant): **Simha**, entered by hand.\n- No birth date, time or place is recorded',
    );
    expect(text).not.toContain('## Birth chart');
    expect(text).toContain('_Houses below are counted from the lagna entered by hand._');
    expect(text).toContain(
      '### Saturn relative to the natal Moon\n- Sade Sati is not running.\n- Kantaka Shani is running (Saturn in the 4th from the natal Moon).\n',
    );
    // Surya's house counted from Simha
    const sun = text.split('\n').find((l) => l.startsWith('| Surya'))!;
    expect(parseInt(sun.split(' | ')[4], 10)).toBe(((snap.grahas.sun.rashi.index - 4 + 12) % 12) + 1);
  });

  it('an empty natal yoga list reads "_None detected._"; a preview says so; next changes are listed', () => {
    const changes = [
      { type: 'ingress', graha: 'mars', date: new Date('2026-12-20T00:00:00Z'), fromSign: 7, toSign: 8, retrograde: false, days: 6 },
      { type: 'ingress', graha: 'jupiter', date: new Date('2026-12-21T00:00:00Z'), fromSign: 4, toSign: 3, retrograde: true, days: 7 },
      { type: 'station', graha: 'mercury', date: new Date('2026-12-22T00:00:00Z'), state: 'Direct', sign: 7, days: 8 },
    ] as NextChange[];
    const text = unwrapped(composeChartContext(input({ p: reading({ natalYogas: [] }), live: false, changes })));
    expect(text).toContain('### Yogas in the birth chart\n_None detected._\n');
    expect(text).toContain('(local time, UTC+5:30) — a date being previewed, not the present moment');
    expect(text).toContain(
      '### Next change for each graha\n\n- Mangala (Mars) enters Dhanu on 20 Dec 2026\n- Guru (Jupiter) enters Karka (retrograde) on 21 Dec 2026\n- Budha (Mercury) turns direct on 22 Dec 2026\n',
    );
  });

  it('at a place in polar night says the Sun does not rise instead of a sunrise and sunset', () => {
    const place = { name: 'Longyearbyen', lat: 78.2232, lon: 15.6267, tz: 'Arctic/Longyearbyen' };
    const polar = dayTimes(AT, place);
    const text = unwrapped(composeChartContext(input({ place, tz: place.tz, d: polar, panchang: panchangAt(AT, polar.day.sunrise) })));
    expect(text).toMatch(/\n- The Sun does not rise today \(polar night\); the hours are counted from \d\d:00\.\n/);
    expect(text).not.toMatch(/sunrise|sunset/i);
  });

  it('leaves out what is missing: place, day times, panchang', () => {
    const text = composeChartContext(input({ place: null, d: null, panchang: null }));
    expect(text).toContain('(local time, UTC?)');
    expect(text).toContain('\n- Place: —\n');
    expect(text).not.toContain('- Sunrise');
    expect(text).not.toContain('- Panchang');
    expect(text).not.toContain('- Hora running now');
  });
});

describe('its pieces', () => {
  it.each([
    ['Asia/Kolkata', '+5:30'],
    ['America/New_York', '-5'],
    ['UTC', '+0'],
    ['Asia/Kathmandu', '+5:45'],
    ['Not/AZone', '?'],
    [null, '?'],
  ])('the offset of %s', (tz, text) => {
    expect(utcOffsetText(tz, AT)).toBe(text);
  });

  it('a natal row has no motion and its condition is retrograde or a dash; a sky row has all', () => {
    expect(contextGrahaRow(natal.grahas.rahu, natal.lagnaSign, false)).toMatch(
      /^\| Rahu \(N\. Node\) \| \w+ \(\w+\) \| \d+°\d\d′ \| [\w ]+ pada [1-4] \| \d+(st|nd|rd|th) \| retrograde \|$/,
    );
    const combust = {
      ...snap.grahas.mercury,
      speed: -0.5,
      retrograde: true,
      dignity: 'exalted' as const,
      combustion: { combust: true as const, separation: 3.25 },
    };
    expect(contextGrahaRow(combust, 0, true)).toMatch(/\| -0\.500°\/day \| retrograde, exalted, combust \(3\.3° from the Sun\) \|$/);
    expect(contextGrahaRow({ ...snap.grahas.sun, speed: 1, dignity: null, combustion: null }, 0, true)).toMatch(
      /\| \+1\.000°\/day \| — \|$/,
    );
  });
});
