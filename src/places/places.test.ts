import { describe, expect, it } from 'vitest';
import { CITIES, DEFAULT_PLACE } from './cities';
import { formatLatLon, initialPlace, isKnownTimeZone, searchCities, utcOffsetMinutes } from './places';
import { zoneAt } from './zoneAt';

describe('the city table', () => {
  it('has 232 rows, the first 152 Indian, in valid ranges', () => {
    expect(CITIES).toHaveLength(232);
    expect(new Set(CITIES.map((c) => c.name)).size).toBe(232);
    expect(CITIES.slice(0, 152).every((c) => c.tz === 'Asia/Kolkata')).toBe(true);
    expect(CITIES[152].name).toBe('Colombo');
    expect(CITIES[151].name).toBe('Port Blair');
    expect(CITIES.at(-1)?.name).toBe('Auckland');
    expect({ ...CITIES[0] }).toEqual({ ...DEFAULT_PLACE });
    for (const c of CITIES) {
      expect(Math.abs(c.lat)).toBeLessThanOrEqual(90);
      expect(Math.abs(c.lon)).toBeLessThanOrEqual(180);
    }
  });

  it('zoneAt answers null for coordinates the lookup rejects', async () => {
    expect(await zoneAt(NaN, 10)).toBeNull();
    expect(await zoneAt(95, 10)).toBeNull();
  });
});

describe('initialPlace', () => {
  it.each([
    ['Asia/Kolkata', 'Hyderabad'],
    ['Asia/Karachi', 'Karachi'],
    ['Asia/Shanghai', 'Shanghai'],
    ['America/New_York', 'New York'],
    ['America/Chicago', 'Chicago'],
    ['Europe/Kiev', 'Hyderabad'],
    ['UTC', 'Hyderabad'],
    [null, 'Hyderabad'],
  ])('%s starts at %s', (tz, name) => {
    expect(initialPlace(tz).name).toBe(name);
  });

  it('answers a copy, not the table row', () => {
    const p = initialPlace('Asia/Kolkata');
    p.name = 'changed';
    expect(CITIES[0].name).toBe('Hyderabad');
  });
});

describe('searchCities', () => {
  const names = (q: string, limit?: number) => searchCities(q, limit).map((p) => p.name);
  it.each([
    ['pur', ['Jaipur', 'Thiruvananthapuram', 'Nagpur', 'Anantapur', 'Kanchipuram', 'Solapur', 'Kolhapur', 'Jodhpur']],
    ['   ', []],
    ['', []],
    ['DELHI', ['Delhi']],
    [' new ', ['New York']],
    ['zzz', []],
  ])('%j', (q, want) => {
    expect(names(q)).toEqual(want);
  });
  it('honours a limit', () => {
    expect(names('a', 3)).toEqual(['Hyderabad', 'Bengaluru', 'Chennai']);
  });
});

// The worked values are checked in Chromium too (e2e/web/frame.test.mjs): its zone data may differ from Node's.
const OFFSET_CASES: [string | null, { date?: string | null; time?: string | null }, number | null][] = [
  ['Asia/Kolkata', { date: '1990-03-05', time: '10:30' }, 330],
  ['Asia/Kolkata', { date: '1943-06-01', time: '12:00' }, 390],
  ['Europe/London', { date: '1990-07-01', time: '12:00' }, 60],
  ['America/New_York', { date: '2021-03-14', time: '02:30' }, -240],
  ['America/New_York', { date: '2021-11-07', time: '01:30' }, -240],
  ['America/New_York', { date: '2021-01-15', time: '' }, -300],
  ['Asia/Kathmandu', { date: '2020-01-01', time: '9' }, 345],
  ['UTC', { date: '2020-01-01', time: '00:00' }, 0],
  ['Asia/Kolkata', { date: null, time: '10:00' }, null],
  [null, { date: '2020-01-01', time: '10:00' }, null],
  ['Mars/Olympus', { date: '2020-01-01', time: '10:00' }, null],
  ['Asia/Kolkata', { date: '2020-xx-01', time: '10:00' }, null],
  ['Asia/Kolkata', { date: '2020-01-01', time: 'ab:cd' }, null],
];

describe('utcOffsetMinutes', () => {
  it.each(OFFSET_CASES)('%s %j → %s', (tz, local, want) => {
    expect(utcOffsetMinutes(tz, local)).toBe(want);
  });

  it('an empty time reads noon and "9" reads 09:00 (seen across a change of offset)', () => {
    // London moves to +01:00 at 01:00 UTC on 28 March 2021.
    expect(utcOffsetMinutes('Europe/London', { date: '2021-03-28', time: '' })).toBe(60);
    expect(utcOffsetMinutes('Europe/London', { date: '2021-03-28', time: '0' })).toBe(0);
  });
});

describe('formatLatLon', () => {
  it.each([
    [17.385, 78.4867, '17.39°N 78.49°E'],
    [-33.8688, 151.2093, '33.87°S 151.21°E'],
    [0, 0, '0.00°N 0.00°E'],
    [51.5074, -0.1278, '51.51°N 0.13°W'],
  ])('%s %s', (lat, lon, want) => {
    expect(formatLatLon(lat, lon)).toBe(want);
  });
});

describe('isKnownTimeZone', () => {
  it.each([
    ['Asia/Kolkata', true],
    ['UTC', true],
    ['Asia/Kolkatta', false],
    ['<b>x</b>', false],
    ['', false],
    ['  ', false],
  ])('%j is known: %s', (tz, known) => {
    expect(isKnownTimeZone(tz)).toBe(known);
  });
});
