/**
 * Reading the packed zone boundaries (written at build time by
 * tools/web/zone-pack.mjs): an index whose quadtree answers every cell that
 * lies wholly in one zone, and chunks holding the polygons of mixed cells.
 * Pure: the caller fetches the bytes. Every reader checks its bounds, since
 * a server may answer a missing file with a page.
 */

/** Coordinates are stored in units of 1e-5 degree. */
const SCALE = 1e5;
/** A point in no polygon of its cell but this close to one (in stored units) takes that polygon's zone: the borders were simplified by 1e-4 degree. */
const NEAR = 2e-4 * SCALE;

/**
 * The parsed index. The quadtree's nodes are numbered in the file's preorder;
 * `code` holds 0 for the open sea, 1 for a split, 2 for a cell with polygons
 * and 3 + n for a cell wholly in zone n; `ref` the first of a split's four
 * children in `kids`, or a polygon cell's number.
 */
export interface ZoneIndex {
  zones: string[];
  /** The first cell of each chunk, ascending. */
  chunkStarts: number[];
  code: Uint32Array;
  ref: Int32Array;
  kids: Int32Array;
}

/** One cell's features: a zone and its rings as flat x, y arrays in stored units. */
export type ZoneCell = { zone: number; rings: Int32Array[] }[];

/** Where a point falls in the index: a zone name outright, or a cell to read from a chunk. */
export type IndexAnswer = { zone: string } | { chunk: number; cell: number; seaZone: string };

class Reader {
  at: number;
  constructor(
    readonly bytes: Uint8Array,
    at = 0,
  ) {
    this.at = at;
  }
  uint(): number {
    let v = 0;
    let mul = 1;
    for (let i = 0; i < 8; i++) {
      if (this.at >= this.bytes.length) throw new RangeError('truncated');
      const b = this.bytes[this.at++];
      v += (b & 0x7f) * mul;
      if (b < 0x80) return v;
      mul *= 128;
    }
    throw new RangeError('bad number');
  }
  sint(): number {
    const v = this.uint();
    return v % 2 ? -(v + 1) / 2 : v / 2;
  }
  magic(text: string): void {
    for (let i = 0; i < text.length; i++) if (this.bytes[this.at++] !== text.charCodeAt(i)) throw new RangeError('not zone data');
  }
  take(n: number): Uint8Array {
    if (n > this.bytes.length - this.at) throw new RangeError('truncated');
    const out = this.bytes.subarray(this.at, this.at + n);
    this.at += n;
    return out;
  }
}

/** The index from its bytes; throws on anything else. */
export function parseZoneIndex(bytes: Uint8Array): ZoneIndex {
  const r = new Reader(bytes);
  r.magic('KZI1');
  const decoder = new TextDecoder();
  const zones = Array.from({ length: r.uint() }, () => decoder.decode(r.take(r.uint())));
  const chunkStarts: number[] = [];
  for (let n = r.uint(), s = 0; n > 0; n--) chunkStarts.push((s += r.uint()));
  const tree = new Reader(r.take(r.uint()));
  // No more nodes than bytes: each takes one at least.
  const size = tree.bytes.length;
  const code = new Uint32Array(size);
  const ref = new Int32Array(size).fill(-1);
  const kids = new Int32Array(size * 4);
  let nodes = 0;
  let splits = 0;
  let cells = 0;
  // Iterative preorder: each open split waits for its children in turn.
  const open: { node: number; next: number }[] = [];
  do {
    const node = nodes++;
    const c = tree.uint();
    if (c - 3 >= zones.length) throw new RangeError('bad index');
    code[node] = c;
    const parent = open[open.length - 1];
    if (parent) {
      kids[ref[parent.node] + parent.next++] = node;
      if (parent.next === 4) open.pop();
    }
    if (c === 1) {
      ref[node] = 4 * splits++;
      open.push({ node, next: 0 });
    } else if (c === 2) ref[node] = cells++;
  } while (open.length > 0);
  if (code[0] !== 1 || chunkStarts[0] !== 0) throw new RangeError('bad index');
  return { zones, chunkStarts, code, ref, kids };
}

