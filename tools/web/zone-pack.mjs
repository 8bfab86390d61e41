// Build step for the coordinates-to-zone lookup: the zone boundaries that
// geo-tz ships (its quadtree index and the polygons of each leaf cell) are
// repacked into one small index, answering every cell that lies wholly in one
// zone, and chunks of polygons fetched only for a point in a mixed cell.
// Packing takes some seconds, so the result is kept under node_modules/.cache,
// keyed by this file's text and the data package's version.
import { createHash } from 'node:crypto';
import {
  closeSync,
  existsSync,
  mkdirSync,
  openSync,
  readFileSync,
  readSync,
  readdirSync,
  renameSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const require = createRequire(join(ROOT, 'package.json'));

/**
 * The data product with every zone kept apart (geo-tz's "all"): the default
 * one merges zones that agree since 1970, which would answer Asia/Riyadh for
 * Nairobi and be wrong for a birth before then.
 */
const DATASET = 'timezones.geojson';
/** Coordinates are kept in units of 1e-5 degree (about a metre), as src/places/zoneData.ts reads them. */
const SCALE = 1e5;
/** Douglas-Peucker tolerance in degrees: a border moves by at most this much (about 11 m). */
const TOLERANCE = 1e-4;
/** A chunk holds whole subtrees of cells up to this many bytes; a single larger cell stands alone. */
const CHUNK_BUDGET = 160 * 1024;
/** The folder of the packed files in the build's output. */
const ZONE_DIR = 'zones';
const INDEX_FILE = 'index.bin';

const QUADS = ['a', 'b', 'c', 'd'];

/** The data package's folder (its exports name no package.json). */
function packageDir() {
  return join(dirname(require.resolve('geo-tz')), '..');
}

function dataDir() {
  return join(packageDir(), 'data');
}

/** The key of one packing: this file's text, the data package's version and the dataset. */
export function zoneDataKey() {
  const own = readFileSync(fileURLToPath(import.meta.url));
  const version = JSON.parse(readFileSync(join(packageDir(), 'package.json'), 'utf8')).version;
  return createHash('sha256').update(own).update(`\0${version}\0${DATASET}`).digest('hex').slice(0, 12);
}

/** The path prefix of the packed files in the build, as the page fetches them. */
export function zonePrefix() {
  return `${ZONE_DIR}/${zoneDataKey()}/`;
}

class Writer {
  constructor() {
    this.bytes = [];
  }
  uint(v) {
    while (v >= 0x80) {
      this.bytes.push((v & 0x7f) | 0x80);
      v = Math.floor(v / 128);
    }
    this.bytes.push(v);
  }
  sint(v) {
    this.uint(v < 0 ? -2 * v - 1 : 2 * v);
  }
  text(s) {
    const b = Buffer.from(s, 'utf8');
    this.uint(b.length);
    for (const x of b) this.bytes.push(x);
  }
  raw(b) {
    for (const x of b) this.bytes.push(x);
  }
  buffer() {
    return Buffer.from(this.bytes);
  }
}

/** Douglas-Peucker on one ring; a ring that would fall below four points is kept whole. */
function simplify(points, tol) {
  if (points.length <= 4) return points;
  const keep = new Uint8Array(points.length);
  keep[0] = keep[points.length - 1] = 1;
  const stack = [[0, points.length - 1]];
  const t2 = tol * tol;
  while (stack.length) {
    const [a, b] = stack.pop();
    const [ax, ay] = points[a];
    const [bx, by] = points[b];
    const dx = bx - ax;
    const dy = by - ay;
    const len = dx * dx + dy * dy;
    let far = -1;
    let at = -1;
    for (let i = a + 1; i < b; i++) {
      const [px, py] = points[i];
      const t = len === 0 ? 0 : Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len));
      const d = (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2;
      if (d > far) {
        far = d;
        at = i;
      }
    }
    if (far > t2) {
      keep[at] = 1;
      stack.push([a, at], [at, b]);
    }
  }
  const out = points.filter((_, i) => keep[i]);
  return out.length >= 4 ? out : points;
}

/** One cell's features: per feature its zone and rings, deltas of scaled points. */
function encodeLeaf(collection, zoneIndex) {
  const w = new Writer();
  const features = collection.features.filter((f) => f.geometry && (f.geometry.type === 'Polygon' || f.geometry.type === 'MultiPolygon'));
  w.uint(features.length);
  let px = 0;
  let py = 0;
  for (const f of features) {
    const polygons = f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates;
    const rings = polygons.flat(1);
    w.uint(zoneIndex(f.properties.tzid));
    w.uint(rings.length);
    for (const ring of rings) {
      const pts = simplify(ring, TOLERANCE);
      w.uint(pts.length);
      for (const [lon, lat] of pts) {
        const x = Math.round(lon * SCALE);
        const y = Math.round(lat * SCALE);
        w.sint(x - px);
        w.sint(y - py);
        px = x;
        py = y;
      }
    }
  }
  return w.buffer();
}

