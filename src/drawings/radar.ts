/**
 * The radar chart: a handful of 0–100 scores on spokes round a centre, with a
 * dashed polygon at the chart's own average. Used for the six life areas and
 * for the strength of the seven grahas.
 */
import { GRAHA_BY_KEY, html, ordinal, patch, type AreaScore, type GrahaKey, type SafeHtml } from './inputs';
import { fixed } from './svgNumber';

/** One spoke of the radar. */
export interface RadarAxis {
  readonly id: string;
  readonly label: string;
  /** 0 to 100; above 100 is drawn beyond the outer ring. */
  readonly score: number;
  /** A band word (best, good, mixed, bad, worst), used as a class. */
  readonly band: string;
}

export interface RadarOptions {
  readonly areas?: readonly RadarAxis[] | null;
  readonly onSelect?: (kind: string, id: string) => void;
  readonly kind?: string;
  readonly aria?: string;
  readonly meanLabel?: string;
}

export interface Point {
  readonly x: number;
  readonly y: number;
}

const CX = 130;
const CY = 134;
/** Radius of a score of 100. */
const FULL_RADIUS = 92;
const LABEL_RADIUS = 118;
const RING_RADII = [23, 46, 69, 92];
/** A label this close to the vertical centre line is centred on its point. */
const MIDDLE_BAND = 6;

const DEFAULT_ARIA = 'Life areas by how the current transit sits in the houses that signify them';
const DEFAULT_MEAN_LABEL = 'Today\u2019s average across these axes';

function polar(i: number, n: number, r: number): Point {
  const a = ((i * 360) / n - 90) * (Math.PI / 180);
  return { x: CX + r * Math.cos(a), y: CY + r * Math.sin(a) };
}

/**
 * Where a value sits on axis i of n: axis 0 points straight up and the axes
 * follow clockwise (y grows downwards).
 * @param i axis index, 0 to n − 1
 * @param n number of axes, at least 1
 * @param value score, 0 to 100 reaching the outer ring
 * @returns drawing coordinates
 */
export function radarPoint(i: number, n: number, value: number): Point {
  return polar(i, n, (value / 100) * FULL_RADIUS);
}

/**
 * The arithmetic mean of the scores.
 * @returns the mean, or 0 for an empty list
 */
export function meanScore(list: readonly { readonly score: number }[]): number {
  if (list.length === 0) return 0;
  let sum = 0;
  for (const a of list) sum += a.score;
  return sum / list.length;
}

function whyPart(part: { key: string; role: string; house: number | null }): string {
  const name = GRAHA_BY_KEY[part.key as GrahaKey]?.sa ?? part.key;
  const house = part.house ?? 0;
  switch (part.role) {
    case 'in':
      return `${name} in the ${ordinal(house)}`;
    case 'aspects':
      return `${name} aspecting the ${ordinal(house)}`;
    case 'lord':
      return `${name}, lord of the ${ordinal(house)}`;
    default:
      return `${name} as karaka`;
  }
}

/**
 * One line naming what lifts or holds a life area, e.g.
 * "Work · best — Guru in the 10th, Shani, lord of the 6th".
 * @returns plain text (escape it for markup), empty when the area has no why parts
 */
export function areaWhy(area: AreaScore): string {
  const why = area.why ?? [];
  if (why.length === 0) return '';
  return `${area.label} · ${area.band} — ${why.map(whyPart).join(', ')}`;
}

function pointsText(points: readonly Point[]): string {
  return points.map((p) => `${fixed(p.x, 1)},${fixed(p.y, 1)}`).join(' ');
}

/** Drawn radius of a score: a missing or negative score sits on the centre. */
function plotted(score: number): number {
  return Number.isFinite(score) && score > 0 ? score : 0;
}

/**
 * The radar's markup as text.
 * @returns the vector graphic, or "" for an empty or missing list
 */
