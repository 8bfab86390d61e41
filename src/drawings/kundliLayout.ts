/**
 * Where the texts of one kundli cell stand: its sign number, its graha
 * labels and, over the birth chart, the birth grahas beneath them. The
 * usual layout is kept while it fits; a crowded cell is set in a tighter
 * grid, more rows or a smaller face, until every text is inside its cell and
 * clear of the others.
 */
import { GRAHAS } from '../engine';
import type { Point } from './radar';
import { HEAD_METRICS, MONO_METRICS, SYMBOL_METRICS, type CharMetrics } from './faceMetrics';
import { HOUSE_POLYGONS, houseAnchor, inwardEdges } from './kundliGeometry';

/** The faces of a graha label: class suffix and size in px. */
export type LabelFace = 'normal' | 'crowded' | 'packed';
export const LABEL_PX: Readonly<Record<LabelFace, number>> = Object.freeze({ normal: 14, crowded: 11, packed: 9 });
/** Sizes of the birth layer's abbreviations, px: the usual one first. */
const GHOST_PX = [11, 9] as const;
const SIGN_PX = 10;

/** Sizes of the retrograde sign and of a caller's marks, in em of the label (the stylesheet's). */
const RETRO_SCALE = 0.72;
const MARK_SCALE = 0.75;

/** A character's metrics in a face: the text face's, else a symbol's, else the largest the face has. */
function metricsOf(face: Readonly<Record<string, CharMetrics>>, ch: string, scale = 1): CharMetrics {
  const m = face[ch] ?? SYMBOL_METRICS[ch];
  if (m) return [m[0] * scale, m[1] * scale, m[2] * scale];
  const all = Object.values(face);
  return [Math.max(...all.map((c) => c[0])) * scale, Math.max(...all.map((c) => c[1])) * scale, Math.max(...all.map((c) => c[2])) * scale];
}

/** Advance of a text in a face, em. */
const advance = (face: Readonly<Record<string, CharMetrics>>, text: string, scale = 1): number =>
  [...text].reduce((sum, ch) => sum + metricsOf(face, ch, scale)[0], 0);

/** The most ink above and below the baseline of any of these texts, em. */
function inkOf(parts: readonly (readonly [Readonly<Record<string, CharMetrics>>, string, number])[]): { rise: number; drop: number } {
  let rise = 0;
  let drop = 0;
  for (const [face, text, scale] of parts)
    for (const ch of text) {
      const m = metricsOf(face, ch, scale);
      rise = Math.max(rise, m[1]);
      drop = Math.max(drop, m[2]);
    }
  return { rise, drop };
}

const ABBRS = GRAHAS.map((g) => g.abbr).join('');
/** Ink of a graha label: its abbreviation, the retrograde sign and the marks, em of the label. */
const HEAD_INK = inkOf([
  [HEAD_METRICS, ABBRS, 1],
  [HEAD_METRICS, '℞', RETRO_SCALE],
  [HEAD_METRICS, '▲●▼=', MARK_SCALE],
]);
/** Ink of a sign number or a birth line, em. */
const MONO_INK = inkOf([[MONO_METRICS, `${ABBRS}0123456789`, 1]]);
const HEAD_RISE = HEAD_INK.rise;
const HEAD_DROP = HEAD_INK.drop;
const MONO_RISE = MONO_INK.rise;
const MONO_DROP = MONO_INK.drop;
/** Width of the widest sign number, em. */
const SIGN_EM = advance(MONO_METRICS, '12');
/** The birth layer's letter spacing, em (the stylesheet's). */
const GHOST_TRACKING = 0.02;
/** Width of a line of the birth layer in em of its face, as the face draws it. */
export const ghostEm = (text: string): number => advance(MONO_METRICS, text) + [...text].length * GHOST_TRACKING;
/** Least room between two texts, and between a text and its cell's frame, units. */
const GAP = 1.5;
const EDGE = 1.5;

/**
 * Width of a graha label in em of its face, as the face draws it.
 * @param abbr the abbreviation shown
 * @param retrograde whether the retrograde sign follows it
 * @param marks the text of the caller's marks after it
 */
export function labelEm(abbr: string, retrograde: boolean, marks = ''): number {
  return (
    advance(HEAD_METRICS, abbr) + (retrograde ? advance(HEAD_METRICS, '℞', RETRO_SCALE) : 0) + advance(HEAD_METRICS, marks, MARK_SCALE)
  );
}

