import { afterEach, describe, expect, it, vi } from 'vitest';
import { geocoderUrl, parsePlaceResults, placeLabel, queryTooLong, searchPlaces, type PlaceHit } from './geocoder';

const place = (name: string, lon: number, lat: number, props: Record<string, unknown> = {}) => ({
  type: 'Feature',
  geometry: { type: 'Point', coordinates: [lon, lat] },
  properties: { name, osm_key: 'place', osm_value: 'village', countrycode: 'IN', country: 'India', ...props },
});

describe('parsePlaceResults', () => {
  it('keeps named places of the accepted kinds on the globe, rounded, with where and kind', () => {
    const hits = parsePlaceResults({
      features: [
        place('Kothapalli', 80.123456, 16.987654, {
          osm_value: 'isolated_dwelling',
          county: 'Kothapalli',
          district: 'Guntur',
          state: 'Andhra Pradesh',
        }),
        place('Road', 1, 1, { osm_key: 'highway', osm_value: 'primary' }),
        place('Shop', 1, 1, { osm_key: 'shop' }),
        place('Castle', 1, 1, { osm_value: 'castle' }),
        place('', 1, 1),
        place('Nowhere', 200, 95),
        { properties: { name: 'No geometry', osm_key: 'place', osm_value: 'town' } },
        place('Abroad', 3.2, 51.2, {
          county: 'West Flanders',
          district: 'West Flanders',
          state: 'Flanders',
          countrycode: 'BE',
          country: 'Belgium',
          osm_value: 'city',
        }),
      ],
    });
    expect(hits).toEqual<PlaceHit[]>([
      {
        name: 'Kothapalli',
        where: 'Guntur, Andhra Pradesh',
        kind: 'isolated dwelling',
        country: 'IN',
        countryName: 'India',
        lat: 16.9877,
        lon: 80.1235,
      },
      { name: 'Abroad', where: 'West Flanders, Flanders', kind: 'city', country: 'BE', countryName: 'Belgium', lat: 51.2, lon: 3.2 },
    ]);
  });

  it('one hit for the same name within 0.02°, two at 0.03°; at most the limit; a missing features list is empty', () => {
    expect(parsePlaceResults({ features: [place('A', 80, 16), place('A', 80.01, 16.01)] })).toHaveLength(1);
    expect(parsePlaceResults({ features: [place('A', 80, 16), place('A', 80.03, 16)] })).toHaveLength(2);
    expect(parsePlaceResults({ features: [place('A', 80, 16), place('B', 80.001, 16)] })).toHaveLength(2);
    const many = { features: Array.from({ length: 14 }, (_, i) => place(`P${i}`, i, i)) };
    expect(parsePlaceResults(many).map((h) => h.name)).toEqual(Array.from({ length: 10 }, (_, i) => `P${i}`));
    expect(parsePlaceResults(many, 3)).toHaveLength(3);
    expect(parsePlaceResults({})).toEqual([]);
    expect(parsePlaceResults(null)).toEqual([]);
  });
});

describe('placeLabel', () => {
  const hit = (over: Partial<PlaceHit>): PlaceHit => ({
    name: 'X',
    where: '',
    kind: 'village',
    country: 'IN',
    countryName: 'India',
    lat: 0,
    lon: 0,
    ...over,
  });
  it.each([
    [{ name: 'Tenali', where: 'Guntur, Andhra Pradesh, Extra' }, 'Tenali, Guntur, Andhra Pradesh'],
    [
      { name: 'Bruges', where: 'West Flanders, Flanders', country: 'BE', countryName: 'Belgium' },
      'Bruges, West Flanders, Flanders, Belgium',
    ],
    [{ name: 'Monaco', where: 'Monaco', country: 'MC', countryName: 'Monaco' }, 'Monaco'],
    [{ name: 'Lone', where: '', country: null, countryName: null }, 'Lone'],
  ])('%j', (over, want) => {
    expect(placeLabel(hit(over))).toBe(want);
  });
});

describe('searchPlaces', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('sends the exact request once per text, ignoring case; short text sends nothing', async () => {
    const fetch = vi.fn(async () => new Response(JSON.stringify({ features: [place('Tenali', 80.64, 16.243)] })));
    vi.stubGlobal('fetch', fetch);
    expect(geocoderUrl(' a b&c ', 'http://127.0.0.1:9')).toBe('http://127.0.0.1:9/api/?q=a%20b%26c&limit=20&lang=en&osm_tag=place');
    expect(await searchPlaces(' t ')).toEqual([]);
    const first = await searchPlaces('tenali-unit');
    expect(await searchPlaces(' TENALI-unit ')).toBe(first);
    expect(fetch).toHaveBeenCalledTimes(1);
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toMatch(/\/api\/\?q=tenali-unit&limit=20&lang=en&osm_tag=place$/);
    expect(init.credentials).toBe('omit');
  });

  it('sends a query of up to 200 characters, and nothing for a longer one', async () => {
    const fetch = vi.fn(async () => new Response(JSON.stringify({ features: [] })));
    vi.stubGlobal('fetch', fetch);
    expect([' ' + 'a'.repeat(200) + ' ', 'क'.repeat(200), '🪐'.repeat(200), 'a'.repeat(201), '🪐'.repeat(201)].map(queryTooLong)).toEqual([
      false,
      false,
      false,
      true,
      true,
    ]);
    await searchPlaces('b'.repeat(200));
    await expect(searchPlaces('b'.repeat(100_000))).rejects.toThrow(RangeError);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it('a failed status throws "search failed (503)" and is not cached; a new search aborts the one in flight', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response('{}', { status: 503 })),
    );
    await expect(searchPlaces('busy-unit')).rejects.toThrow('search failed (503)');
    const signals: AbortSignal[] = [];
    vi.stubGlobal(
      'fetch',
      vi.fn(
        (_url: string, init: RequestInit) =>
          new Promise<Response>((ok, fail) => {
            signals.push(init.signal!);
            init.signal!.addEventListener('abort', () => fail(new DOMException('aborted', 'AbortError')));
            setTimeout(() => ok(new Response('{"features":[]}')), 20);
          }),
      ),
    );
    const slow = searchPlaces('busy-unit');
    const next = searchPlaces('other-unit');
    await expect(slow).rejects.toMatchObject({ name: 'AbortError' });
    expect(await next).toEqual([]);
    expect(signals.map((s) => s.aborted)).toEqual([true, false]);
  });
});
