import { describe, expect, it } from 'vitest';
import { elements } from '../../drawings/testing/markup';
import { dayTimes, panchangAt, type DayTimes, type PolarKind } from '../../engine';
import type { DialMode } from '../../drawings/dayDial';
import { dialCaption, kaalaMarkup, type KaalaOptions } from './kaalaMarkup';
import { at, dayAt, panchang } from '../../engine/testing/day';

const tz = 'UTC';
const KOLKATA = { lat: 22.5726, lon: 88.3639 };
const HYDERABAD = { lat: 17.385, lon: 78.4867 };
const options = (now: Date, extra: Partial<KaalaOptions> = {}): KaalaOptions => ({
  dayTimes: dayAt(now),
  limbs: panchang,
  now,
  tz,
  ...extra,
});
const markup = (now: Date, extra: Partial<KaalaOptions> = {}) => kaalaMarkup(options(now, extra)).text;
/** The card whose header starts with this title. */
const card = (html: string, title: string) => html.split('<section').find((c) => c.includes(`<span class="lbl">${title}</span>`)) ?? '';

/** The kaal card's rows in order: a period row's name, or "clear: " and the clear row's text. */
function kaalRows(html: string): string[] {
  const out: string[] = [];
  for (const m of card(html, 'Kaal windows').matchAll(/<div class="(per(?: is-\w+)?|per-now)"[^>]*>(.*?)<\/div>/g)) {
    if (m[1] === 'per-now') out.push(`clear: ${elements(m[2], 'span').find((s) => s.attrs.class === 'pn-what')?.text}`);
    else
      out.push(
        `${elements(m[2], 'span')
          .find((s) => s.attrs.class === 'per-name')
          ?.text.trim()} [${m[1]}]`,
      );
  }
  return out;
}

describe('Kaala tab: kaal windows and the clear row', () => {
  it('marks the window holding the instant and writes no clear row', () => {
    const now = at(2); // 08:00, inside Rahu Kaal
    expect(kaalRows(markup(now))).toEqual(['Rahu Kaal [per is-now]', 'Yamaganda [per]', 'Abhijit Muhurta [per]', 'Gulika Kaal [per]']);
    expect(dialCaption(dayAt(now), 'kaal', now, tz)).toBe('07:30–09:00 · Rahu Kaal');
  });

  it('after sunset: every row is past and the clear row closes the list', () => {
    const now = at(13);
    expect(kaalRows(markup(now))).toEqual([
      'Rahu Kaal [per is-past]',
      'Yamaganda [per is-past]',
      'Abhijit Muhurta [per is-past]',
      'Gulika Kaal [per is-past]',
      'clear: clear for the rest of this Vedic day',
    ]);
    expect(dialCaption(dayAt(now), 'kaal', now, tz)).toBe('No kaal window open for the rest of this Vedic day');
  });

  it('before the first window the clear row comes first and names it', () => {
    const now = at(0.25); // 06:15
    expect(kaalRows(markup(now))[0]).toBe('clear: clear for 1h 15m — then Rahu Kaal');
    expect(dialCaption(dayAt(now), 'kaal', now, tz)).toBe('No kaal window open · next is Rahu Kaal at 07:30');
  });

  it('between windows the clear row sits at the gap; Abhijit overlapping Yamaganda keeps start order', () => {
    expect(kaalRows(markup(at(4)))).toEqual([
      'Rahu Kaal [per is-past]',
      'clear: clear for 30m 00s — then Yamaganda',
      'Yamaganda [per]',
      'Abhijit Muhurta [per]',
      'Gulika Kaal [per]',
    ]);
    // inside only Abhijit, and inside both: no clear row either way
    for (const now of [at(6.2), at(5.8)]) expect(kaalRows(markup(now)).some((r) => r.startsWith('clear'))).toBe(false);
    expect(dialCaption(dayAt(at(5.8)), 'kaal', at(5.8), tz)).toBe('10:30–12:00 · Yamaganda');
    expect(dialCaption(dayAt(at(6.2)), 'kaal', at(6.2), tz)).toBe('11:36–12:24 · Abhijit Muhurta');
  });
});

describe('Kaala tab: dial card and captions', () => {
  it.each([
    ['hora', at(2.5), '08:00–09:00 · hora 3 of 24'],
    ['choghadiya', at(2.5), '07:30–09:00 · day choghadiya 2 of 8'],
    ['choghadiya', at(13), '18:00–19:30 · night choghadiya 1 of 8'],
    ['nonsense', at(2.5), '08:00–09:00 · hora 3 of 24'],
    ['hora', at(25), 'outside the computed day'],
  ])('mode %s at %s reads %s', (mode, now, caption) => {
    expect(dialCaption(dayAt(now), mode as DialMode, now, tz)).toBe(caption);
  });

  it('writes the mode title, the day span, the chosen mode button and the caption', () => {
    const html = markup(at(2.5), { dialMode: 'choghadiya' });
    expect(html.indexOf('id="cal-host"')).toBeLessThan(html.indexOf('dial-card'));
    const lbl = elements(html, 'span')
      .filter((s) => s.attrs.class?.startsWith('lbl'))
      .map((s) => s.text);
    expect(lbl.slice(0, 2)).toEqual(['Choghadiya · 8 by day, 8 by night', '06:00 → Tue 06:00']);
    const buttons = elements(html, 'button').filter((b) => 'data-dial' in b.attrs);
    expect(buttons.map((b) => [b.attrs['data-dial'], b.text, b.attrs.class])).toEqual([
      ['hora', 'Hora', 'seg-btn'],
      ['choghadiya', 'Choghadiya', 'seg-btn is-on'],
      ['kaal', 'Kaal', 'seg-btn'],
    ]);
    expect(elements(html, 'span').find((s) => s.attrs.class === 'hn-sub')?.text).toBe('07:30–09:00 · day choghadiya 2 of 8');
    expect(html).toContain('class="dial"');
  });
});

