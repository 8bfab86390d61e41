import { describe, expect, it } from 'vitest';
import { insideHouse } from './kundliGeometry';
import { MONO_METRICS } from './faceMetrics';
import { LABEL_PX, cellLayout, labelEm, type CellLayout } from './kundliLayout';

/**
 * Ink boxes as the page's faces draw them (the browser test holds the table
 * to the fonts): each label as wide as its advances, rising 0.70 em; the mono
 * face's characters of one advance (and the birth layer's spacing), rising 0.72 em; neither drops below the
 * baseline.
 */
interface Ink {
  readonly what: string;
  readonly x0: number;
  readonly x1: number;
  readonly y0: number;
  readonly y1: number;
}
const ink = (what: string, x: number, y: number, width: number, px: number, rise: number, drop: number): Ink => ({
  what,
  x0: x - width / 2,
  x1: x + width / 2,
  y0: y - rise * px,
  y1: y + drop * px,
});

const ABBRS = ['Su', 'Mo', 'Ma', 'Me', 'Ju', 'Ve', 'Sa', 'Ra', 'Ke'];

function inks(layout: CellLayout, retro: readonly boolean[]): Ink[] {
  const px = LABEL_PX[layout.face];
  const mono = MONO_METRICS.M[0];
  const out = layout.labels.map((s) => ink(ABBRS[s.index], s.x, s.y, labelEm(ABBRS[s.index], retro[s.index]) * px, px, 0.7, 0.02));
  out.push(ink('sign', layout.sign.x, layout.sign.y, 2 * mono * 10, 10, 0.72, 0.01));
  // the birth layer is set 0.02 em apart
  for (const g of layout.ghosts) out.push(ink(g.text, g.x, g.y, g.text.length * (mono + 0.02) * g.px, g.px, 0.72, 0.01));
  return out;
}

/** What of a cell's texts leaves the cell or touches another, as readable lines. */
function faults(house: number, layout: CellLayout, retro: readonly boolean[]): string[] {
  const boxes = inks(layout, retro);
  const out: string[] = [];
  for (const b of boxes) {
    const corners = [
      [b.x0, b.y0],
      [b.x1, b.y0],
      [b.x0, b.y1],
      [b.x1, b.y1],
    ];
    if (!corners.every(([x, y]) => insideHouse(house, { x, y }))) out.push(`${b.what} outside`);
  }
  for (let i = 0; i < boxes.length; i++)
    for (let j = i + 1; j < boxes.length; j++) {
      const [p, q] = [boxes[i], boxes[j]];
      if (p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1) out.push(`${p.what} over ${q.what}`);
    }
  return out;
}

describe('cellLayout', () => {
  it('keeps every text of a cell inside it and apart, in every house and layer, up to nine grahas', () => {
    const bad: string[] = [];
    let checked = 0;
    for (let house = 1; house <= 12; house++) {
      for (let n = 0; n <= 9; n++) {
        // Every other graha retrograde: the widest labels the chart draws.
        const retro = ABBRS.map((_, i) => i % 2 === 1);
        const labels = ABBRS.slice(0, n).map((a, i) => labelEm(a, retro[i]));
        // Without the birth layer (transit or natal alone), then over it with 0 to 8 birth grahas.
        const layers: (readonly string[] | null)[] = [null, ...Array.from({ length: 9 }, (_, g) => ABBRS.slice(0, g))];
        for (const ghosts of layers) {
          if (ghosts && n === 9) continue; // the nodes never share a sign in both charts
          const layout = cellLayout(house, { labels, ghosts });
          expect(layout.labels.map((s) => s.index).sort()).toEqual([...Array(n).keys()]);
          expect(layout.ghosts.map((g) => g.text).join(' ')).toBe(ghosts?.join(' ') ?? '');
          for (const f of faults(house, layout, retro)) bad.push(`house ${house}, ${n} over ${ghosts?.length ?? '-'}: ${f}`);
          checked++;
        }
      }
    }
    expect(bad).toEqual([]);
    expect(checked).toBe(12 * (10 + 9 * 9));
  });

  it('keeps the drawing’s own layout where it fits, and sets a crowded birth row in more lines', () => {
    // Two grahas over two birth grahas in house 1: the usual places, the sign number 12 over the label right under it.
    const easy = cellLayout(1, { labels: [labelEm('Su', false), labelEm('Mo', false)], ghosts: ['Ma', 'Sa'] });
    expect(easy).toMatchObject({ face: 'normal', sign: { x: 200, y: 69 }, ghosts: [{ x: 200, y: 126, text: 'Ma Sa', px: 11 }] });
    expect(easy.labels.map((s) => [s.x, s.y])).toEqual([
      [200, 81],
      [200, 99],
    ]);
    // Five birth grahas in a side triangle: one line would run past the frame.
    const side = cellLayout(3, { labels: [], ghosts: ['Su', 'Mo', 'Me', 'Ve', 'Sa'] });
    expect(side.ghosts.length).toBeGreaterThan(1);
    expect(faults(3, side, [])).toEqual([]);
  });
});
