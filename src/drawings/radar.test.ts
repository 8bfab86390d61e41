import { describe, expect, it, vi } from 'vitest';
import { areaWhy, drawRadar, meanScore, radarMarkup, radarPoint, type RadarAxis } from './radar';
import { elements } from './testing/markup';
import type { AreaScore } from './inputs';

// No page here: the patcher writes the markup as it stands.
vi.mock('../dom/patch', () => ({
  patch: (host: { innerHTML: string }, markup: { text: string }) => (host.innerHTML = markup.text),
}));

const axes = (scores: number[]): RadarAxis[] => scores.map((score, i) => ({ id: `a${i}`, label: `Axis ${i}`, score, band: 'good' }));

describe('radarPoint', () => {
  it('puts axis 0 straight up and the others clockwise', () => {
    const up = radarPoint(0, 3, 100);
    expect(up.x).toBeCloseTo(130, 9);
    expect(up.y).toBeCloseTo(42, 9);
    const right = radarPoint(1, 4, 50);
    expect(right.x).toBeCloseTo(176, 9);
    expect(right.y).toBeCloseTo(134, 9);
    expect(radarPoint(1, 3, 100).x).toBeGreaterThan(130);
    expect(radarPoint(2, 3, 100).x).toBeLessThan(130);
  });
});

