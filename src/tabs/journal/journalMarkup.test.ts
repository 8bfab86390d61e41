import { describe, expect, it } from 'vitest';
import { elements } from '../../drawings/testing/markup';
import type { ChoghadiyaSlot, DayTimes, GrahaKey, Hora, KaalWindows } from '../../engine';
import { entryCount, horaOverlaps, journalMarkup, journalParts, type JournalOptions } from './journalMarkup';

// Unequal horas: 12 day horas of 65 minutes from 06:00 UTC, 12 night horas of 55 minutes.
const M = 60000;
const T0 = Date.UTC(2026, 2, 9, 6, 0);
const min = (m: number) => new Date(T0 + m * M);
const LORDS: GrahaKey[] = ['moon', 'saturn', 'jupiter', 'mars', 'sun', 'venus', 'mercury'];
const edges = [...Array.from({ length: 12 }, (_, i) => i * 65), ...Array.from({ length: 13 }, (_, i) => 780 + i * 55)];
const horas: Hora[] = Array.from({ length: 24 }, (_, i) => ({
  index: i,
  lord: LORDS[i % 7],
  start: min(edges[i]),
  end: min(edges[i + 1]),
  isDay: i < 12,
}));
const choghadiya: ChoghadiyaSlot[] = Array.from({ length: 16 }, (_, i) => {
  const len = i < 8 ? 97.5 : 82.5;
  const start = i < 8 ? i * len : 780 + (i - 8) * len;
  const kinds = [
    ['Amrit', 'best'],
    ['Kaal', 'bad'],
    ['Shubh', 'good'],
  ] as const;
  const [name, quality] = kinds[i % 3];
  return { index: i % 8, isDay: i < 8, start: min(start), end: min(start + len), name, lord: 'sun', quality };
});
const kaal: KaalWindows = {
  // Rahu Kaal ends 10 minutes into hora 2 (130–195); Yamaganda ends exactly where hora 4 starts (260)
  rahu: { name: 'Rahu Kaal', tone: 'bad', start: min(45), end: min(140) },
  yamaganda: { name: 'Yamaganda', tone: 'bad', start: min(165), end: min(260) },
  gulika: { name: 'Gulika Kaal', tone: 'bad', start: min(585), end: min(680) },
  abhijit: { name: 'Abhijit Muhurta', tone: 'good', start: min(364), end: min(416) },
};
const d = { day: { sunrise: min(0), sunset: min(780), nextSunrise: min(1440) }, horas, choghadiya, kaal } as unknown as DayTimes;

const options = (extra: Partial<JournalOptions> = {}): JournalOptions => ({
  d,
  entries: [],
  date: new Date(T0),
  now: min(360), // 12:00, inside hora 5 (325–390)
  tz: 'UTC',
  ...extra,
});

/** Row attributes and their notes' texts, in order. */
function rows(html: string) {
  return html
    .split(/(?=<div class="jr(?: is-now)?" data-slot=)/)
    .slice(1)
    .map((r) => ({
      slot: Number(/data-slot="(\d+)"/.exec(r)?.[1]),
      now: r.startsWith('<div class="jr is-now"'),
      time: elements(r, 'span').find((s) => s.attrs.class === 'jr-time')?.text,
      chips: elements(r, 'span')
        .filter((s) => s.attrs.class?.startsWith('chip'))
        .map((s) => `${s.text}|${s.attrs['data-learn'] ?? s.attrs.class}`),
    }));
}

