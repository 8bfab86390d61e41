import { describe, expect, it, vi } from 'vitest';
import type { ForecastBar } from '../../analysis';
import type { Profile } from '../../profiles/profiles';
import { SnapshotCaches } from './caches';
import { forecastSeries } from './forecastSeries';

const ASHA: Profile = { id: 'p-asha', name: 'Asha', lagnaSign: 4, moonSign: 3, updatedAt: 1, birth: null };
const NOW = new Date(2026, 2, 9, 10, 10);

function caches(series: (...args: Parameters<typeof forecastSeries>) => ForecastBar[]) {
  const queue: (() => void)[] = [];
  const c = new SnapshotCaches(series, (work) => queue.push(work));
  const flush = () => queue.splice(0).forEach((w) => w());
  return { c, flush, queue };
}

describe('the outlook cache', () => {
  it('shows busy at once, fills after the paint, and keeps the series for the same key', () => {
    const bars = [{ score: 50 }] as ForecastBar[];
    const series = vi.fn(() => bars);
    const { c, flush } = caches(series);
    const done = vi.fn();
    c.refreshOutlook(ASHA, NOW, done);
    expect(c.outlook).toMatchObject({ busy: true, series: [], range: '7d' });
    flush();
    expect(c.outlook).toMatchObject({ busy: false, series: bars });
    expect(done).toHaveBeenCalledTimes(1);
    c.refreshOutlook(ASHA, new Date(NOW.getTime() + 30_000), done);
    expect(c.outlook.busy).toBe(false);
    c.refreshOutlook({ ...ASHA, updatedAt: 2 }, NOW, done);
    flush();
    expect(series).toHaveBeenCalledTimes(2);
  });

  it('a failing forecast leaves an empty series under its key; a newer key wins over an older pending one', () => {
    const series = vi.fn((_p: unknown, range: string): ForecastBar[] => {
      if (range === '7m') throw new Error('no');
      return [];
    });
    const { c, flush } = caches(series);
    c.refreshOutlook(ASHA, NOW, () => {}, { range: '7m' });
    c.refreshOutlook(ASHA, NOW, () => {}, { range: 'custom', from: '2026-03-09', to: '2026-04-08' });
    flush();
    expect(series).toHaveBeenCalledTimes(1);
    expect(c.outlook).toMatchObject({ range: 'custom', from: '2026-03-09', to: '2026-04-08', busy: false });
    c.refreshOutlook(ASHA, NOW, () => {}, { range: '7m' });
    flush();
    expect(c.outlook).toMatchObject({ range: '7m', series: [], busy: false });
    const key = c.outlook.key;
    c.refreshOutlook(ASHA, NOW, () => {});
    expect(c.outlook.key).toBe(key);
    expect(series).toHaveBeenCalledTimes(2);
  });

  it('no profile: an empty series, range and dates kept', () => {
    const { c } = caches(() => []);
    c.refreshOutlook(null, NOW, () => {}, { range: 'custom', from: '2026-03-09', to: '2026-03-20' });
    expect(c.outlook).toEqual({ key: null, range: 'custom', from: '2026-03-09', to: '2026-03-20', series: [], busy: false });
  });
});

describe('the area-reading cache', () => {
  it('keeps the day reading within the local hour and the month reading within the month', () => {
    const { c } = caches(() => []);
    c.refreshAreaReading(ASHA, new Date(2026, 2, 9, 10, 10));
    const first = c.area;
    c.refreshAreaReading(ASHA, new Date(2026, 2, 9, 10, 59, 30));
    expect(c.area.data).toBe(first.data);
    expect(c.area.key).toBe(first.key);
    c.refreshAreaReading(ASHA, new Date(2026, 2, 9, 11, 0));
    expect(c.area.key).toBe('p-asha|1|day|2026-03-09T11');
    c.refreshAreaReading(ASHA, new Date(2026, 2, 9, 11, 0), 'month');
    expect(c.area.key).toBe('p-asha|1|month|2026-03');
    c.refreshAreaReading(ASHA, new Date(2026, 2, 28, 9, 0));
    expect([c.area.key, c.area.span]).toEqual(['p-asha|1|month|2026-03', 'month']);
    c.refreshAreaReading({ ...ASHA, updatedAt: 5 }, new Date(2026, 2, 28, 9, 0));
    expect(c.area.key).toBe('p-asha|5|month|2026-03');
  });
});

describe('forecastSeries', () => {
  it('reads custom dates as local days at local noon', () => {
    const bars = forecastSeries(ASHA, 'custom', { from: '2026-03-09', to: '2026-03-12' }, NOW);
    expect(bars.map((b) => b.at.getTime())).toEqual([9, 10, 11].map((d) => new Date(2026, 2, d, 12).getTime()));
    expect(forecastSeries(ASHA, 'custom', { from: '2026-03-12', to: '2026-03-09' }, NOW)).toEqual([]);
  });
});

describe('the work a render shares with the caches', () => {
  it('reads the area reading and the outlook through the render reader of the same profile only', async () => {
    const { profileReader, readingBasis } = await import('../../analysis');
    const { skySnapshot } = await import('../../engine');
    const basisOf = vi.fn(readingBasis);
    const skyAt = vi.fn(skySnapshot);
    const reader = profileReader(ASHA, { basisOf, skyAt });
    const series = vi.fn((..._: Parameters<typeof forecastSeries>): ForecastBar[] => []);
    const { c, flush } = caches(series);
    c.refreshAreaReading(ASHA, NOW, 'day', reader);
    expect(c.area.data?.areas.length).toBe(6);
    expect([basisOf.mock.calls.length, skyAt.mock.calls.length > 0]).toEqual([1, true]);
    c.refreshOutlook(ASHA, NOW, () => undefined, {}, reader);
    flush();
    expect(series.mock.calls[0][0]).toBe(reader);
    // a reader of another profile (or of the same one before an edit) is not this profile's
    const edited = { ...ASHA, updatedAt: 2 };
    c.refreshOutlook(edited, NOW, () => undefined, {}, reader);
    flush();
    expect(series.mock.calls[1][0]).toBe(edited);
  });
});