describe('radarMarkup', () => {
  it('anchors the labels of a three-axis radar middle, start and end', () => {
    const svg = radarMarkup({ areas: axes([60, 60, 60]) }).text;
    const labels = elements(svg, 'text').filter((t) => t.attrs.class === 'rd-label');
    expect(labels.map((l) => l.attrs['text-anchor'])).toEqual(['middle', 'start', 'end']);
    // Axis 0's name 3 units below the label point at radius 118, its score 15 below.
    expect(labels[0].attrs).toMatchObject({ x: '130.0', y: '19.0', 'data-learn': 'area:a0' });
    const vals = elements(svg, 'text').filter((t) => t.attrs.class === 'rd-val is-good');
    expect(vals[0].attrs.y).toBe('31.0');
    expect(vals.map((v) => v.text)).toEqual(['60', '60', '60']);
  });

  it('draws a zero score on the centre and the mean polygon of equal scores on the shape', () => {
    const svg = radarMarkup({ areas: axes([0, 70, 70]) }).text;
    expect(elements(svg, 'circle').filter((c) => c.attrs.class?.startsWith('rd-dot'))[0].attrs).toMatchObject({
      cx: '130.0',
      cy: '134.0',
      r: '3.5',
    });
    // A negative or missing score is not drawn through the centre to the far side, nor as NaN.
    const odd = radarMarkup({ areas: axes([-20, Number.NaN, 70]) }).text;
    const dots = elements(odd, 'circle').filter((c) => c.attrs.class?.startsWith('rd-dot'));
    expect(dots.slice(0, 2).map((d) => [d.attrs.cx, d.attrs.cy])).toEqual([
      ['130.0', '134.0'],
      ['130.0', '134.0'],
    ]);
    expect(odd).not.toContain('NaN');
    const equal = radarMarkup({ areas: axes([64, 64, 64, 64, 64, 64]) }).text;
    const [neutral] = elements(equal, 'polygon').filter((p) => p.attrs.class === 'rd-neutral');
    const [shape] = elements(equal, 'polygon').filter((p) => p.attrs.class === 'rd-shape');
    expect(neutral.attrs.points).toBe(shape.attrs.points);
    expect(shape.attrs.points.split(' ')).toHaveLength(6);
  });

  it('draws in order rings, spokes, mean, shape, dots, then labels', () => {
    const svg = radarMarkup({ areas: axes([10, 90, 40, 55]) }).text;
    const classes = [...svg.matchAll(/class="([^"]+)"/g)].map((m) => m[1].split(' ')[0]);
    expect(classes).toEqual([
      'radar',
      ...Array<string>(4).fill('rd-ring'),
      ...Array<string>(4).fill('rd-spoke'),
      'rd-neutral',
      'rd-shape',
      ...Array<string>(4).fill('rd-dot'),
      ...Array<string[]>(4).fill(['rd-label', 'rd-val']).flat(),
    ]);
    expect(
      elements(svg, 'circle')
        .slice(0, 4)
        .map((c) => c.attrs.r),
    ).toEqual(['23', '46', '69', '92']);
  });

  it('uses the default texts and kind, and the given ones', () => {
    const def = radarMarkup({ areas: axes([50, 51, 52, 53]) }).text;
    expect(elements(def, 'svg')[0].attrs).toMatchObject({
      class: 'radar',
      role: 'group',
      viewBox: '-52 0 364 280',
      'aria-label': 'Life areas by how the current transit sits in the houses that signify them',
    });
    expect(elements(def, 'title')[0].text).toBe('Today\u2019s average across these axes: 52');
    expect(elements(def, 'title')[1].text).toBe('Axis 0 · 50 · good');

    const own = radarMarkup({ areas: axes([50]), kind: 'graha', aria: 'Graha strength today', meanLabel: 'Mean' }).text;
    expect(elements(own, 'svg')[0].attrs['aria-label']).toBe('Graha strength today');
    expect(elements(own, 'circle').at(-1)?.attrs['data-learn']).toBe('graha:a0');
    expect(elements(own, 'title')[0].text).toBe('Mean: 50');
  });

  it('escapes a hostile label, id, band and text', () => {
    const evil = '<img src=x onerror="alert(1)">&\'';
    const svg = radarMarkup({
      areas: [{ id: evil, label: evil, score: 40, band: `x" onclick="y` }],
      aria: evil,
      meanLabel: evil,
    }).text;
    expect(svg).not.toMatch(/<img|onclick="/);
    const label = elements(svg, 'text').find((t) => t.attrs.class === 'rd-label');
    expect(label?.text).toBe(evil);
    expect(label?.attrs['data-learn']).toBe(`area:${evil}`);
  });

  it('draws nothing for an empty or missing list', () => {
    expect(radarMarkup({ areas: [] }).text).toBe('');
    expect(radarMarkup({}).text).toBe('');
  });
});

describe('meanScore', () => {
  it('is the arithmetic mean, 0 for an empty list', () => {
    expect(meanScore(axes([10, 20, 60]))).toBe(30);
    expect(meanScore([])).toBe(0);
  });
});

describe('areaWhy', () => {
  const area = (why: AreaScore['why']): AreaScore => ({ id: 'work', label: 'Work', score: 70, band: 'best', why });

  it('names each part by its role', () => {
    expect(
      areaWhy(
        area([
          { key: 'jupiter', role: 'in', house: 10 },
          { key: 'saturn', role: 'aspects', house: 6 },
          { key: 'mars', role: 'lord', house: 1 },
          { key: 'venus', role: 'karaka', house: null },
          { key: 'pluto', role: 'in', house: 2 },
        ]),
      ),
    ).toBe('Work · best — Guru in the 10th, Shani aspecting the 6th, Mangala, lord of the 1st, Shukra as karaka, pluto in the 2nd');
  });

  it('is empty without why parts', () => {
    expect(areaWhy(area([]))).toBe('');
    expect(areaWhy(area(undefined))).toBe('');
  });
});

describe('drawRadar', () => {
  function fakeHost() {
    const listeners: ((ev: Event) => void)[] = [];
    const inside = new Set<object>();
    const host = {
      innerHTML: 'old',
      addEventListener: (_type: string, fn: (ev: Event) => void) => listeners.push(fn),
      contains: (el: object) => inside.has(el),
    };
    const target = (learn: string | null, isInside = true) => {
      const el = { getAttribute: () => learn };
      if (isInside) inside.add(el);
      return { closest: () => (learn === null ? null : el) };
    };
    const click = (t: object) => listeners.forEach((fn) => fn({ target: t } as unknown as Event));
    return { host, listeners, target, click, el: host as unknown as HTMLElement };
  }

  it('writes the markup, binds one listener however often it redraws, and calls the latest onSelect', () => {
    const f = fakeHost();
    const first = vi.fn();
    const second = vi.fn();
    drawRadar(f.el, { areas: axes([50, 60, 70]), onSelect: first });
    drawRadar(f.el, { areas: axes([50, 60, 70]), onSelect: second, kind: 'graha' });
    expect(f.listeners).toHaveLength(1);
    expect(f.host.innerHTML).toBe(radarMarkup({ areas: axes([50, 60, 70]), kind: 'graha' }).text);

    f.click(f.target('graha:sun'));
    f.click(f.target(null));
    f.click(f.target('area:work', false));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledWith('graha', 'sun');

    drawRadar(f.el, { areas: [] });
    expect(f.host.innerHTML).toBe('');
  });
});