/** The cells of a chunk, each still packed; throws on anything else. */
export function parseZoneChunk(bytes: Uint8Array): Uint8Array[] {
  const r = new Reader(bytes);
  r.magic('KZC1');
  const lengths = Array.from({ length: r.uint() }, () => r.uint());
  return lengths.map((n) => r.take(n));
}

/** The features of one packed cell. */
export function parseZoneCell(bytes: Uint8Array): ZoneCell {
  const r = new Reader(bytes);
  let x = 0;
  let y = 0;
  return Array.from({ length: r.uint() }, () => {
    const zone = r.uint();
    const rings = Array.from({ length: r.uint() }, () => {
      const n = r.uint();
      if (n > bytes.length) throw new RangeError('bad ring');
      const ring = new Int32Array(2 * n);
      for (let i = 0; i < n; i++) {
        ring[2 * i] = x += r.sint();
        ring[2 * i + 1] = y += r.sint();
      }
      return ring;
    });
    return { zone, rings };
  });
}

/** The zone of the open sea at a longitude: whole hours, as nautical time keeps them. */
export function seaZone(lon: number): string {
  const h = Math.max(-12, Math.min(12, Math.round(lon / 15)));
  return h === 0 ? 'Etc/GMT' : `Etc/GMT${h > 0 ? '-' : '+'}${Math.abs(h)}`;
}

/**
 * Walks the index's quadtree to the point, on the data's own grid (its corners
 * a hair inside the poles and the date line).
 * @param lat degrees north, -90 to 90
 * @param lon degrees east, -180 to 180
 */
export function lookUpIndex(index: ZoneIndex, lat: number, lon: number): IndexAnswer {
  const sea = seaZone(lon);
  lat = Math.max(-89.9999, Math.min(89.9999, lat));
  lon = Math.max(-179.9999, Math.min(179.9999, lon));
  let top = 89.9999;
  let bottom = -89.9999;
  let left = -179.9999;
  let right = 179.9999;
  let midLat = 0;
  let midLon = 0;
  let node = 0;
  for (;;) {
    // Children a (north-east), b (north-west), c (south-west), d (south-east).
    const north = lat >= midLat;
    const east = lon >= midLon;
    if (north) bottom = midLat;
    else top = midLat;
    if (east) left = midLon;
    else right = midLon;
    node = index.kids[index.ref[node] + (north ? (east ? 0 : 1) : east ? 3 : 2)];
    const code = index.code[node];
    if (code === 0) return { zone: sea };
    if (code >= 3) return { zone: index.zones[code - 3] };
    if (code === 2) {
      const n = index.ref[node];
      let chunk = index.chunkStarts.length - 1;
      while (chunk > 0 && index.chunkStarts[chunk] > n) chunk--;
      return { chunk, cell: n - index.chunkStarts[chunk], seaZone: sea };
    }
    midLat = (top + bottom) / 2;
    midLon = (left + right) / 2;
  }
}

/** Squared distance from (px, py) to the segment (ax, ay)–(bx, by). */
function segmentDistance2(px: number, py: number, ax: number, ay: number, bx: number, by: number): number {
  const dx = bx - ax;
  const dy = by - ay;
  const len = dx * dx + dy * dy;
  const t = len === 0 ? 0 : Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len));
  return (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2;
}

/**
 * The zone of a point within a cell: the first feature holding it (even-odd
 * over its rings), else the nearest within the simplification's reach, else the sea's.
 */
export function zoneInCell(index: ZoneIndex, cell: ZoneCell, lat: number, lon: number, sea: string): string {
  const px = lon * SCALE;
  const py = lat * SCALE;
  let nearest = -1;
  let best = NEAR * NEAR;
  for (const { zone, rings } of cell) {
    let inside = false;
    for (const ring of rings) {
      for (let i = 0, j = ring.length - 2; i < ring.length; j = i, i += 2) {
        const xi = ring[i];
        const yi = ring[i + 1];
        const xj = ring[j];
        const yj = ring[j + 1];
        if (yi > py !== yj > py && px < ((xj - xi) * (py - yi)) / (yj - yi) + xi) inside = !inside;
        const d = segmentDistance2(px, py, xi, yi, xj, yj);
        if (d < best) {
          best = d;
          nearest = zone;
        }
      }
    }
    if (inside) return index.zones[zone] ?? sea;
  }
  return nearest >= 0 ? (index.zones[nearest] ?? sea) : sea;
}
