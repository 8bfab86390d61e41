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

/** One edge of a cell as the line nx·x + ny·y = c, its unit normal (nx, ny) pointing into the cell. */
export interface InwardEdge {
  readonly nx: number;
  readonly ny: number;
  readonly c: number;
}

/**
 * The edges of a house cell, each moved a distance inwards.
 * @param house 1–12
 * @param by units to move each edge into the cell (0 for the cell's own edges)
 */
export function inwardEdges(house: number, by: number): InwardEdge[] {
  const poly = HOUSE_POLYGONS[house - 1];
  let area = 0;
  for (let i = 0; i < poly.length; i++) {
    const p = poly[i];
    const q = poly[(i + 1) % poly.length];
    area += p.x * q.y - q.x * p.y;
  }
  // The polygon's winding tells which side of each edge is inside.
  const turn = Math.sign(area);
  return poly.map((p, i) => {
    const q = poly[(i + 1) % poly.length];
    const len = Math.hypot(q.x - p.x, q.y - p.y);
    const nx = (-(q.y - p.y) * turn) / len;
    const ny = ((q.x - p.x) * turn) / len;
    return { nx, ny, c: nx * p.x + ny * p.y + by };
  });
}

/**
 * A house cell shrunk by a distance on every side, as path data: the
 * meeting points of its edges each moved inwards (the cells are convex).
 * @param house 1–12
 * @param by units, less than the cell's inner radius
 */
export function insetPath(house: number, by: number): string {
  const lines = inwardEdges(house, by);
  const corners = lines.map((a, i) => {
    const b = lines[(i + lines.length - 1) % lines.length];
    const det = a.nx * b.ny - a.ny * b.nx;
    return { x: (a.c * b.ny - b.c * a.ny) / det, y: (a.nx * b.c - b.nx * a.c) / det };
  });
  return `M ${corners.map((p) => `${Math.round(p.x * 100) / 100} ${Math.round(p.y * 100) / 100}`).join(' L ')} Z`;
}