/**
 * Packs the data into `out`: INDEX_FILE and chunk files "0.bin", "1.bin", …
 *
 * Index: "KZI1", the zone names, the first cell of each chunk (as deltas), and
 * the quadtree in preorder (children a, b, c, d as geo-tz orders them): 0 sea,
 * 1 split, 2 a cell with polygons (numbered in order), 3 + n wholly zone n.
 * Chunk: "KZC1", its cell count, each cell's byte length, then the cells.
 */
export function packZones(out) {
  const dir = dataDir();
  const index = JSON.parse(readFileSync(join(dir, `${DATASET}.index.json`), 'utf8'));
  // Its own decoders, as it depends on them.
  const own = createRequire(join(packageDir(), 'package.json'));
  const { decode } = own('geobuf');
  const Pbf = own('pbf');
  const zones = [];
  const zoneIds = new Map();
  const zoneIndex = (name) => {
    if (!zoneIds.has(name)) {
      zoneIds.set(name, zones.length);
      zones.push(name);
    }
    return zoneIds.get(name);
  };
  const fd = openSync(join(dir, `${DATASET}.geo.dat`), 'r');
  const leaves = [];
  const tree = new Writer();
  // The tree's nodes, kept to group the cells into chunks afterwards.
  const walk = (node) => {
    if (!node) {
      tree.uint(0);
      return { size: 0, first: leaves.length, count: 0, children: null };
    }
    if (node.pos >= 0 && node.len) {
      const buf = Buffer.alloc(node.len);
      readSync(fd, buf, 0, node.len, node.pos);
      const bytes = encodeLeaf(decode(new Pbf(buf)), zoneIndex);
      tree.uint(2);
      leaves.push(bytes);
      return { size: bytes.length, first: leaves.length - 1, count: 1, children: null };
    }
    if (Array.isArray(node)) {
      // Where boundaries overlap (a disputed area) the first zone answers, as geo-tz lists it first.
      tree.uint(3 + zoneIndex(index.timezones[node[0]]));
      return { size: 0, first: leaves.length, count: 0, children: null };
    }
    tree.uint(1);
    const first = leaves.length;
    const children = QUADS.map((q) => walk(node[q]));
    return { size: children.reduce((s, c) => s + c.size, 0), first, count: leaves.length - first, children };
  };
  let root;
  try {
    root = walk(index.lookup);
  } finally {
    closeSync(fd);
  }
  const starts = [];
  const group = (n) => {
    if (n.count === 0) return;
    if (n.size <= CHUNK_BUDGET || !n.children) starts.push(n.first);
    else n.children.forEach(group);
  };
  group(root);

  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  const head = new Writer();
  head.raw(Buffer.from('KZI1'));
  head.uint(zones.length);
  zones.forEach((z) => head.text(z));
  head.uint(starts.length);
  starts.forEach((s, i) => head.uint(s - (i ? starts[i - 1] : 0)));
  const treeBytes = tree.buffer();
  head.uint(treeBytes.length);
  head.raw(treeBytes);
  writeFileSync(join(out, INDEX_FILE), head.buffer());
  starts.forEach((s, i) => {
    const end = i + 1 < starts.length ? starts[i + 1] : leaves.length;
    const cells = leaves.slice(s, end);
    const w = new Writer();
    w.raw(Buffer.from('KZC1'));
    w.uint(cells.length);
    cells.forEach((c) => w.uint(c.length));
    cells.forEach((c) => w.raw(c));
    writeFileSync(join(out, `${i}.bin`), w.buffer());
  });
}

/**
 * The folder of the packed files for the current key, packing them first
 * when the cache does not hold them yet.
 */
export function packedZones() {
  const base = join(ROOT, 'node_modules', '.cache', 'korvan-zones');
  const key = zoneDataKey();
  const dir = join(base, key);
  if (existsSync(join(dir, INDEX_FILE))) return dir;
  const tmp = `${dir}.tmp-${process.pid}`;
  packZones(tmp);
  // Older keys are this file's earlier versions: no build reads them again.
  for (const e of readdirSync(base)) if (e !== key && !e.includes('.tmp-')) rmSync(join(base, e), { recursive: true, force: true });
  try {
    renameSync(tmp, dir);
  } catch (err) {
    // Another build packed the same meanwhile.
    rmSync(tmp, { recursive: true, force: true });
    if (!existsSync(join(dir, INDEX_FILE))) throw err;
  }
  return dir;
}

/**
 * Vite plugin: writes the packed files into the build under zonePrefix(),
 * and serves them from the cache in the development server.
 */
export function zoneFilesPlugin() {
  return {
    name: 'korvan-zone-files',
    configureServer(server) {
      const at = server.config.base + zonePrefix();
      server.middlewares.use((req, res, next) => {
        const path = (req.url ?? '').split('?')[0];
        const name = path.startsWith(at) ? path.slice(at.length) : '';
        if (!/^(?:index|\d+)\.bin$/.test(name)) return next();
        const file = join(packedZones(), name);
        if (!existsSync(file)) return next();
        res.setHeader('Content-Type', 'application/octet-stream');
        res.end(readFileSync(file));
      });
    },
    generateBundle() {
      const dir = packedZones();
      const prefix = zonePrefix();
      for (const name of readdirSync(dir)) this.emitFile({ type: 'asset', fileName: prefix + name, source: readFileSync(join(dir, name)) });
    },
  };
}
