import { describe, expect, it } from 'vitest';
import { placeBodies, signLabelArc, skyWheelMarkup, wheelPoint, type PlacedBody, type WheelBody, type WheelLink } from './skyWheel';
import { elements } from './testing/markup';
import { raw } from '../format/html';
import { signedDelta, type GrahaKey } from './inputs';

const KEYS: GrahaKey[] = ['sun', 'moon', 'mars', 'mercury', 'jupiter', 'venus', 'saturn', 'rahu', 'ketu'];
const bodies = (lons: number[]): WheelBody[] => lons.map((lon, i) => ({ key: KEYS[i], lon }));
const gap = (a: PlacedBody, b: PlacedBody) => {
  const p = wheelPoint(a.at, a.r);
  const q = wheelPoint(b.at, b.r);
  return Math.hypot(p.x - q.x, p.y - q.y);
};
const minGap = (list: PlacedBody[]) => Math.min(...list.flatMap((a, i) => list.slice(i + 1).map((b) => gap(a, b))));

describe('placeBodies', () => {
  it('leaves clear bodies where they are, on the track', () => {
    expect(placeBodies(bodies([200, 10, 100]), 268)).toEqual([
      { key: 'moon', lon: 10, r: 268, at: 10 },
      { key: 'mars', lon: 100, r: 268, at: 100 },
      { key: 'sun', lon: 200, r: 268, at: 200 },
    ]);
  });

  it('puts the second of two at one longitude on the inner track, unmoved', () => {
    expect(placeBodies(bodies([45, 45]), 268)).toEqual([
      { key: 'sun', lon: 45, r: 268, at: 45 },
      { key: 'moon', lon: 45, r: 228, at: 45 },
    ]);
  });

  it('shifts later bodies of a tight group by 2.5° steps, forward first', () => {
    const placed = placeBodies(bodies([100, 101, 102, 103]), 268);
    expect(placed.map((b) => [b.key, b.r, b.at])).toEqual([
      ['sun', 268, 100],
      ['moon', 228, 101],
      ['mars', 268, 109.5],
      ['mercury', 228, 113],
    ]);
    expect(minGap(placed)).toBeGreaterThanOrEqual(38);
  });

  it.each([
    ['nine at one longitude', Array<number>(9).fill(15)],
    ['nine across one sign', [0.5, 4, 7, 10, 13, 16, 19, 24, 29]],
    ['nine across the 0° seam', [350, 352, 354, 356, 358, 0, 2, 4, 6]],
  ])('keeps %s on the transit orbit 38 units apart within 20° of each longitude', (_what, lons) => {
    for (const r of [268]) {
      const placed = placeBodies(bodies(lons), r);
      expect(placed).toHaveLength(9);
      expect(minGap(placed)).toBeGreaterThanOrEqual(38);
      for (const b of placed) {
        expect([r, r - 40]).toContain(b.r);
        expect(Math.abs(signedDelta(b.at - b.lon))).toBeLessThanOrEqual(20 + 1e-9);
        expect(b.at).toBeGreaterThanOrEqual(0);
        expect(b.at).toBeLessThan(360);
      }
    }
  });

  it('overlaps at its own longitude on the track when nothing fits', () => {
    const placed = placeBodies(bodies(Array<number>(14).fill(0)).concat(bodies(Array<number>(5).fill(0))), 268);
    expect(placed.at(-1)).toMatchObject({ r: 268, at: 0 });
  });
});

