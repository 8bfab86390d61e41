import { describe, expect, it } from 'vitest';
import { elements } from '../../drawings/testing/markup';
import { calendarDay, type CalendarDay, type CalendarMonth } from '../../engine';
import {
  calendarDayDetail,
  calendarMarkup,
  moonLitFraction,
  moonLitPath,
  moonPhaseName,
  skippedTithiText,
  tithiCode,
  type CalendarOptions,
} from './calendarMarkup';

type Fest = CalendarDay['festivals'][number];

/** A day of the month at local noon with the fields the calendar reads. */
function calDay(year: number, month: number, date: number, festivals: Fest[] = [], within = 7): CalendarDay {
  return {
    date: new Date(year, month, date, 12),
    tithi: { paksha: 'Shukla', name: within === 15 ? 'Purnima' : 'Saptami', withinPaksha: within, value: within * 12 - 6 },
    nakshatra: { name: 'Purva Phalguni' },
    yoga: { name: 'Siddhi' },
    karana: { name: 'Vanija' },
    vara: { sa: 'Somavara' },
    masa: { name: 'Phalguna', adhika: true },
    festivals,
  } as unknown as CalendarDay;
}

function monthOf(
  year: number,
  month: number,
  blanks: number,
  special: Record<number, Partial<{ fests: Fest[]; within: number }>> = {},
): CalendarMonth {
  const n = new Date(year, month + 1, 0).getDate();
  const days = Array.from({ length: n }, (_, i) => calDay(year, month, i + 1, special[i + 1]?.fests, special[i + 1]?.within));
  return { year, month, label: 'Month', leadingBlanks: blanks, days };
}

const opts = (month: CalendarMonth, extra: Partial<CalendarOptions> = {}): CalendarOptions => ({
  month,
  selected: new Date(month.year, month.month, 10, 12),
  today: new Date(month.year, month.month, 3, 9),
  tz: 'UTC',
  ...extra,
});

/** The grid's children in order: "blank" or the day's number. */
function gridItems(html: string): string[] {
  const grid = html.slice(html.indexOf('class="cal-grid"'), html.indexOf('class="cal-key"'));
  return [...grid.matchAll(/class="cal-blank"|class="cd-num">(\d+)/g)].map((m) => m[1] ?? 'blank');
}

const cell = (html: string, day: number) =>
  elements(html, 'button').find((b) => b.attrs['data-day']?.endsWith(`-${String(day).padStart(2, '0')}`));

describe('calendar helpers', () => {
  it.each([
    [{ paksha: 'Shukla', withinPaksha: 1 }, 'S1'],
    [{ paksha: 'Shukla', withinPaksha: 15 }, 'P'],
    [{ paksha: 'Krishna', withinPaksha: 14 }, 'K14'],
    [{ paksha: 'Krishna', withinPaksha: 15 }, 'A'],
  ] as const)('tithiCode %o is %s', (t, code) => {
    expect(tithiCode(t)).toBe(code);
  });

  it('names the phase at its boundaries and takes any angle into the circle', () => {
    const names = [0, 11.99, 12, 84, 96, 168, 180, 192, 264, 276, 347.99, 348, -10, 372].map(moonPhaseName);
    expect(names).toEqual([
      'New moon',
      'New moon',
      'Waxing crescent',
      'First quarter',
      'Waxing gibbous',
      'Full moon',
      'Full moon',
      'Waning gibbous',
      'Last quarter',
      'Waning crescent',
      'Waning crescent',
      'New moon',
      'New moon',
      'Waxing crescent',
    ]);
    expect([0, 90, 180].map((e) => +moonLitFraction(e).toFixed(6))).toEqual([0, 0.5, 1]);
  });

  it('draws the lit part with the limb on the waxing or waning side', () => {
    expect(moonLitPath(45, 4.5, 4.5, 4)).toBe('M 4.5 0.5 A 4 4 0 0 1 4.5 8.5 A 2.828 4 0 0 0 4.5 0.5 Z');
    expect(moonLitPath(135, 4.5, 4.5, 4)).toBe('M 4.5 0.5 A 4 4 0 0 1 4.5 8.5 A 2.828 4 0 0 1 4.5 0.5 Z');
    expect(moonLitPath(225, 4.5, 4.5, 4)).toBe('M 4.5 0.5 A 4 4 0 0 0 4.5 8.5 A 2.828 4 0 0 0 4.5 0.5 Z');
    expect(moonLitPath(315, 4.5, 4.5, 4)).toBe('M 4.5 0.5 A 4 4 0 0 0 4.5 8.5 A 2.828 4 0 0 1 4.5 0.5 Z');
  });
});

