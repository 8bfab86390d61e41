/**
 * Geometry of the North Indian kundli: a 400 by 400 square cut by its
 * diagonals and the inner diamond into twelve house cells, house 1 the
 * diamond at the top centre and the others following anticlockwise.
 */
import type { Point } from './radar';

/** Corner points of each house cell, houses 1 to 12 (index 0 is house 1). */
export const HOUSE_POLYGONS: readonly (readonly Point[])[] = Object.freeze(
  [
    [
      [200, 0],
      [300, 100],
      [200, 200],
      [100, 100],
    ],
    [
      [0, 0],
      [200, 0],
      [100, 100],
    ],
    [
      [0, 0],
      [100, 100],
      [0, 200],
    ],
    [
      [0, 200],
      [100, 100],
      [200, 200],
      [100, 300],
    ],
    [
      [0, 200],
      [100, 300],
      [0, 400],
    ],
    [
      [0, 400],
      [100, 300],
      [200, 400],
    ],
    [
      [200, 400],
      [300, 300],
      [200, 200],
      [100, 300],
    ],
    [
      [200, 400],
      [300, 300],
      [400, 400],
    ],
    [
      [400, 400],
      [300, 300],
      [400, 200],
    ],
    [
      [400, 200],
      [300, 100],
      [200, 200],
      [300, 300],
    ],
    [
      [400, 200],
      [300, 100],
      [400, 0],
    ],
    [
      [400, 0],
      [300, 100],
      [200, 0],
    ],
  ].map((poly) => Object.freeze(poly.map(([x, y]) => Object.freeze({ x, y })))),
);

/** Centre point of the contents of each cell, houses 1 to 12 (index 0 is house 1). */
export const HOUSE_ANCHORS: readonly Point[] = Object.freeze(
  [
    [200, 96],
    [100, 46],
    [46, 100],
    [96, 200],
    [46, 300],
    [100, 354],
    [200, 304],
    [300, 354],
    [354, 300],
    [304, 200],
    [354, 100],
    [300, 46],
  ].map(([x, y]) => Object.freeze({ x, y })),
);

/**
 * A house cell's points as polygon text ("200,0 300,100 …").
 * @param house 1–12
 */
export function housePoints(house: number): string {
  return HOUSE_POLYGONS[house - 1].map((p) => `${p.x},${p.y}`).join(' ');
}

/** The anchor of a house, 1–12. */
export function houseAnchor(house: number): Point {
  return HOUSE_ANCHORS[house - 1];
}

/**
 * Whether a point lies inside (or on the edge of) a house cell; every cell is convex.
 * @param house 1–12
 */
export function insideHouse(house: number, p: Point): boolean {
  const poly = HOUSE_POLYGONS[house - 1];
  let sign = 0;
  for (let i = 0; i < poly.length; i++) {
    const a = poly[i];
    const b = poly[(i + 1) % poly.length];
    const cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross === 0) continue;
    const s = Math.sign(cross);
    if (sign !== 0 && s !== sign) return false;
    sign = s;
  }
  return true;
}

/** Vertical distance between two lines of graha labels, and horizontal between two labels of a line. */
const LINE_STEP = 18;
const COLUMN_STEP = 42;
/** A cell with this many grahas or more is set in the crowded layout. */
export const CROWDED_FROM = 7;

/** How a crowded cell is set: labels per line, steps between lines and labels, and the grid's offset from the anchor. */
interface CrowdedGrid {
  readonly perLine: number;
  readonly lineStep: number;
  readonly columnStep: number;
  readonly nudge: Point;
  /** How far the labels rise over the ghost layer. */
  readonly ghostShift: number;
}

const wideGrid = (nudgeY: number): CrowdedGrid => ({
  perLine: 3,
  lineStep: 14,
  columnStep: 30,
  nudge: { x: 0, y: nudgeY },
  ghostShift: -4,
});
/** The bottom triangles widen downwards, where the ghost layer also sits: a slightly tighter grid, low in the cell. */
const bottomGrid: CrowdedGrid = { perLine: 3, lineStep: 13, columnStep: 28, nudge: { x: 0, y: 8 }, ghostShift: -6 };
/** The side triangles are tall and narrow: two labels a line, pulled towards the square's edge. */
const tallGrid = (nudgeX: number): CrowdedGrid => ({
  perLine: 2,
  lineStep: 13,
  columnStep: 28,
  nudge: { x: nudgeX, y: 0 },
  ghostShift: -8,
});

/** The crowded grid of each house, 1 to 12 (index 0 is house 1). */
const CROWDED_GRIDS: readonly CrowdedGrid[] = [
  wideGrid(0),
  wideGrid(-6),
  tallGrid(-12),
  wideGrid(0),
  tallGrid(-12),
  bottomGrid,
  wideGrid(0),
  bottomGrid,
  tallGrid(12),
  wideGrid(0),
  tallGrid(12),
  wideGrid(-6),
];
/** How far the labels rise over the ghost layer. */
const GHOST_SHIFT = -8;
/** A sign number keeps at least this much space above the baseline of the first label line. */
const SIGN_CLEARANCE = 10;

export interface LabelSlot extends Point {
  /** Index of the graha in its row. */
  readonly index: number;
}

export interface CellLayout {
  readonly labels: readonly LabelSlot[];
  /** Baseline of the sign number. */
  readonly signY: number;
  /** Set in the smaller crowded face. */
  readonly crowded: boolean;
}

/**
 * Where the sign number and the graha labels of one cell stand.
 * Up to six grahas go in lines of one (one or two grahas) or two, 18 units
 * apart with 42 between labels, centred on the anchor, raised by 8 when the
 * ghost layer is drawn. Seven or more (the D2 chart always makes such
 * cells) go in a tighter grid fitted to the cell's shape, in a smaller face,
 * so that they stay legible inside their cell: lines of three 14 apart in the
 * diamonds and the top and bottom triangles, lines of two 13 apart in the
 * tall side triangles, each grid nudged towards the wide side of its cell. The sign number stands 26 (3 or
 * more grahas), 22 (1 or 2) or 4 (none) above the anchor, and higher still
 * when the first label line would otherwise touch it.
 * @param house 1–12
 * @param n number of grahas in the cell
 * @param ghosts whether the natal ghost layer is drawn beneath
 */
export function cellLayout(house: number, n: number, ghosts: boolean): CellLayout {
  const anchor = houseAnchor(house);
  const crowded = n >= CROWDED_FROM;
  const grid = crowded ? CROWDED_GRIDS[house - 1] : null;
  const perLine = grid ? grid.perLine : n >= 3 ? 2 : 1;
  const lineStep = grid ? grid.lineStep : LINE_STEP;
  const columnStep = grid ? grid.columnStep : COLUMN_STEP;
  const nudge = grid ? grid.nudge : { x: 0, y: 0 };
  const shift = ghosts ? (grid ? grid.ghostShift : GHOST_SHIFT) : 0;
  const m = Math.ceil(n / perLine);
  const labels: LabelSlot[] = [];
  for (let j = 0; j < m; j++) {
    const p = Math.min(perLine, n - j * perLine);
    const y = anchor.y + 2 + shift + nudge.y + (j - (m - 1) / 2) * lineStep;
    for (let k = 0; k < p; k++) {
      labels.push({ index: j * perLine + k, x: anchor.x + nudge.x + (k - (p - 1) / 2) * columnStep, y });
    }
  }
  let signY = anchor.y - (n >= 3 ? 26 : n >= 1 ? 22 : 4);
  if (labels.length > 0) signY = Math.min(signY, labels[0].y - SIGN_CLEARANCE);
  return { labels, signY, crowded };
}