describe('skyWheelMarkup', () => {
  const transit = bodies([100, 101, 300]);
  const natal: WheelBody[] = [
    { key: 'saturn', lon: 314.6 },
    { key: 'moon', lon: 20 },
  ];
  const link = (over: Partial<WheelLink>): WheelLink => ({
    id: 'sun-conj-saturn',
    transit: 'sun',
    natal: 'saturn',
    impact: 100,
    lean: 'good',
    applying: true,
    ...over,
  });
  const svgOf = (m: string) => elements(m, 'svg')[0].attrs;

  it('draws the frame: arcs, rims, ticks, dividers and upright rashi names', () => {
    const m = skyWheelMarkup({}).text;
    expect(svgOf(m)).toEqual({
      class: 'orbit',
      viewBox: '0 0 800 800',
      role: 'group',
      'aria-label': 'The nine graha on the sidereal zodiac',
    });
    expect(elements(m, 'path')).toHaveLength(12);
    expect(signLabelArc(0)).toBe('M 405.69 74.25 A 325.80 325.80 0 0 1 557.95 115.05');
    // The lower half runs anticlockwise: from 29° of Kanya back to 1°.
    expect(signLabelArc(5)).toMatch(/^M [\d.]+ [\d.]+ A 325.80 325.80 0 0 0 /);
    expect(signLabelArc(5).startsWith(`M ${wheelPoint(179, 325.8).x.toFixed(2)}`)).toBe(true);
    expect(
      elements(m, 'circle')
        .filter((c) => c.attrs.class === 'ob-rim')
        .map((c) => c.attrs.r),
    ).toEqual(['388', '306']);
    const ticks = elements(m, 'line').filter((l) => l.attrs.class?.startsWith('ob-tick'));
    expect(ticks).toHaveLength(36);
    expect(ticks[0].attrs).toEqual({ class: 'ob-tick is-major', x1: '400.00', y1: '12.00', x2: '400.00', y2: '-2.00' });
    expect(ticks[1].attrs).toMatchObject({ class: 'ob-tick' });
    expect(elements(m, 'line').filter((l) => l.attrs.class === 'ob-div')).toHaveLength(12);
    expect(elements(m, 'textPath')[0]).toEqual({
      attrs: { href: '#ob-arc-0', startOffset: '50%', 'text-anchor': 'middle' },
      text: 'Mesha',
    });
    expect(elements(m, 'text').find((t) => t.attrs.class === 'ob-rashi-g')).toMatchObject({ text: '\u2648\uFE0E' });
    expect(elements(m, 'circle').map((c) => c.attrs.class)).not.toContain('ob-natal-ring');
  });

  it('without natal bodies draws no natal ring, lagna or link even when given', () => {
    const m = skyWheelMarkup({ transit, natal: null, lagna: 12, links: [link({})] }).text;
    expect(m).not.toMatch(/ob-natal-ring|ob-lagna|ob-link/);
  });

  it('draws bodies with their label, topic and colour, and a leader and true tick only when moved', () => {
    const m = skyWheelMarkup({ transit, natal, lagna: 215.5 }).text;
    const groups = elements(m, 'g').filter((g) => g.attrs.class?.startsWith('ob-body'));
    expect(groups.map((g) => [g.attrs.class, g.attrs['aria-label'], g.attrs['data-learn']])).toEqual([
      ['ob-body is-natal is-moon', 'Mo, Chandra 20° Mesha', 'graha:moon'],
      ['ob-body is-natal', 'Sa, Shani 14° Kumbha', 'graha:saturn'],
      ['ob-body is-transit', 'Su, Surya 10° Karka', 'graha:sun'],
      ['ob-body is-transit is-moon', 'Mo, Chandra 11° Karka', 'graha:moon'],
      ['ob-body is-transit', 'Ma, Mangala 0° Kumbha', 'graha:mars'],
    ]);
    expect(groups[2].attrs).toMatchObject({ style: '--g:var(--g-sun)', role: 'button' });
    // The Moon at 101° goes to the inner track unmoved: no leader anywhere.
    expect(m).not.toContain('ob-leader');
    const crowded = skyWheelMarkup({ transit: bodies([100, 101, 102]) }).text;
    const leader = elements(crowded, 'line').filter((l) => l.attrs.class === 'ob-leader');
    expect(leader).toHaveLength(1);
    const from = wheelPoint(102, 290);
    expect(leader[0].attrs).toMatchObject({ x1: from.x.toFixed(2), y1: from.y.toFixed(2) });
    expect(elements(crowded, 'line').filter((l) => l.attrs.class === 'ob-true')).toHaveLength(1);
    const circle = elements(crowded, 'circle').find((c) => c.attrs.r === '18');
    expect(circle?.attrs).toMatchObject({ cx: wheelPoint(100, 268).x.toFixed(2), cy: wheelPoint(100, 268).y.toFixed(2) });
  });

  it('weights links by impact, dashes separating ones, and skips a missing end', () => {
    const m = skyWheelMarkup({
      transit,
      natal,
      lagna: 215.5,
      links: [
        link({}),
        link({ id: 'mars-sq-lagna', transit: 'mars', natal: 'lagna', impact: 1, lean: 'bad', applying: false }),
        link({ id: 'sun-x-venus', natal: 'venus' }),
        link({ id: 'ketu-x-moon', transit: 'ketu', natal: 'moon' }),
      ],
    }).text;
    const lines = elements(m, 'line').filter((l) => l.attrs.class?.startsWith('ob-link'));
    expect(lines.map((l) => [l.attrs.class, l.attrs['data-contact'], l.attrs.style])).toEqual([
      ['ob-link is-good', 'sun-conj-saturn', 'stroke-width:4.00;stroke-opacity:0.90'],
      ['ob-link is-bad is-sep', 'mars-sq-lagna', 'stroke-width:1.03;stroke-opacity:0.31'],
    ]);
    const la = wheelPoint(215.5, 184);
    expect(lines[1].attrs).toMatchObject({ x2: la.x.toFixed(2), y2: la.y.toFixed(2) });
    expect(elements(m, 'g').find((g) => g.attrs.class === 'ob-lagna')?.attrs).toEqual({
      class: 'ob-lagna',
      'data-learn': 'concept:lagna',
      role: 'button',
      tabindex: '0',
      'aria-label': 'La, birth lagna 5° Vrischika',
    });
    const noLagna = skyWheelMarkup({ transit, natal, lagna: Number.NaN, links: [link({ natal: 'lagna' })] }).text;
    expect(noLagna).not.toMatch(/ob-lagna|"ob-link is-/);
  });

  it('writes the hub with the escaped place and the caption after the graphic', () => {
    const m = skyWheelMarkup({ place: raw('Pune &amp; Goa'), caption: raw('no predictions · <b>positions</b>') }).text;
    const hub = elements(m, 'text').filter((t) => t.attrs.class?.startsWith('ob-hub'));
    expect(hub.map((t) => [t.attrs.class, t.attrs.y, t.text])).toEqual([
      ['ob-hub-k', '374', 'YOUR PLACE'],
      ['ob-hub-v', '408', 'Pune & Goa'],
      ['ob-hub-s', '436', 'sidereal'],
    ]);
    expect(m.endsWith('</svg><div class="ob-cap">no predictions · <b>positions</b></div>')).toBe(true);
    expect(skyWheelMarkup({}).text.endsWith('</svg>')).toBe(true);
    // a long name is set smaller so that it stays on the hub
    const long = elements(skyWheelMarkup({ place: raw('Hyderabad &amp; Secunderabad') }).text, 'text').find(
      (t) => t.attrs.class === 'ob-hub-v',
    );
    expect(long?.attrs.style).toBe('font-size:13px');
    expect(hub[1].attrs.style).toBeUndefined();
  });
});
