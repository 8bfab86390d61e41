import { describe, expect, it } from 'vitest';
import { drishtiCaption, kundliLayers, kundliMarkup, type KundliGraha, type KundliRow } from './kundli';
import { HOUSE_POLYGONS, insetPath, insideHouse } from './kundliGeometry';
import { LABEL_PX, cellLayout, labelEm } from './kundliLayout';
import { elements } from './testing/markup';
import { html, type GrahaKey } from './inputs';
/** The kundli's markup as text, for the assertions below. */
const kundliText = (o: Parameters<typeof kundliMarkup>[0]) => {
  const r = kundliMarkup(o);
  return { ...r, markup: r.markup.text };
};
/** Twelve rows from a lagna sign, grahas placed by sign. */
function rows(lagna: number, place: Partial<Record<GrahaKey, number>>, retro: GrahaKey[] = []): KundliRow[] {
  const out = Array.from({ length: 12 }, (_, i) => ({ house: i + 1, signIndex: (lagna + i) % 12, grahas: [] as KundliGraha[] }));
  for (const [key, sign] of Object.entries(place)) {
    out[(sign - lagna + 12) % 12].grahas.push({
      key: key as GrahaKey,
      retrograde: retro.includes(key as GrahaKey),
      rashi: { index: sign },
    });
  }
  return out;
}

const ALL: GrahaKey[] = ['sun', 'moon', 'rahu', 'ketu', 'mars', 'mercury', 'jupiter', 'venus', 'saturn'];
const labels = (svg: string) => elements(svg, 'text').filter((t) => t.attrs.class?.startsWith('ch-graha'));
const signNumbers = (svg: string) => elements(svg, 'text').filter((t) => t.attrs.class === 'ch-sign');

