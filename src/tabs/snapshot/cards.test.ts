import { describe, expect, it } from 'vitest';
import type { Contact } from '../../analysis';
import { dashaLife, runningDasha, type DashaPeriod } from '../../engine';
import { ALL_CONTACTS, contactsCard } from './contactsMarkup';
import { dashaStripCard } from './dashaStrip';
import { joinAnd } from './small';

const contact = (i: number, kind: Contact['kind'] = 'trine'): Contact =>
  ({
    id: `sun-${kind}-${i}`,
    transit: 'sun',
    natal: 'moon',
    kind,
    orb: 1,
    allowed: 8,
    applying: true,
    retrograde: false,
    tHouse: 1,
    nHouse: 2,
    impact: 50,
    lean: 'good',
    text: 't',
    why: [],
  }) as unknown as Contact;
const all = ALL_CONTACTS;

describe('contacts card', () => {
  it.each([
    [8, false, null],
    [8, true, null],
    [9, false, 'Show all 9'],
    [9, true, 'Show the strongest eight'],
  ])('%i contacts, all %s: button %s', (n, showAll, button) => {
    const html = contactsCard({ contacts: Array.from({ length: n }, (_, i) => contact(i)) }, all, showAll)!.text;
    expect(/data-ct-all>([^<]*)</.exec(html)?.[1] ?? null).toBe(button);
  });

  it('says how many the filter switched off', () => {
    const list = [contact(1), contact(2, 'square'), contact(3, 'square')];
    const html = contactsCard({ contacts: list }, { ...all, kinds: ['trine'] }, false)!.text;
    expect(html).toContain('1 of 3 shown · 2 switched off');
    expect(contactsCard({ contacts: null }, all, false)).toBeNull();
  });
});

describe('dasha strip', () => {
  it('measures a pratyantar against its antar only; thin cells under 4.5 %', () => {
    const Y = 365.25 * 86_400_000;
    const t0 = Date.UTC(2000, 0, 1);
    const period = (level: 1 | 2 | 3, lord: DashaPeriod['lord'], a: number, b: number): DashaPeriod => ({
      level,
      lord,
      start: new Date(t0 + a),
      end: new Date(t0 + b),
    });
    const maha = period(1, 'venus', 0, 20 * Y);
    const life = [period(1, 'ketu', -Y, 0), maha, period(1, 'sun', 20 * Y, 26 * Y)].map((p) => ({ ...p, ageStart: 0, ageEnd: 0 }));
    const antar = period(2, 'venus', 0, (20 * 20 * Y) / 120);
    const praty = period(3, 'venus', 0, (antar.end.getTime() * 20) / 120);
    const html = dashaStripCard(
      { dashaLife: life, dasha: { maha, antar, pratyantar: praty, computed: true } },
      'UTC',
      new Date(t0 + 86_400_000),
    ).text;
    const row2 = html.split('data-level="2"')[1];
    // Venus takes 20 of 120 years of every level: 16.667 % of its row
    expect(row2).toContain('class="sd-cell is-now" style="flex:16.667 1 0"');
    // a one-year balance of Ketu is 3.7 % of a 27-year life row: thin, and past
    const row0 = html.split('data-level="1"')[0];
    expect(row0.match(/class="sd-cell[^"]*"/g)).toEqual(['class="sd-cell is-past is-thin"', 'class="sd-cell is-now"', 'class="sd-cell"']);
    expect(html.split('data-level="0"')[1].split('data-level="1"')[1]).not.toContain('is-thin');
    expect(dashaStripCard({ dashaLife: null, dasha: null }, 'UTC', new Date(0)).text).toContain('the whole cycle follows');
  });

  it('lays out the birth mahadasha from its notional start: only the sub-periods left at birth', () => {
    // Moon half through Bharani: 10 of venus's 20 years run, rahu antar and mars pratyantar at birth
    const birth = new Date(Date.UTC(2000, 0, 1));
    const moonLon = (360 / 27) * 1.5;
    const at = new Date(birth.getTime() + 86_400_000);
    const html = dashaStripCard({ dashaLife: dashaLife(birth, moonLon), dasha: runningDasha(birth, moonLon, at) }, 'UTC', at).text;
    const lords = (row: string) => [...row.matchAll(/class="sd-lord"[^>]*>(\w+)</g)].map((m) => m[1]);
    const [, antars, praty] = html.split(/data-level="[12]"/);
    expect(lords(antars)).toEqual(['Ra', 'Ju', 'Sa', 'Me', 'Ke']);
    expect(lords(praty)).toEqual(['Ma']);
  });

  it("says when a birth chart's cycle has run out, or not begun, rather than asking for birth data", () => {
    // born 1800-01-01: the 120 years and the two periods past them are over by 2026
    const birth = new Date(Date.UTC(1800, 0, 1, 6));
    const life = dashaLife(birth, 100);
    const card = (at: Date) => dashaStripCard({ dashaLife: life, dasha: runningDasha(birth, 100, at) }, 'UTC', at).text;
    // 120 dasha years of 365.25 days end two days past 1 Jan 1920: 1800 and 1900 had no leap day
    expect(card(new Date(Date.UTC(2026, 11, 16)))).toContain('<p class="hint">The 120-year cycle ended on 03 Jan 1920.</p>');
    expect(card(new Date(Date.UTC(1799, 5, 1)))).toContain('<p class="hint">The cycle begins at birth, on 01 Jan 1800.</p>');
    expect(card(new Date(Date.UTC(1900, 0, 1)))).toContain('sn-dasha-card');
  });

  it('joinAnd', () => {
    expect([joinAnd([]), joinAnd(['a']), joinAnd(['a', 'b']), joinAnd(['a', 'b', 'c'])]).toEqual(['', 'a', 'a and b', 'a, b and c']);
  });
});