describe('calendar grid', () => {
  it('puts the leading blanks before day 1: six for a month starting on Sunday, none for Monday', () => {
    // March 2026 starts on a Sunday, June 2026 on a Monday
    const march = gridItems(calendarMarkup(opts(monthOf(2026, 2, 6))).text);
    expect(march.slice(0, 7)).toEqual(['blank', 'blank', 'blank', 'blank', 'blank', 'blank', '1']);
    expect(march).toHaveLength(37);
    const june = gridItems(calendarMarkup(opts(monthOf(2026, 5, 0))).text);
    expect(june.slice(0, 2)).toEqual(['1', '2']);
    expect(june).toHaveLength(30);
  });

  it('marks the selected day, today and Sundays, and carries the local date', () => {
    const html = calendarMarkup(opts(monthOf(2026, 2, 6))).text;
    expect(cell(html, 10)?.attrs.class).toBe('cal-day is-sel');
    expect(cell(html, 3)?.attrs.class).toBe('cal-day is-today');
    expect(cell(html, 1)?.attrs.class).toBe('cal-day is-sun');
    expect(cell(html, 1)?.attrs['data-day']).toBe('2026-03-01');
    expect(cell(html, 2)?.attrs.title).toBe('Shukla Saptami · Purva Phalguni · Siddhi · Vanija · Waxing crescent 40%');
    expect(html).toContain('<span class="cd-nak">Purva</span>');
  });

  it('names festivals in the title with a dot; a sankranti or observance only shows in the detail', () => {
    const fests = {
      5: {
        fests: [
          { name: 'Holi', note: 'Colours & <fire>', kind: 'festival' },
          { name: 'Ekadashi', note: '', kind: 'observance' },
        ],
      },
      14: { fests: [{ name: 'Mesha Sankranti', note: 'The Sun enters a new rashi.', kind: 'sankranti' }], within: 15 },
    } as Record<number, { fests: Fest[]; within?: number }>;
    const month = monthOf(2026, 2, 6, fests);
    const html = calendarMarkup(opts(month, { selected: new Date(2026, 2, 5, 12) })).text;
    const holi = html.slice(html.indexOf('data-day="2026-03-05"'), html.indexOf('data-day="2026-03-06"'));
    expect(cell(html, 5)?.attrs.class).toBe('cal-day is-sel is-fest');
    expect(cell(html, 5)?.attrs.title).toMatch(/ · Holi$/);
    expect(holi).toContain('cd-dot');
    expect(html).toContain(
      '<span class="tag warn" title="Colours &amp; &lt;fire&gt;">Holi</span><span class="tag" title="">Ekadashi</span>',
    );

    const sank = calendarMarkup(opts(month, { selected: new Date(2026, 2, 14, 12) })).text;
    const c14 = sank.slice(sank.indexOf('data-day="2026-03-14"'), sank.indexOf('data-day="2026-03-15"'));
    expect(cell(sank, 14)?.attrs.class).toBe('cal-day is-sel');
    expect(cell(sank, 14)?.attrs.title).not.toContain('Sankranti');
    expect(c14).not.toContain('cd-dot');
    expect(c14).toContain('<span class="cd-tithi is-pole">P</span>');
    expect(sank).toContain('<span class="tag ok" title="The Sun enters a new rashi.">Mesha Sankranti</span>');
  });

  it('holds the days still being computed as pending cells of the same lines, with their date and marks', () => {
    const whole = monthOf(2026, 2, 6);
    const html = calendarMarkup(opts({ ...whole, days: whole.days.slice(0, 10) }, { today: new Date(2026, 2, 22, 9) })).text;
    expect(gridItems(html)).toEqual(gridItems(calendarMarkup(opts(whole)).text));
    expect(cell(html, 10)?.attrs.title).toBeDefined();
    expect(cell(html, 11)?.attrs).toEqual({ class: 'cal-day', type: 'button', 'data-day': '2026-03-11' });
    expect(cell(html, 22)?.attrs.class).toBe('cal-day is-today is-sun');
    const pending = html.slice(html.indexOf('data-day="2026-03-11"'), html.indexOf('data-day="2026-03-12"'));
    expect(pending).toMatch(
      /<svg class="cd-moon"[^>]*><\/svg><span class="cd-num">11<\/span><span class="cd-tithi">&nbsp;<\/span><span class="cd-nak">&nbsp;<\/span>/,
    );
  });

  it('shows the selected day in the detail, or the hint without festivals', () => {
    // the place in the computer's own zone, so local noon is the same date there
    const html = calendarMarkup(opts(monthOf(2026, 2, 6), { tz: Intl.DateTimeFormat().resolvedOptions().timeZone })).text;
    expect(html).toContain(
      '<span class="cal-date">Tue 10 Mar · Somavara</span><span class="lbl mono">Phalguna · Adhika · Shukla Saptami</span>',
    );
    expect(html).toContain('No festival or observance on this day.');
  });

  it('says why an Ekadashi stands on the Dashami day: its tithi falls wholly between two sunrises', () => {
    // Varanasi, 29 July 2027: Krishna Dashami at sunrise, Dwadashi at the next
    const day = calendarDay(new Date(2027, 6, 29, 12), { lat: 25.3176, lon: 82.9739 });
    const detail = calendarDayDetail(day, 'Asia/Kolkata').text;
    expect(elements(detail, 'span').map((s) => s.text)).toEqual(expect.arrayContaining(['Ashadha · Krishna Dashami', 'Krishna Ekadashi']));
    expect(elements(detail, 'p').map((p) => p.text)).toEqual([
      "Krishna Ekadashi begins after this day's sunrise and ends before the next, so it is listed on this day.",
    ]);
    // a festival so listed is named by its tithi; an entry its sunrise holds gets no sentence
    expect(skippedTithiText({ name: 'Rama Navami', kind: 'festival' })).toBe(
      "The tithi of Rama Navami begins after this day's sunrise and ends before the next, so it is listed on this day.",
    );
    const held = calendarMarkup(
      opts(monthOf(2026, 2, 6, { 10: { fests: [{ name: 'Shukla Ekadashi', note: '', kind: 'observance' }] } })),
    ).text;
    expect(held).not.toContain('begins after');
  });

  it.each([
    [true, 'card cal-card is-open', '▴'],
    [false, 'card cal-card', '▾'],
  ])('open %s: card class and toggle glyph', (open, cls, glyph) => {
    const html = calendarMarkup(opts(monthOf(2026, 2, 6), { open })).text;
    expect(elements(html, 'section')[0].attrs.class).toBe(cls);
    expect(elements(html, 'button').find((b) => 'data-toggle' in b.attrs)?.text).toBe(glyph);
    expect(
      elements(html, 'button')
        .filter((b) => 'data-month' in b.attrs)
        .map((b) => [b.attrs['data-month'], b.attrs['aria-label'], b.text]),
    ).toEqual([
      ['-1', 'Previous month', '‹'],
      ['1', 'Next month', '›'],
    ]);
  });
});