export interface LabelSlot extends Point {
  /** Index of the graha in its row. */
  readonly index: number;
}

/** One line of the birth layer's abbreviations. */
export interface GhostLine extends Point {
  readonly text: string;
  /** Font size, px. */
  readonly px: number;
}

export interface CellLayout {
  readonly labels: readonly LabelSlot[];
  readonly face: LabelFace;
  /** Baseline of the sign number (centred on x). */
  readonly sign: Point;
  readonly ghosts: readonly GhostLine[];
}

/** What a cell holds. */
export interface CellTexts {
  /** Width of each graha label in em (`labelEm`), in drawing order. */
  readonly labels: readonly number[];
  /** The birth layer's abbreviations in this cell; null when that layer is not drawn. */
  readonly ghosts: readonly string[] | null;
}

interface Box {
  readonly x0: number;
  readonly x1: number;
  readonly y0: number;
  readonly y1: number;
}

/** Half-planes a·x + b·y + c ≥ 0 of each cell, each edge moved EDGE units inwards. */
const INSET: readonly (readonly { a: number; b: number; c: number }[])[] = HOUSE_POLYGONS.map((_, i) =>
  inwardEdges(i + 1, EDGE).map(({ nx, ny, c }) => ({ a: nx, b: ny, c: -c })),
);

/** The x range at which a box of the band y0…y1 lies inside the cell (the cells are convex, so both edges of the band suffice). */
function span(house: number, y0: number, y1: number): { lo: number; hi: number } {
  let lo = -Infinity;
  let hi = Infinity;
  for (const { a, b, c } of INSET[house - 1]) {
    for (const y of [y0, y1]) {
      const rest = b * y + c;
      if (Math.abs(a) < 1e-9) {
        if (rest < 0) return { lo: 1, hi: 0 };
      } else if (a > 0) lo = Math.max(lo, -rest / a);
      else hi = Math.min(hi, -rest / a);
    }
  }
  return { lo, hi };
}

const headBox = (x: number, y: number, w: number, px: number): Box => ({
  x0: x - w / 2,
  x1: x + w / 2,
  y0: y - HEAD_RISE * px,
  y1: y + HEAD_DROP * px,
});
const monoBox = (x: number, y: number, em: number, px: number): Box => ({
  x0: x - (em * px) / 2,
  x1: x + (em * px) / 2,
  y0: y - MONO_RISE * px,
  y1: y + MONO_DROP * px,
});

/** The boxes of a layout's texts. */
function boxes(layout: CellLayout, texts: CellTexts): Box[] {
  const px = LABEL_PX[layout.face];
  const out = layout.labels.map((s) => headBox(s.x, s.y, texts.labels[s.index] * px, px));
  out.push(monoBox(layout.sign.x, layout.sign.y, SIGN_EM, SIGN_PX));
  for (const g of layout.ghosts) out.push(monoBox(g.x, g.y, ghostEm(g.text), g.px));
  return out;
}

/** Whether every text of a layout is inside its cell and clear of the others. */
export function layoutFits(house: number, layout: CellLayout, texts: CellTexts): boolean {
  const all = boxes(layout, texts);
  for (const b of all) {
    const { lo, hi } = span(house, b.y0, b.y1);
    if (b.x0 < lo || b.x1 > hi) return false;
  }
  for (let i = 0; i < all.length; i++) {
    for (let j = i + 1; j < all.length; j++) {
      const p = all[i];
      const q = all[j];
      if (p.x0 < q.x1 + GAP && q.x0 < p.x1 + GAP && p.y0 < q.y1 + GAP && q.y0 < p.y1 + GAP) return false;
    }
  }
  return true;
}

/** Vertical distance between two lines of graha labels, and horizontal between two labels of a line. */
const LINE_STEP = 18;
const COLUMN_STEP = 42;
/** A cell with this many grahas or more is first tried in its crowded grid. */
export const CROWDED_FROM = 7;
/** How far the labels rise over the birth layer, and how far below the anchor that layer sits. */
const GHOST_SHIFT = -8;
const GHOST_DROP = 30;
/** A sign number keeps at least this much space above the baseline of the first label line, more when a label stands right under it. */
const SIGN_CLEARANCE = 10;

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