describe('kundliMarkup', () => {
  it('draws the background, the twelve cells with their exact points, the frame lines, then the texts', () => {
    const { markup } = kundliText({ houses: rows(7, { mars: 4 }) });
    expect(elements(markup, 'svg')[0].attrs).toMatchObject({
      class: 'chart',
      role: 'group',
      viewBox: '0 0 400 400',
      'aria-label': 'Transit kundli, North Indian, house 1 at top centre',
    });
    const cells = elements(markup, 'polygon').filter((p) => p.attrs.class?.startsWith('ch-cell'));
    expect(cells.map((c) => c.attrs.points)).toEqual([
      '200,0 300,100 200,200 100,100',
      '0,0 200,0 100,100',
      '0,0 100,100 0,200',
      '0,200 100,100 200,200 100,300',
      '0,200 100,300 0,400',
      '0,400 100,300 200,400',
      '200,400 300,300 200,200 100,300',
      '200,400 300,300 400,400',
      '400,400 300,300 400,200',
      '400,200 300,100 200,200 300,300',
      '400,200 300,100 400,0',
      '400,0 300,100 200,0',
    ]);
    // One tab stop, on house 1; the arrow keys reach the rest.
    expect(cells[0].attrs).toMatchObject({
      class: 'ch-cell is-lagna',
      'data-house': '1',
      'data-sign': '7',
      role: 'button',
      tabindex: '0',
      'aria-label': 'House 1, Vrischika',
    });
    expect(cells[1].attrs).toMatchObject({ class: 'ch-cell', tabindex: '-1' });
    expect(markup).toContain('<rect class="ch-bg" x="0" y="0" width="400" height="400"/><polygon class="ch-cell is-lagna"');
    expect(markup).toContain(
      '<g class="ch-lines"><rect x="0.5" y="0.5" width="399" height="399"/><line x1="0" y1="0" x2="400" y2="400"/><line x1="400" y1="0" x2="0" y2="400"/><polygon points="200,0 400,200 200,400 0,200"/></g><g class="ch-rays"></g><text class="ch-sign"',
    );
    expect(signNumbers(markup).map((t) => t.text)).toEqual(['8', '9', '10', '11', '12', '1', '2', '3', '4', '5', '6', '7']);
    // Mars in Simha is the 10th from Vrishchika.
    expect(labels(markup)).toEqual([
      {
        attrs: {
          class: 'ch-graha',
          'data-graha': 'mars',
          'data-house': '10',
          x: '304.0',
          y: '202.0',
          'text-anchor': 'middle',
          role: 'button',
          tabindex: '-1',
          'aria-label': 'Ma, Mangala in house 10',
        },
        text: 'Ma',
      },
    ]);
  });

  it('sets labels in lines of one or two round the anchor and raises the sign number by 26, 22 or 4', () => {
    const five = { sun: 0, moon: 0, mars: 0, mercury: 0, jupiter: 0 };
    const { markup } = kundliText({ houses: rows(0, { ...five, venus: 1, saturn: 2, rahu: 2 }, ['jupiter']) });
    const at = (h: string) =>
      labels(markup)
        .filter((l) => l.attrs['data-house'] === h)
        .map((l) => [l.text, l.attrs.x, l.attrs.y]);
    expect(at('1')).toEqual([
      ['Su', '179.0', '80.0'],
      ['Mo', '221.0', '80.0'],
      ['Ma', '179.0', '98.0'],
      ['Me', '221.0', '98.0'],
      ['Ju', '200.0', '116.0'],
    ]);
    expect(markup).toContain('>Ju<tspan class="ch-retro">\u211E</tspan></text>');
    // The name begins with the abbreviation shown, retrograde or not.
    expect(labels(markup).find((l) => l.text === 'Ju')?.attrs['aria-label']).toBe('Ju, Guru, vakri in house 1');
    expect(at('2')).toEqual([['Ve', '100.0', '48.0']]);
    expect(at('3')).toEqual([
      ['Sa', '46.0', '93.0'],
      ['Ra', '46.0', '111.0'],
    ]);
    expect(
      signNumbers(markup)
        .slice(0, 4)
        .map((t) => [t.attrs.x, t.attrs.y]),
    ).toEqual([
      ['200', '70'],
      ['100', '24'],
      ['46', '78'],
      ['96', '196'],
    ]);
  });

  it('in "both" mode draws the natal abbreviations 30 below the anchor and lifts the transit labels by 8', () => {
    const { markup, layers } = kundliText({ houses: rows(0, { sun: 0 }), natalHouses: rows(0, { moon: 0, saturn: 0, mars: 5 }) });
    expect(layers.mode).toBe('both');
    expect(elements(markup, 'svg')[0].attrs['aria-label']).toBe('Transit kundli over the birth chart, North Indian, house 1 at top centre');
    expect(elements(markup, 'text').filter((t) => t.attrs.class === 'ch-natal')).toEqual([
      {
        attrs: { class: 'ch-natal', 'data-natal-house': '1', x: '200', y: '126', 'text-anchor': 'middle', 'font-size': '11' },
        text: 'Mo Sa',
      },
      { attrs: { class: 'ch-natal', 'data-natal-house': '6', x: '100', y: '384', 'text-anchor': 'middle', 'font-size': '11' }, text: 'Ma' },
    ]);
    expect(labels(markup)[0].attrs).toMatchObject({ x: '200.0', y: '90.0' });
  });

  it('keeps a crowded cell of nine legible inside its cell, clear of its sign number, in every house', () => {
    for (let house = 1; house <= 12; house++) {
      for (const ghosts of [false, true]) {
        for (const n of [7, 8, 9]) {
          const layout = cellLayout(house, { labels: Array<number>(n).fill(labelEm('Ju', !ghosts)), ghosts: ghosts ? [] : null });
          expect(layout.face).not.toBe('normal');
          // a crowded label's box: 12 units either side of its centre with ℞ (9 without, over the ghost layer), 8 above the baseline, 2 below, at 11 px
          const scale = LABEL_PX[layout.face] / 11;
          const w = (ghosts ? 9 : 12) * scale;
          for (const p of layout.labels) {
            for (const [dx, dy] of [
              [-w, -8 * scale],
              [w, -8 * scale],
              [-w, 2 * scale],
              [w, 2 * scale],
            ])
              expect(insideHouse(house, { x: p.x + dx, y: p.y + dy })).toBe(true);
          }
          expect(layout.sign.y).toBeLessThanOrEqual(Math.min(...layout.labels.map((p) => p.y)) - 10);
          expect(insideHouse(house, { x: layout.sign.x, y: layout.sign.y - 8 })).toBe(true);
        }
      }
    }
    const { markup } = kundliText({ houses: rows(3, Object.fromEntries(ALL.map((k) => [k, 4]))) });
    const crowded = labels(markup);
    expect(crowded).toHaveLength(9);
    expect(crowded.every((l) => l.attrs.class === 'ch-graha is-crowded' && l.attrs['data-house'] === '2')).toBe(true);
  });

  it('puts every graha in its house, inside that cell, whatever the lagna', () => {
    const place = { sun: 4, moon: 9, mars: 4, mercury: 5, jupiter: 11, venus: 3, saturn: 10, rahu: 0, ketu: 6 };
    for (let lagna = 0; lagna < 12; lagna++) {
      for (const l of labels(kundliText({ houses: rows(lagna, place) }).markup)) {
        const house = ((place[l.attrs['data-graha'] as keyof typeof place] - lagna + 12) % 12) + 1;
        expect(l.attrs['data-house']).toBe(String(house));
        expect(insideHouse(house, { x: Number(l.attrs.x), y: Number(l.attrs.y) })).toBe(true);
      }
    }
  });

  it('with frame "sign" marks no lagna and names Mesha at the top', () => {
    const { markup } = kundliText({ houses: rows(0, {}), frame: 'sign' });
    expect(markup).not.toContain('is-lagna');
    expect(elements(markup, 'svg')[0].attrs['aria-label']).toBe('Transit kundli, North Indian, Mesha at top centre');
  });

  it('draws every aspect ray at rest with showAspects, skipping the own house', () => {
    const { markup } = kundliText({ houses: rows(7, { mars: 4, moon: 4 }), showAspects: true });
    const rays = elements(markup, 'line').filter((l) => l.attrs.class === 'ch-aray');
    expect(rays.map((r) => [r.attrs['data-from'], r.attrs.x2, r.attrs.y2, r.attrs.stroke])).toEqual([
      ['mars', '200', '96', 'var(--g-mars)'],
      ['mars', '96', '200', 'var(--g-mars)'],
      ['mars', '46', '300', 'var(--g-mars)'],
      ['moon', '96', '200', 'var(--g-moon)'],
    ]);
  });

  it('adds the caller class and mark, and escapes hostile keys', () => {
    const houses = rows(0, { sun: 0 });
    const { markup } = kundliText({
      houses,
      grahaClass: (g) => `vg-b-${g.key}`,
      grahaMark: () => html`<tspan class="vg-mk is-rep">=</tspan>`,
    });
    expect(markup).toContain('class="ch-graha vg-b-sun" data-graha="sun"');
    expect(markup).toContain('>Su<tspan class="vg-mk is-rep">=</tspan></text>');
    const evil = kundliText({ houses: [{ house: 1, signIndex: 0, grahas: [{ key: '"><img>' as GrahaKey }] }] }).markup;
    expect(evil).not.toContain('<img');
  });
});

