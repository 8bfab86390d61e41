/**
 * The IANA zone at a point, from the zone boundaries packed at build time:
 * the index (fetched on first use) answers wherever its cell lies wholly in
 * one zone; elsewhere the chunk holding the cell's polygons is fetched once.
 * Its reader is a chunk of its own, loaded with the first lookup.
 */
import type * as ZoneData from './zoneData';

/** The packed files' folder in the build, with its trailing slash. */
declare const __KORVAN_ZONES__: string;

type Data = typeof ZoneData;
/** Fetches one packed file's bytes; throws when it cannot. */
export type FetchBytes = (file: string) => Promise<Uint8Array>;

/** A lookup over one set of packed files; a failed fetch is forgotten, so a later lookup tries again. */
export function zoneLookup(fetchBytes: FetchBytes, data: () => Promise<Data> = () => import('./zoneData')) {
  let index: Promise<{ read: Data; index: ZoneData.ZoneIndex }> | null = null;
  const chunks = new Map<number, Promise<Uint8Array[]>>();
  const once = <T>(make: () => Promise<T>, forget: () => void): Promise<T> =>
    make().catch((err: unknown) => {
      forget();
      throw err;
    });
  return async (lat: number, lon: number): Promise<string> => {
    if (!(Math.abs(lat) <= 90 && Math.abs(lon) <= 180)) throw new RangeError('not a point');
    index ??= once(
      async () => {
        const [read, bytes] = await Promise.all([data(), fetchBytes('index.bin')]);
        return { read, index: read.parseZoneIndex(bytes) };
      },
      () => (index = null),
    );
    const { read, index: idx } = await index;
    const found = read.lookUpIndex(idx, lat, lon);
    if ('zone' in found) return found.zone;
    let chunk = chunks.get(found.chunk);
    if (!chunk) {
      chunk = once(
        async () => read.parseZoneChunk(await fetchBytes(`${found.chunk}.bin`)),
        () => chunks.delete(found.chunk),
      );
      chunks.set(found.chunk, chunk);
    }
    const cell = (await chunk)[found.cell];
    if (!cell) throw new RangeError('bad chunk');
    return read.zoneInCell(idx, read.parseZoneCell(cell), lat, lon, found.seaZone);
  };
}

async function fetchPacked(file: string): Promise<Uint8Array> {
  const response = await fetch(`${import.meta.env.BASE_URL}${__KORVAN_ZONES__}${file}`);
  if (!response.ok) throw new Error(`zone data ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

let lookup: ((lat: number, lon: number) => Promise<string>) | null = null;

/**
 * The IANA zone name at a latitude and longitude.
 * @param lat degrees north, -90 to 90
 * @param lon degrees east, -180 to 180
 * @returns the zone name, or null when its data cannot be had (offline, say) or the point is rejected
 */
export async function zoneAt(lat: number, lon: number): Promise<string | null> {
  lookup ??= zoneLookup(fetchPacked);
  try {
    const tz = await lookup(lat, lon);
    return tz !== '' ? tz : null;
  } catch {
    return null;
  }
}