/**
 * The drawing's own layout: lines of one (one or two grahas) or two, 18 apart
 * with 42 between labels, centred on the anchor and raised by 8 over the
 * birth layer, or a cell's crowded grid; the sign number 26 (3 or more
 * grahas), 22 (1 or 2) or 4 (none) above the anchor, higher still when the
 * first line would touch it; the birth layer in one line 30 below the anchor.
 */
function gridLayout(house: number, texts: CellTexts, crowded: boolean): CellLayout {
  const anchor = houseAnchor(house);
  const n = texts.labels.length;
  const grid = crowded ? CROWDED_GRIDS[house - 1] : null;
  const perLine = grid ? grid.perLine : n >= 3 ? 2 : 1;
  const lineStep = grid ? grid.lineStep : LINE_STEP;
  const columnStep = grid ? grid.columnStep : COLUMN_STEP;
  const nudge = grid ? grid.nudge : { x: 0, y: 0 };
  const shift = texts.ghosts ? (grid ? grid.ghostShift : GHOST_SHIFT) : 0;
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
  if (labels.length > 0) {
    const px = LABEL_PX[crowded ? 'crowded' : 'normal'];
    const under = Math.min(perLine, n) % 2 === 1;
    const clearance = under ? Math.max(SIGN_CLEARANCE, Math.ceil(HEAD_RISE * px + GAP + MONO_DROP * SIGN_PX)) : SIGN_CLEARANCE;
    signY = Math.min(signY, labels[0].y - clearance);
  }
  const ghosts = texts.ghosts?.length ? [{ x: anchor.x, y: anchor.y + GHOST_DROP, text: texts.ghosts.join(' '), px: GHOST_PX[0] }] : [];
  return { labels, face: crowded ? 'crowded' : 'normal', sign: { x: anchor.x, y: signY }, ghosts };
}

/** The birth layer's abbreviations in lines of `perLine`. */
function ghostRows(ghosts: readonly string[], perLine: number): string[] {
  const out: string[] = [];
  for (let i = 0; i < ghosts.length; i += perLine) out.push(ghosts.slice(i, i + perLine).join(' '));
  return out;
}

/** Extra room between lines of a loose stack, em (twice that between labels of a line). */
const LOOSE = 0.3;

/** Vertical offsets of a stacked layout from the anchor, nearest first. */
const OFFSETS: readonly number[] = [0, ...Array.from({ length: 30 }, (_, i) => (i % 2 ? 1 : -1) * 3 * Math.ceil((i + 1) / 2))];

/**
 * A stacked layout: the sign number, the label lines and the birth lines one
 * under another, the block centred `dy` below the anchor, each line moved
 * sideways only as far as its cell asks. Null when a line does not fit.
 */
function stackLayout(
  house: number,
  texts: CellTexts,
  face: LabelFace,
  loose: boolean,
  perLine: number,
  ghostLines: readonly string[],
  ghostPx: number,
  dy: number,
): CellLayout | null {
  const anchor = houseAnchor(house);
  const px = LABEL_PX[face];
  const widths = texts.labels.map((w) => w * px);
  const lineStep = (HEAD_RISE + HEAD_DROP) * px + (loose ? LOOSE * px : GAP + 1);
  const ghostStep = (MONO_RISE + MONO_DROP) * ghostPx + GAP + 1;
  const labelLines = Math.ceil(widths.length / perLine);
  // Baselines relative to the first label line's.
  const signY = -HEAD_RISE * px - GAP - 1 - MONO_DROP * SIGN_PX;
  const lastLabel = labelLines > 0 ? (labelLines - 1) * lineStep : signY;
  const lastDrop = labelLines > 0 ? HEAD_DROP * px : MONO_DROP * SIGN_PX;
  const firstGhost = lastLabel + lastDrop + GAP + 1 + MONO_RISE * ghostPx;
  const top = signY - MONO_RISE * SIGN_PX;
  const bottom = ghostLines.length ? firstGhost + (ghostLines.length - 1) * ghostStep + MONO_DROP * ghostPx : lastLabel + lastDrop;
  const base = anchor.y + dy - (top + bottom) / 2;

  const place = (width: number, y0: number, y1: number): number | null => {
    const { lo, hi } = span(house, y0, y1);
    if (hi - lo < width) return null;
    return Math.min(Math.max(anchor.x, lo + width / 2), hi - width / 2);
  };
  const sy = base + signY;
  const sx = place(SIGN_EM * SIGN_PX, sy - MONO_RISE * SIGN_PX, sy + MONO_DROP * SIGN_PX);
  if (sx === null) return null;
  const labels: LabelSlot[] = [];
  const gapX = loose ? LOOSE * 2 * px : GAP + 1;
  for (let j = 0; j < labelLines; j++) {
    const line = widths.slice(j * perLine, (j + 1) * perLine);
    const total = line.reduce((s, w) => s + w, 0) + gapX * (line.length - 1);
    const y = base + j * lineStep;
    const cx = place(total, y - HEAD_RISE * px, y + HEAD_DROP * px);
    if (cx === null) return null;
    let x = cx - total / 2;
    line.forEach((w, k) => {
      labels.push({ index: j * perLine + k, x: x + w / 2, y });
      x += w + gapX;
    });
  }
  const ghosts: GhostLine[] = [];
  for (let j = 0; j < ghostLines.length; j++) {
    const y = base + firstGhost + j * ghostStep;
    const width = ghostEm(ghostLines[j]) * ghostPx;
    const x = place(width, y - MONO_RISE * ghostPx, y + MONO_DROP * ghostPx);
    if (x === null) return null;
    ghosts.push({ x, y, text: ghostLines[j], px: ghostPx });
  }
  return { labels, face, sign: { x: sx, y: sy }, ghosts };
}