describe('insetPath', () => {
  it('runs every cell’s ring the given distance inside all its edges', () => {
    for (let house = 1; house <= 12; house++) {
      const poly = HOUSE_POLYGONS[house - 1];
      const corners = [...insetPath(house, 3).matchAll(/(-?[\d.]+) (-?[\d.]+)/g)].map((m) => ({ x: Number(m[1]), y: Number(m[2]) }));
      expect(corners).toHaveLength(poly.length);
      for (const c of corners) {
        expect(insideHouse(house, c)).toBe(true);
        const distances = poly.map((a, i) => {
          const b = poly[(i + 1) % poly.length];
          return Math.abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / Math.hypot(b.x - a.x, b.y - a.y);
        });
        // A corner meets two moved edges: it is 3 from those and further from the rest.
        expect(distances.filter((d) => Math.abs(d - 3) < 0.01)).toHaveLength(2);
        expect(Math.min(...distances)).toBeGreaterThan(2.99);
      }
    }
  });
});

describe('kundliLayers', () => {
  const t = rows(0, { sun: 0 });
  const n = rows(3, { moon: 1 });
  it.each([
    ['both with natal rows', 'both', 'both', n, t, n],
    ['natal with natal rows', 'natal', 'natal', n, n, []],
    ['transit with natal rows', 'transit', 'transit', n, t, []],
    ['an unknown layer with natal rows', 'both', 'anything', n, t, n],
    ['natal without natal rows', 'transit', 'natal', null, t, []],
  ] as const)('layer %s gives mode %s', (_what, mode, layer, natal, primary, ghosts) => {
    expect(kundliLayers(t, natal, layer)).toEqual({ mode, primary, ghosts });
  });
  it('names the birth chart in mode "natal"', () => {
    expect(elements(kundliText({ houses: t, natalHouses: n, layer: 'natal' }).markup, 'svg')[0].attrs['aria-label']).toBe(
      'Birth kundli, North Indian, house 1 at top centre',
    );
  });
});

describe('drishtiCaption', () => {
  it('names the drishti houses and the relations in range', () => {
    expect(drishtiCaption('mars', rows(7, { mars: 4 }))).toBe('Mangala · drishti on the 4, 7, 8 — no graha in range');
    // Mars in Simha with the Sun, aspecting Saturn in Kumbha, which aspects it back; Jupiter in Mesha aspects Simha.
    const chart = rows(7, { mars: 4, sun: 4, saturn: 10, jupiter: 0 });
    expect(drishtiCaption('mars', chart)).toBe('Mangala · drishti on the 4, 7, 8 — with Surya · aspects Shani · aspected by Shani, Guru');
    expect(drishtiCaption('moon', chart)).toBe('');
  });

  it('reads a divisional graha without a rashi of its own from its row', () => {
    const d: KundliRow[] = rows(0, {});
    d[4] = { ...d[4], grahas: [{ key: 'mars' }] };
    expect(drishtiCaption('mars', d)).toBe('Mangala · drishti on the 4, 7, 8 — no graha in range');
    expect(kundliText({ houses: d, showAspects: true }).markup).toContain('data-from="mars" stroke="var(--g-mars)"');
  });
});
