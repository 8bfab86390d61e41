import { describe, expect, it } from 'vitest';
import type { ForecastBar } from '../../analysis';
import { barIsNow, barLabel, forecastChart } from './forecastChart';
import { signedFixed } from './barSheet';

const DAY = 86_400_000;
const T0 = Date.UTC(2026, 2, 9, 9, 30); // 15:00 in Kolkata
const mark = { id: 'work' as const, label: 'Work', score: 50 };
const bar = (i: number, score: number, unit: 'day' | 'month' = 'day'): ForecastBar => ({
  at: unit === 'day' ? new Date(T0 + i * DAY) : new Date(Date.UTC(2026, 2 + i, 1, 9, 30)),
  unit,
  score,
  byId: {} as ForecastBar['byId'],
  high: mark,
  low: mark,
});
const opts = { range: '7d', tz: 'Asia/Kolkata', from: '', to: '', busy: false, now: new Date(T0) };
const cols = (markup: string) => [...markup.matchAll(/<button type="button" class="(sn-bar-col[^"]*)" data-bar="(\d+)"/g)].map((m) => m[1]);

describe('forecast chart', () => {
  it('equal bars: level stretch, zero-height bars, all up', () => {
    const html = forecastChart(
      [0, 1, 2].map((i) => bar(i, 50)),
      opts,
    ).text;
    expect(html).toContain('A level stretch — nothing much moves.');
    expect(html.match(/height:0\.0%/g)).toHaveLength(3);
    expect(cols(html)).toEqual(['sn-bar-col is-up is-now', 'sn-bar-col is-up', 'sn-bar-col is-up']);
  });

  it.each([
    [7, 'day', 1],
    [13, 'day', 2],
    [36, 'month', 3],
  ] as const)('%i %s bars show every %i-th label', (n, unit, step) => {
    const html = forecastChart(
      Array.from({ length: n }, (_, i) => bar(i, 40 + (i % 5) * 3, unit)),
      opts,
    ).text;
    const quiet = cols(html).map((c) => c.includes('is-quiet'));
    expect(quiet).toEqual(Array.from({ length: n }, (_, i) => i % step !== 0));
    expect(html.includes('sn-plot is-dense')).toBe(n > 12);
  });

  it('labels the bar of a previewed date, not the 24 hours that hold its noon', () => {
    // 11 March 12:00 local falls inside the bar that starts 10 March 15:00
    const noon = new Date(Date.UTC(2026, 2, 11, 6, 30));
    const series = [0, 1, 2, 3].map((i) => bar(i, 50 + i));
    expect(series.map((b) => barIsNow(b, noon, 'Asia/Kolkata'))).toEqual([false, false, true, false]);
    expect(barLabel(series[2], 'Asia/Kolkata', true)).toEqual(['Today', '11']);
    expect(barLabel(bar(0, 50, 'month'), 'Asia/Kolkata', false)).toEqual(['Mar', '’26']);
  });

  it('busy and empty states', () => {
    expect(forecastChart([], { ...opts, busy: true }).text).toContain('Working it out…');
    expect(forecastChart([], opts).text).toContain('Nothing to draw for that range.');
    expect(forecastChart([], { ...opts, range: 'custom', from: '2026-03-09', to: '2026-04-08' }).text).toMatch(
      /id="sn-from" value="2026-03-09".*id="sn-to" value="2026-04-08"/,
    );
  });

  it('signedFixed writes the minus sign', () => {
    expect([signedFixed(1.25), signedFixed(-0.5), signedFixed(0, 2)]).toEqual(['+1.3', '\u22120.5', '+0.00']);
  });
});