/**
 * Where the texts of one cell stand. The drawing's own layout (or, for seven
 * grahas or more, the cell's crowded grid) is kept when it fits, if need be
 * with its sign number raised. Otherwise the texts are stacked, the sign
 * number over the label lines over the birth lines, trying the labels at
 * their size, then smaller; for each, loosely then tightly set, two to a
 * line, three, one, four; the birth layer in one line, then in more, then
 * smaller; and the block at the anchor, then a little higher or lower.
 * @param house 1–12
 * @param texts the label widths and the birth layer's abbreviations
 * @returns the first layout that fits; else the tightest one tried at the anchor
 */
export function cellLayout(house: number, texts: CellTexts): CellLayout {
  const key = `${house}|${texts.labels.join(',')}|${texts.ghosts?.join(' ') ?? '-'}`;
  let layout = layouts.get(key);
  if (!layout) {
    if (layouts.size >= LAYOUTS_KEPT) layouts.clear();
    layout = fitCell(house, texts);
    layouts.set(key, layout);
  }
  return layout;
}

/** Layouts already fitted: a chart is drawn again on every render, mostly with the same cells. */
const layouts = new Map<string, CellLayout>();
const LAYOUTS_KEPT = 512;

function fitCell(house: number, texts: CellTexts): CellLayout {
  const n = texts.labels.length;
  const own = gridLayout(house, texts, n >= CROWDED_FROM);
  if (layoutFits(house, own, texts)) return own;
  // A wide label beside the sign number: the number alone moves up.
  if (own.labels.length > 0) {
    const lift = Math.ceil(HEAD_RISE * LABEL_PX[own.face] + GAP + MONO_DROP * SIGN_PX);
    const raised = { ...own, sign: { x: own.sign.x, y: Math.min(own.sign.y, own.labels[0].y - lift) } };
    if (layoutFits(house, raised, texts)) return raised;
  }
  const ghosts = texts.ghosts ?? [];
  // Without labels the face and its spacing change nothing.
  const faces: LabelFace[] = n === 0 ? ['normal'] : n >= CROWDED_FROM ? ['crowded', 'packed'] : ['normal', 'crowded', 'packed'];
  const spacings = n === 0 ? [true] : [true, false];
  const perLines = [...new Set([2, 3, 1, 4].map((p) => Math.max(1, Math.min(p, n))))];
  const ghostSets: [readonly string[], number][] = [];
  for (const px of GHOST_PX) {
    for (let per = ghosts.length; per >= 1; per--) ghostSets.push([ghostRows(ghosts, per), px]);
  }
  if (ghostSets.length === 0) ghostSets.push([[], GHOST_PX[0]]);
  let last: CellLayout | null = null;
  for (const face of faces) {
    for (const loose of spacings) {
      for (const perLine of perLines) {
        for (const [lines, px] of ghostSets) {
          for (const dy of OFFSETS) {
            const layout = stackLayout(house, texts, face, loose, perLine, lines, px, dy);
            if (layout && layoutFits(house, layout, texts)) return layout;
            if (dy === 0) last = layout ?? last;
          }
        }
      }
    }
  }
  return last ?? own;
}