describe('journal rows', () => {
  it('lays out a past day as its 24 horas with the hora holding the reading instant current', () => {
    const html = journalMarkup(options(), false).text;
    const r = rows(html);
    expect(r.map((x) => x.slot)).toEqual(Array.from({ length: 24 }, (_, i) => i));
    expect(r.filter((x) => x.now).map((x) => x.slot)).toEqual([5]);
    expect([r[0].time, r[1].time, r[12].time, r[13].time]).toEqual(['06:00', '07:05', '19:00', '19:55']);
    expect(html).toContain('Journal · Mon 09 Mar');
    expect(html).toContain(
      '<span class="jr-lord" data-learn="graha:jupiter" role="button" tabindex="0"><span class="jr-glyph">♃</span> Guru</span>',
    );
    expect(html).toContain('style="--g:var(--g-jupiter)"');
  });

  it('names the Vedic day it lays out, and before sunrise until when; times past midnight carry their weekday', () => {
    const title = (o: JournalOptions) => elements(journalMarkup(o, false).text, 'span').find((x) => x.attrs.class === 'jr-title')?.text;
    expect(title(options())).toBe('Journal · Mon 09 Mar');
    // Tuesday 03:00, before its sunrise: the rows and the notes are Monday's Vedic day
    const night = options({ date: min(1260), now: min(1260), entries: [{ id: 'e1', slot: 22, at: min(1260).getTime(), text: 'late' }] });
    expect(title(night)).toBe('Journal · Mon 09 Mar · until sunrise Tue 06:00');
    const html = journalMarkup(night, false).text;
    expect(
      rows(html)
        .map((r) => r.time)
        .filter((_, i) => [0, 12, 21, 23].includes(i)),
    ).toEqual(['06:00', '19:00', 'Tue 03:15', 'Tue 05:05']);
    expect(elements(html, 'span').find((x) => x.attrs.class === 'jr-at')?.text).toBe('Tue 03:00');
  });

  it('shows the choghadiyas and kaal windows that overlap each hora; touching ends do not count', () => {
    const r = rows(journalMarkup(options(), false).text);
    expect(r[2].chips).toEqual(['Kaal|time:choghadiya', 'Rahu|time:rahukaal', 'Yamaganda|time:yamaganda']);
    expect(r[4].chips).toEqual(['Shubh|time:choghadiya', 'Amrit|time:choghadiya']); // Yamaganda ends as hora 4 begins
    expect(r[5].chips).toEqual(['Amrit|time:choghadiya', 'Abhijit|time:abhijit']);
    expect(r[13].chips.at(-1)).toBe('night|chip jr-chip dim');
    expect([8, 9].map((i) => horaOverlaps(horas[i], d).kaals.map((w) => w.name))).toEqual([[], ['Gulika Kaal']]); // Gulika starts as hora 9 does
    const cls = (html: string) =>
      elements(html, 'span')
        .filter((s) => s.attrs.class?.includes('jr-chip'))
        .map((s) => s.attrs.class);
    expect(cls(journalMarkup(options(), false).text)).toEqual(expect.arrayContaining(['chip jr-chip good', 'chip jr-chip bad']));
  });

  it.each([
    ['midnightSun', 'The Sun does not set today (midnight sun); the hours are counted from 06:00.', 0],
    ['polarNight', 'The Sun does not rise today (polar night); the hours are counted from 06:00.', 24],
  ] as const)('on a %s day says so in the head and marks night by the Sun, not by the 18:00 of its cut', (polar, note, nights) => {
    const H = 3_600_000;
    const day = {
      degenerate: true,
      polar,
      sun: { rise: null, set: null },
      sunrise: min(0),
      sunset: min(720),
      nextSunrise: min(1440),
      dayLength: 12 * H,
      nightLength: 12 * H,
    };
    const html = journalMarkup(options({ d: { ...d, day } }), false).text;
    expect(elements(html, 'p')[0]?.text).toContain(`not just the clock. ${note} Dictation`);
    expect(rows(html).filter((r) => r.chips.includes('night|chip jr-chip dim'))).toHaveLength(nights);
  });

  it('files each note under its hora in list order, escaped, with its time and delete button', () => {
    const entries = [
      { id: 'e1', slot: 3, at: min(200).getTime(), text: 'first' },
      { id: 'e2', slot: 1, at: min(300).getTime(), text: 'filed later in an earlier hora' },
      { id: 'e3', slot: 3, at: min(210).getTime(), text: '<b>not bold</b> & "quoted"' },
    ];
    const html = journalMarkup(options({ entries }), false).text;
    const row3 = html.slice(html.indexOf('data-slot="3"'), html.indexOf('data-slot="4"'));
    expect(
      elements(row3, 'div')
        .filter((x) => x.attrs.class === 'jr-text')
        .map((x) => x.text),
    ).toEqual(['first', '<b>not bold</b> & "quoted"']);
    expect(row3).toContain('&lt;b&gt;not bold&lt;/b&gt; &amp; &quot;quoted&quot;');
    expect(row3).not.toContain('<b>');
    expect(row3).toContain(
      '<span class="jr-at">09:30</span><button class="jr-del" type="button" data-del="e3" aria-label="Delete entry">✕</button>',
    );
    expect(html).toContain('<span class="lbl jr-count">3 entries</span>');
  });

  it('marks a note that waits for a failed write as not saved', () => {
    const entries = [{ id: 'e1', slot: 3, at: min(200).getTime(), text: 'kept here', unsaved: true }];
    const html = journalMarkup(options({ entries }), false).text;
    expect(html).toContain('<div class="jr-entry is-unsaved" data-entry="e1">');
    expect(html).toContain('<span class="jr-unsaved" title="This note is not saved yet">not saved</span>');
  });

  it('draws a long note cut, with a button that shows it whole, and whole when asked', () => {
    const text = '<'.repeat(1500);
    const entries = [{ id: 'e1', slot: 3, at: min(200).getTime(), text }];
    const texts = (html: string) =>
      elements(html, 'div')
        .filter((x) => x.attrs.class === 'jr-text')
        .map((x) => x.text);
    const cut = journalMarkup(options({ entries }), false).text;
    expect(texts(cut)).toEqual(['<'.repeat(1000) + '…']);
    expect(cut).toContain('<button class="btn ghost jr-more" type="button" data-more="e1">Show the whole note (1,500 characters)</button>');
    const whole = journalMarkup(options({ entries }), false, new Set(['e1'])).text;
    expect(texts(whole)).toEqual([text]);
    expect(whole).toContain('data-more="e1">Show less</button>');
  });

  it.each([
    [0, '0 entries'],
    [1, '1 entry'],
    [2, '2 entries'],
  ])('counts %i as %s', (n, text) => expect(entryCount(n)).toBe(text));

  it('offers dictation only where the page can: the hint and the microphone buttons follow', () => {
    const on = journalMarkup(options(), true).text;
    expect(on).toContain('Use 🎙 to dictate; the text is transcribed by the system speech engine and stays on this machine.');
    expect(on.match(/class="icon-btn jr-mic" type="button" data-mic="\d+" title="Dictate" aria-label="Dictate">🎙</g)).toHaveLength(24);
    const off = journalMarkup(options(), false).text;
    expect(off).toContain('Dictation is unavailable in this webview, so only typing is offered.');
    expect(off).not.toContain('jr-mic');
    expect(off).toContain('<textarea class="jr-input" rows="1" dir="auto" data-write="0" placeholder="Note for this hora…"></textarea>');
  });

  it('draws each note as a part of its own, so a note filed leaves the others of its row as they were drawn', () => {
    const note = (i: number, id = `e${i}`) => ({ id, slot: 3, at: min(200 + i).getTime(), text: `note ${i}` });
    const before = journalParts(options({ entries: [note(0), note(1), note(2, 'e1')] }), false);
    const after = journalParts(options({ entries: [note(0), note(1), note(2, 'e1'), note(3)] }), false);
    // the row holds stand-ins only; a second note of one id has a part of its own
    expect(after.parts.hora3.text).not.toContain('jr-entry');
    expect(
      elements(after.parts.hora3.text, 'div')
        .map((x) => x.attrs['data-part'])
        .filter(Boolean),
    ).toEqual(['note-e0', 'note-e1', 'note-e1-1', 'note-e3']);
    for (const name of ['note-e0', 'note-e1', 'note-e1-1']) expect(after.parts[name].text).toBe(before.parts[name].text);
    expect(after.parts['note-e1-1'].text).toContain('note 2');
    expect(after.parts.hora2.text).toBe(before.parts.hora2.text);
  });
});
