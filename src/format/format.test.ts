import { describe, expect, it } from 'vitest';
import {
  format,
  formatterFor,
  time,
  timeSec,
  dayMon,
  dayMonYear,
  monYear,
  weekdayDate,
  dayOf,
  endTime,
  timeOn,
  timeSpanOn,
  duration,
  daysLeft,
  escapeHtml,
  wrapText,
  ordinal,
} from './format';
import { html, raw } from './html';

// 2026-03-07 18:35:09 UTC = 00:05:09 on 8 March in Kolkata (+05:30).
const T = new Date(Date.UTC(2026, 2, 7, 18, 35, 9));

describe('date forms in the place zone', () => {
  it.each([
    [time, 'Asia/Kolkata', '00:05'],
    [time, 'Europe/London', '18:35'],
    [timeSec, 'Asia/Kolkata', '00:05:09'],
    [dayMon, 'Asia/Kolkata', '08 Mar'],
    [dayMon, 'America/New_York', '07 Mar'],
    [dayMonYear, 'Asia/Kolkata', '08 Mar 2026'],
    [monYear, 'Asia/Kolkata', 'Mar 2026'],
    [weekdayDate, 'Asia/Kolkata', 'Sun 08 Mar'],
  ])('%#: %s', (fn, tz, want) => {
    expect(fn(T, tz)).toBe(want);
  });

  it('midnight reads 00, never 24', () => {
    for (let m = 0; m < 60; m += 7) {
      const t = new Date(Date.UTC(2026, 0, 1, 18, 30 + m));
      expect(time(t, 'Asia/Kolkata')).toMatch(/^(00|01):\d\d$/);
    }
  });

  it('a missing instant or 0 reads a dash in every form', () => {
    for (const fn of [time, timeSec, dayMon, dayMonYear, monYear, weekdayDate]) {
      expect(fn(null, 'Asia/Kolkata')).toBe('—');
      expect(fn(undefined, 'Asia/Kolkata')).toBe('—');
      expect(fn(0, 'Asia/Kolkata')).toBe('—');
    }
  });

  it('a rejected zone formats in the computer zone and is built once', () => {
    const local = new Intl.DateTimeFormat('en-GB', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(T);
    expect(time(T, 'Mars/Olympus')).toBe(local);
    const f = formatterFor('Mars/Olympus', { hour: '2-digit' });
    expect(formatterFor('Mars/Olympus', { hour: '2-digit' })).toBe(f);
  });
});

describe('endTime', () => {
  // 16:45 on Monday 9 March 2026 in Kolkata
  const at = new Date(Date.UTC(2026, 2, 9, 11, 15));
  const ist = (d: number, h: number, m: number) => new Date(Date.UTC(2026, 2, d, h - 5, m - 30));
  it.each([
    ['later the same day', ist(9, 23, 59), 'Asia/Kolkata', '23:59'],
    ['earlier the same day', ist(9, 0, 0), 'Asia/Kolkata', '00:00'],
    ['the next morning', ist(10, 9, 42), 'Asia/Kolkata', 'Tue 09:42'],
    ['at the next midnight', ist(10, 0, 0), 'Asia/Kolkata', 'Tue 00:00'],
    ['the day before', ist(8, 23, 0), 'Asia/Kolkata', 'Sun 23:00'],
    ['in two days', ist(11, 15, 12), 'Asia/Kolkata', 'Wed 15:12'],
    // past midnight in Kolkata, still the same evening in London
    ['the zone decides the day', ist(10, 0, 30), 'Europe/London', '19:00'],
  ])('%s: %s reads %s', (_case, end, tz, want) => {
    expect(endTime(end, at, tz)).toBe(want);
  });

  it('a missing end reads a dash', () => {
    expect(endTime(null, at, 'Asia/Kolkata')).toBe('—');
  });

  it("against no day every time is dated; a span dates its end only off its start's day", () => {
    const tz = 'Asia/Kolkata';
    expect(timeOn(ist(9, 6, 39), null, tz)).toBe('Mon 06:39');
    expect(timeOn(ist(9, 6, 39), dayOf(at, tz), tz)).toBe('06:39');
    expect(timeOn(undefined, null, tz)).toBe('—');
    expect(timeSpanOn(ist(9, 23, 10), ist(10, 0, 46), dayOf(at, tz), tz)).toBe('23:10–Tue 00:46');
    expect(timeSpanOn(ist(10, 0, 46), ist(10, 2, 20), null, tz)).toBe('Tue 00:46–02:20');
    expect(dayOf(new Date(NaN), tz)).toBeNull();
  });
});

describe('duration', () => {
  it.each([
    [null, '—'],
    [NaN, '—'],
    [Infinity, '—'],
    [-1, 'now'],
    [0, '0s'],
    [9_000, '9s'],
    [59_999, '59s'],
    [65_000, '1m 05s'],
    [3_725_000, '1h 02m'],
    [86_400_000, '1d 00h'],
    [90_061_000, '1d 01h'],
  ])('%s ms reads %s', (ms, want) => {
    expect(duration(ms as number)).toBe(want);
  });
});

describe('daysLeft', () => {
  const D = 86_400_000;
  it.each([
    [null, '—'],
    [150 * D, '150d'],
    [99.96 * D, '100.0d'],
    [12.34 * D, '12.3d'],
    [1.04 * D, '1.0d'],
    [0.5 * D, '12h 00m'],
    [-5, 'now'],
  ])('%s ms reads %s', (ms, want) => {
    expect(daysLeft(ms as number)).toBe(want);
  });
});

describe('escapeHtml and the html template', () => {
  it('replaces the five markup characters', () => {
    expect(escapeHtml(`<a href="x">Tom & Jerry's</a>`)).toBe('&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;');
    expect(escapeHtml(null)).toBe('');
    expect(escapeHtml(42)).toBe('42');
  });

  it('escapes values by default and keeps nested html, arrays and raw', () => {
    const name = '<img src=x onerror=alert(1)>';
    const items = ['a&b', html`<i>${'<'}</i>`];
    const out = html`<p title="${name}">${name}${items}${raw('<br>')}${null}${false}</p>`.text;
    expect(out).toBe('<p title="&lt;img src=x onerror=alert(1)&gt;">&lt;img src=x onerror=alert(1)&gt;a&amp;b<i>&lt;</i><br></p>');
  });
});

describe('wrapText', () => {
  it.each([
    ['abcd efgh ijkl', 10, '  ', 'abcd efgh\n  ijkl'],
    ['a'.repeat(30), 10, '', 'a'.repeat(30)],
    ['  one \n two\tthree  ', 78, '', 'one two three'],
    ['', 10, '> ', ''],
    ['aaaa bbbb cccc dddd', 9, '> ', 'aaaa bbbb\n> cccc\n> dddd'],
  ])('%j at %i with prefix %j', (text, width, prefix, want) => {
    expect(wrapText(text, width, prefix)).toBe(want);
  });
});

describe('ordinal', () => {
  it.each([
    [0, '0th'],
    [1, '1st'],
    [2, '2nd'],
    [3, '3rd'],
    [4, '4th'],
    [11, '11th'],
    [12, '12th'],
    [13, '13th'],
    [21, '21st'],
    [22, '22nd'],
    [101, '101st'],
    [111, '111th'],
    [112, '112th'],
    [-1, '-1st'],
    [2.5, '2.5nd'],
  ])('%s → %s', (n, want) => {
    expect(ordinal(n)).toBe(want);
  });
});

it('the format record holds exactly the eleven operations', () => {
  expect(Object.keys(format)).toEqual([
    'time',
    'timeSec',
    'dayMon',
    'dayMonYear',
    'monYear',
    'weekdayDate',
    'duration',
    'daysLeft',
    'escapeHtml',
    'wrapText',
    'ordinal',
  ]);
});