export function radarMarkup(options: Omit<RadarOptions, 'onSelect'>): SafeHtml {
  const areas = options.areas ?? [];
  const n = areas.length;
  if (n === 0) return html``;
  const kind = options.kind ?? 'area';
  const aria = options.aria ?? DEFAULT_ARIA;
  const meanLabel = options.meanLabel ?? DEFAULT_MEAN_LABEL;
  const scores = areas.map((a) => (Number.isFinite(a.score) ? a.score : 0));
  const mean = meanScore(scores.map((score) => ({ score })));

  const out: SafeHtml[] = [];
  out.push(html`<svg class="radar" viewBox="-52 0 364 280" role="group" aria-label="${aria}">`);
  for (const r of RING_RADII) out.push(html`<circle class="rd-ring" cx="${CX}" cy="${CY}" r="${r}"/>`);
  for (let i = 0; i < n; i++) {
    const p = radarPoint(i, n, 100);
    out.push(html`<line class="rd-spoke" x1="${CX}" y1="${CY}" x2="${fixed(p.x, 1)}" y2="${fixed(p.y, 1)}"/>`);
  }
  const meanPoints = areas.map((_, i) => radarPoint(i, n, plotted(mean)));
  out.push(html`<polygon class="rd-neutral" points="${pointsText(meanPoints)}"><title>${meanLabel}: ${Math.round(mean)}</title></polygon>`);
  const shape = scores.map((s, i) => radarPoint(i, n, plotted(s)));
  out.push(html`<polygon class="rd-shape" points="${pointsText(shape)}"/>`);

  areas.forEach((a, i) => {
    const p = shape[i];
    out.push(
      html`<circle class="rd-dot is-${a.band}" cx="${fixed(p.x, 1)}" cy="${fixed(p.y, 1)}" r="3.5" data-learn="${kind}:${a.id}"><title>${a.label} · ${scores[i]} · ${a.band}</title></circle>`,
    );
  });
  areas.forEach((a, i) => {
    const p = polar(i, n, LABEL_RADIUS);
    const dx = p.x - CX;
    const anchor = Math.abs(dx) <= MIDDLE_BAND ? 'middle' : dx > 0 ? 'start' : 'end';
    const x = fixed(p.x, 1);
    out.push(
      html`<text class="rd-label" x="${x}" y="${fixed(p.y + 3, 1)}" text-anchor="${anchor}" data-learn="${kind}:${a.id}" role="button" tabindex="0">${a.label}</text>`,
    );
    out.push(html`<text class="rd-val is-${a.band}" x="${x}" y="${fixed(p.y + 15, 1)}" text-anchor="${anchor}">${scores[i]}</text>`);
  });
  out.push(html`</svg>`);
  return html`${out}`;
}

interface HostBinding {
  onSelect?: (kind: string, id: string) => void;
}

/** The current selection callback of each host, so that a redraw binds no second listener. */
const bindings = new WeakMap<object, HostBinding>();

function bindHost(host: HTMLElement): HostBinding {
  const known = bindings.get(host);
  if (known) return known;
  const binding: HostBinding = {};
  host.addEventListener('click', (ev: Event) => {
    const target = ev.target as Element | null;
    const el = typeof target?.closest === 'function' ? target.closest('[data-learn]') : null;
    if (!el || !host.contains(el)) return;
    const key = el.getAttribute('data-learn') ?? '';
    const colon = key.indexOf(':');
    if (colon < 0) return;
    binding.onSelect?.(key.slice(0, colon), key.slice(colon + 1));
  });
  bindings.set(host, binding);
  return binding;
}

/**
 * Draws the radar into a host element; a click on any
 * dot or label calls onSelect(kind, id). One click listener is bound per host,
 * however often it is redrawn.
 * @param host the element to draw into; nothing happens without one
 */
export function drawRadar(host: HTMLElement | null | undefined, options: RadarOptions): void {
  if (!host) return;
  const binding = bindHost(host);
  binding.onSelect = options.onSelect;
  patch(host, radarMarkup(options));
}
