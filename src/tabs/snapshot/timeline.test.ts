import { describe, expect, it } from 'vitest';
import { at, dayAt, H } from '../../engine/testing/day';
import { cutAround, hourTicks, todayTimelineCard } from './timeline';

const segs = (markup: string, track: string) =>
  [
    ...(markup.split(`tdl-track ${track}`)[1]?.split('</div>')[0] ?? '').matchAll(
      /<span class="tdl-seg ([^"]*)" style="([^"]*)"[^>]*><span>([^<]*)</g,
    ),
  ].map((m) => `${m[3]} ${m[1]} ${m[2]}`);

describe('day timeline', () => {
  it('cuts Abhijit around Yamaganda and drops a remnant of a minute or less', () => {
    const abhijit = { name: 'Abhijit Muhurta', tone: 'good', start: 5.6 * H, end: 6.4 * H };
    expect(cutAround([abhijit], [{ start: 4.5 * H, end: 6 * H }])).toEqual([{ ...abhijit, start: 6 * H }]);
    expect(cutAround([abhijit], [{ start: 5.6 * H + 60_000, end: 6.4 * H - 60_000 }])).toEqual([]);
    expect(cutAround([abhijit], [{ start: 7 * H, end: 8 * H }])).toEqual([abhijit]);
  });

  it('by day: the kaal track sorted, Abhijit only outside Yamaganda, past and now by the instant', () => {
    const card = todayTimelineCard(dayAt(at(5)), 'UTC', at(5)).text;
    expect(segs(card, 'is-kaal')).toEqual([
      'Rahu is-bad is-past left:12.50%;width:12.50%',
      'Yamaganda is-bad is-now left:37.50%;width:12.50%',
      'Abhijit is-good is-narrow left:50.00%;width:3.33%',
      'Gulika is-bad left:62.50%;width:12.50%',
    ]);
    expect(card).toContain('<div class="tdl-caption">Now · ');
    expect(card).toContain('in <span class="is-bad">Yamaganda</span> till 12:00');
  });

  it('after sunset: the night span, an empty kaal track and sunset first', () => {
    const card = todayTimelineCard(dayAt(at(13)), 'UTC', at(13)).text;
    expect(card).toContain('<span class="tdl-empty">reckoned in daylight</span>');
    expect(card).toMatch(/<div class="sn-ends"><span>sunset <b>18:00<\/b><\/span><span>sunrise <b>Tue 06:00<\/b>/);
    expect(segs(card, 'is-hora')).toHaveLength(12);
  });

  it("a window ending past the place's midnight carries the weekday of its end", () => {
    // 11:00 UTC is 23:00 at UTC+12; Yamaganda ends at 12:00 UTC, Tuesday's 00:00 there
    const card = todayTimelineCard(dayAt(at(5)), 'Etc/GMT-12', at(5)).text;
    expect(card).toContain('in <span class="is-bad">Yamaganda</span> till Tue 00:00');
  });

  it.each([
    ['midnightSun', 'The Sun does not set today (midnight sun); the hours are counted from 06:00.'],
    ['polarNight', 'The Sun does not rise today (polar night); the hours are counted from 06:00.'],
  ] as const)('a %s day names no sunrise or sunset, by day or by night', (polar, note) => {
    for (const now of [at(5), at(13)]) {
      const d = dayAt(now);
      const card = todayTimelineCard({ ...d, day: { ...d.day, degenerate: true, polar, sun: { rise: null, set: null } } }, 'UTC', now).text;
      expect(card).not.toMatch(/sunrise|sunset/);
      expect(card).toContain(`<span class="lbl">Today, from 06:00</span>`);
      expect(card).toContain(`<div class="sn-ends"><span class="sn-ends-note">${note}</span></div>`);
    }
  });

  it('ticks on whole hours of a half-hour zone, major at hours divisible by 3', () => {
    // 06:00 UTC is 11:30 in Kolkata: the first whole hour is 12:00 there, 06:30 UTC
    const ticks = hourTicks({ start: at(0).getTime(), end: at(12).getTime() }, 'Asia/Kolkata');
    expect(ticks[0]).toEqual({ at: at(0.5).getTime(), major: true });
    expect(ticks).toHaveLength(12);
    expect(ticks.filter((t) => t.major).map((t) => (t.at - at(0).getTime()) / H)).toEqual([0.5, 3.5, 6.5, 9.5]);
  });

  it.each([
    // Lord Howe Island turns its clock back half an hour at 02:00 on 5 April 2026, forward at 02:00 on 4 October
    ['back', Date.UTC(2026, 3, 4, 8), Date.UTC(2026, 3, 4, 19, 30), ['19', '20', '21', '22', '23', '00', '01', '02', '03', '04', '05']],
    ['forward', Date.UTC(2026, 9, 3, 8), Date.UTC(2026, 9, 3, 19), ['19', '20', '21', '22', '23', '00', '01', '03', '04', '05']],
  ])('keeps the ticks on whole hours across a half-hour change of the clock (%s)', (_way, start, end, hours) => {
    const clock = new Intl.DateTimeFormat('en-GB', {
      timeZone: 'Australia/Lord_Howe',
      hour: '2-digit',
      minute: '2-digit',
      hourCycle: 'h23',
    });
    const ticks = hourTicks({ start, end }, 'Australia/Lord_Howe');
    const shown = ticks.map((t) => clock.format(t.at));
    expect(
      shown.every((x) => x.endsWith(':00')),
      shown.join(' '),
    ).toBe(true);
    expect(shown.map((x) => x.slice(0, 2))).toEqual(hours);
    expect(ticks.filter((t) => t.major).map((t) => clock.format(t.at))).toEqual(shown.filter((x) => Number(x.slice(0, 2)) % 3 === 0));
  });

  it('a day with no sunrise shows the hint card', () => {
    const d = { ...dayAt(at(1)), day: { ...dayAt(at(1)).day, sunrise: null as unknown as Date } };
    expect(todayTimelineCard(d, 'UTC', at(1)).text).toContain('No sunrise to count from at this place today.');
  });
});