describe('Kaala tab: Sun and Moon, panchang, choghadiyas', () => {
  const cells = (html: string) =>
    [...html.matchAll(/<div class="kv-cell">(.*?)<\/div>/g)].map((m) => elements(m[1], 'span').map((s) => s.text));

  it('shows times, a dash for a missing moonrise and the day and night lengths', () => {
    const html = markup(at(2.5));
    expect(cells(html).slice(0, 4)).toEqual([
      ['Sunrise', '06:00'],
      ['Sunset', '18:00'],
      ['Moonrise', '—'],
      ['Moonset', '09:15'],
    ]);
    expect(html).toContain('Sun &amp; Moon');
    expect(html).toContain('Day 12h 00m · night 12h 00m · currently daytime');
  });

  it('shows the limbs with their ends, "now" while live and "at" for a previewed day', () => {
    const live = markup(at(2.5));
    expect(cells(live).slice(4)).toEqual([
      ['Tithi', 'Shukla Saptami', 'till 15:00'],
      ['Nakshatra', 'Purva Phalguni · 3', 'till —'],
      ['Yoga', 'Siddhi', 'till Tue 02:00'],
      ['Karana', 'Vanija', 'till 08:00'],
      ['Vara', 'Somavara', 'Monday'],
    ]);
    expect(live).toContain('<span class="lbl mono">now 08:30</span>');
    const preview = markup(at(6), { live: false });
    expect(preview).toContain('<span class="lbl mono">at 12:00</span>');
  });

  it('an end on another calendar day of the place carries its weekday', () => {
    // 16:45 in Kolkata on Saturday 14 March 2026: tithi, nakshatra and yoga end on Sunday morning, the karana that evening
    const now = new Date(Date.UTC(2026, 2, 14, 11, 15));
    const html = kaalaMarkup({ dayTimes: dayTimes(now, KOLKATA), limbs: panchangAt(now), now, tz: 'Asia/Kolkata' }).text;
    const ends = cells(html)
      .slice(4, 8)
      .map((c) => c[2]);
    expect(ends).toEqual(['till Sun 09:16', 'till Sun 04:49', 'till Sun 10:25', 'till 20:49']);
  });

  it.each([
    // Thursday 17 December 2026 at Hyderabad, read at its noon: the moonset falls after midnight
    ['read in its own day', '2026-12-17T06:30:00Z', '06:39 → Fri 06:39', ['06:39', '17:44', '12:11', 'Fri 00:38']],
    // Friday 03:00, before sunrise, the day shown is still Thursday's: every time is dated
    ['read before the next sunrise', '2026-12-17T21:30:00Z', 'Thu 06:39 → Fri 06:39', ['Thu 06:39', 'Thu 17:44', 'Thu 12:11', 'Fri 00:38']],
  ])('a time on another day than the one shown carries its weekday: %s', (_name, iso, span, sunMoon) => {
    const now = new Date(iso);
    const html = kaalaMarkup({ dayTimes: dayTimes(now, HYDERABAD), limbs: panchangAt(now), now, tz: 'Asia/Kolkata' }).text;
    expect(
      cells(html)
        .slice(0, 4)
        .map((c) => c[1]),
    ).toEqual(sunMoon);
    expect(elements(html, 'span').find((s) => s.attrs.class === 'lbl mono')?.text).toBe(span);
  });

  it.each([
    ['midnightSun', 'The Sun does not set today (midnight sun); the hours are counted from 06:00.'],
    ['polarNight', 'The Sun does not rise today (polar night); the hours are counted from 06:00.'],
  ] as const)('a %s day shows no sunrise or sunset and says why', (polar: PolarKind, note) => {
    const d = dayAt(at(2.5));
    const dayTimes: DayTimes = { ...d, day: { ...d.day, degenerate: true, polar, sun: { rise: null, set: null } } };
    const html = kaalaMarkup({ ...options(at(2.5)), dayTimes }).text;
    expect(cells(html).slice(0, 2)).toEqual([
      ['Sunrise', '—'],
      ['Sunset', '—'],
    ]);
    const sunMoon = card(html, 'Sun &amp; Moon');
    expect(elements(sunMoon, 'p')[0]?.text).toBe(note);
    expect(sunMoon).not.toContain('18:00');
  });

  it('lists eight day and eight night choghadiyas with colour and quality, judged at the instant', () => {
    const html = markup(at(2.5));
    const chogh = card(html, 'Choghadiya');
    const rows = [...chogh.matchAll(/<div class="(per[^"]*)" style="--pc:([^"]*)">.*?<span class="per-name">(\w+) <small>(\w+)<\/small>/g)];
    expect(rows).toHaveLength(16);
    expect(rows.slice(0, 3).map((m) => [m[1], m[2], m[3], m[4]])).toEqual([
      ['per is-past', 'var(--q-best)', 'Amrit', 'best'],
      ['per is-now', 'var(--q-bad)', 'Kaal', 'bad'],
      ['per', 'var(--q-good)', 'Shubh', 'good'],
    ]);
    expect(chogh.indexOf('>night<')).toBeGreaterThan(chogh.indexOf(rows[7][0]));
    expect(chogh.indexOf('>night<')).toBeLessThan(chogh.indexOf(rows[8][0]));
  });
});
