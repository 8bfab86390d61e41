/**
 * The North Indian kundli as vector graphics: twelve house cells with their
 * sign numbers and grahas, optionally the birth chart's grahas small beneath
 * the transit ones, and a hover highlight of a graha's sign drishti.
 */
import {
  GRAHA_BY_KEY,
  RASHIS,
  SIGN_DRISHTI,
  drishtiOf,
  drishtiSigns,
  html,
  patch,
  type ChartGraha,
  type Drishti,
  type GrahaKey,
  type HouseRow,
  type SafeHtml,
} from './inputs';
import { houseAnchor, housePoints, insetPath } from './kundliGeometry';
import { cellLayout, labelEm, type GhostLine } from './kundliLayout';
import { fixed } from './svgNumber';

/** A graha as the kundli reads it: a transit, natal or divisional-chart graha. */
export type KundliGraha = Pick<ChartGraha, 'key' | 'retrograde'> & { readonly rashi?: { readonly index: number } | null };

/** One house row as the kundli reads it (a `HouseRow`, or a divisional chart's house). */
export type KundliRow = Pick<HouseRow, 'house' | 'signIndex'> & { readonly grahas: readonly KundliGraha[] };

export type KundliLayer = 'natal' | 'transit' | 'both';
export type KundliFrame = 'house' | 'sign';

export interface KundliOptions {
  /** The transit (or only) house rows. */
  readonly houses: readonly KundliRow[];
  readonly natalHouses?: readonly KundliRow[] | null;
  /** A `KundliLayer`, "both" by default; a stored text of another value reads as "both". */
  readonly layer?: string;
  /** "house" by default: house 1 is the lagna. "sign": houses counted from Mesha. */
  readonly frame?: string;
  readonly showAspects?: boolean;
  /** ("graha", key) or ("house", the house number as text). */
  readonly onSelect?: (kind: 'graha' | 'house', id: string) => void;
  /** Extra class text for a graha's label. */
  readonly grahaClass?: (graha: KundliGraha) => string;
  /** Extra markup appended inside a graha's label. */
  readonly grahaMark?: (graha: KundliGraha) => SafeHtml | null;
}

export interface KundliLayers {
  readonly mode: KundliLayer;
  readonly primary: readonly KundliRow[];
  readonly ghosts: readonly KundliRow[];
}

export interface KundliDrawing {
  /** Lights a graha: its cell, the cells it aspects with their rays, and its relations. */
  readonly highlight: (key: string) => void;
  readonly clearHighlight: () => void;
  readonly mode: KundliLayer;
  /** The primary rows. */
  readonly houses: readonly KundliRow[];
}

/** What the "graha-hover" event carries; null when the pointer leaves the chart. */
export type GrahaHoverDetail = { readonly key: string; readonly rel: Drishti } | null;

/**
 * Which rows are drawn: with natal rows, "natal" or "transit" as asked and
 * "both" otherwise; without them always "transit".
 */
export function kundliLayers(
  houses: readonly KundliRow[],
  natalHouses: readonly KundliRow[] | null | undefined,
  layer: string = 'both',
): KundliLayers {
  if (!natalHouses) return { mode: 'transit', primary: houses, ghosts: [] };
  const mode: KundliLayer = layer === 'natal' ? 'natal' : layer === 'transit' ? 'transit' : 'both';
  return { mode, primary: mode === 'natal' ? natalHouses : houses, ghosts: mode === 'both' ? natalHouses : [] };
}

/** Rashi index 0–11 → house number, from the drawn rows. */
function houseOfSign(rows: readonly KundliRow[]): Map<number, number> {
  return new Map(rows.map((r) => [r.signIndex, r.house]));
}

/**
 * Graha key → rashi index 0–11 of every graha in the rows: its own rashi, else its row's sign.
 */
export function grahaSigns(rows: readonly KundliRow[]): Record<string, number> {
  const signs: Record<string, number> = {};
  for (const row of rows) for (const g of row.grahas) signs[g.key] = g.rashi?.index ?? row.signIndex;
  return signs;
}

const nameOf = (key: string) => GRAHA_BY_KEY[key as GrahaKey]?.sa ?? key;

/**
 * The caption line of a pointed graha, e.g.
 * "Mangala · drishti on the 4, 7, 8 — with Surya · aspects Shani".
 * @param key graha key
 * @param houses the drawn (primary) rows
 * @returns plain text (escape it for markup); "" when the graha is in no row
 */
export function drishtiCaption(key: string, houses: readonly KundliRow[]): string {
  const rel = drishtiOf(key, grahaSigns(houses));
  if (!rel) return '';
  const names = (keys: readonly string[]) => keys.map(nameOf).join(', ');
  const parts: string[] = [];
  if (rel.conjunct.length) parts.push(`with ${names(rel.conjunct)}`);
  if (rel.aspected.length) parts.push(`aspects ${names(rel.aspected)}`);
  if (rel.aspecting.length) parts.push(`aspected by ${names(rel.aspecting)}`);
  const on = (SIGN_DRISHTI[key as GrahaKey] ?? [7]).join(', ');
  return `${nameOf(key)} · drishti on the ${on} — ${parts.length ? parts.join(' · ') : 'no graha in range'}`;
}

const abbrOf = (key: string) => GRAHA_BY_KEY[key as GrahaKey]?.abbr ?? key;

/** The text a caller's mark shows (a character reference stands as a character of unknown width). */
function markText(mark: SafeHtml | null): string {
  return mark ? mark.text.replace(/<[^>]*>/g, '').replace(/&#?\w+;/g, '\u0000') : '';
}

/** A sign number's or a birth line's coordinate: one decimal at most. */
const at = (v: number) => Number(fixed(v, 1));

/** The retrograde sign, set a little smaller so that crowded lines keep their gaps. */
const RETRO_MARK = html`<tspan class="ch-retro">\u211E</tspan>`;

function ghostMarkup(house: number, lines: readonly GhostLine[]): SafeHtml {
  return html`${lines.map(
    (line) =>
      html`<text class="ch-natal" data-natal-house="${house}" x="${at(line.x)}" y="${at(line.y)}" text-anchor="middle" font-size="${line.px}">${line.text}</text>`,
  )}`;
}

function ariaLabel(mode: KundliLayer, frame: KundliFrame): string {
  const what = mode === 'natal' ? 'Birth kundli' : mode === 'both' ? 'Transit kundli over the birth chart' : 'Transit kundli';
  return `${what}, North Indian, ${frame === 'house' ? 'house 1 at top centre' : 'Mesha at top centre'}`;
}

function lineMarkup(cls: string, a: { x: number; y: number }, b: { x: number; y: number }, extra: SafeHtml | null = null): SafeHtml {
  return html`<line class="${cls}" x1="${a.x}" y1="${a.y}" x2="${b.x}" y2="${b.y}"${extra}/>`;
}

function allRays(rows: readonly KundliRow[]): SafeHtml {
  const signHouse = houseOfSign(rows);
  const lines: SafeHtml[] = [];
  for (const row of rows) {
    for (const g of row.grahas) {
      const from = row.house;
      for (const sign of drishtiSigns(g.key, g.rashi?.index ?? row.signIndex)) {
        const to = signHouse.get(sign);
        if (to === undefined || to === from) continue;
        lines.push(lineMarkup('ch-aray', houseAnchor(from), houseAnchor(to), html` data-from="${g.key}" stroke="var(--g-${g.key})"`));
      }
    }
  }
  return html`<g class="ch-all-rays">${lines}</g>`;
}

/**
 * The kundli's markup as text.
 * @returns the vector graphic and the layers it drew
 */
export function kundliMarkup(options: Omit<KundliOptions, 'onSelect'>): { markup: SafeHtml; layers: KundliLayers } {
  const layers = kundliLayers(options.houses ?? [], options.natalHouses ?? null, options.layer ?? 'both');
  const frame: KundliFrame = options.frame === 'sign' ? 'sign' : 'house';
  const ghosts = layers.ghosts.length > 0;
  const rows = layers.primary.filter((r) => r.house >= 1 && r.house <= 12);
  const grahaClass = options.grahaClass ?? (() => '');
  const grahaMark = options.grahaMark ?? (() => null);

  // The cells and grahas are one tab stop (house 1); the arrow keys move between them.
  const cells = rows.map(
    (r) =>
      html`<polygon class="ch-cell${frame === 'house' && r.house === 1 ? ' is-lagna' : ''}" data-house="${r.house}" data-sign="${r.signIndex}" points="${housePoints(r.house)}" role="button" tabindex="${r.house === 1 ? '0' : '-1'}" aria-label="House ${r.house}, ${RASHIS[r.signIndex]?.sa ?? ''}"/>`,
  );
  const signs: SafeHtml[] = [];
  const labels: SafeHtml[] = [];
  const ghostLabels: SafeHtml[] = [];
  const ghostRows = new Map(layers.ghosts.filter((r) => r.house >= 1 && r.house <= 12).map((r) => [r.house, r]));
  for (const r of rows) {
    const marks = r.grahas.map(grahaMark);
    const ghostRow = ghostRows.get(r.house);
    const layout = cellLayout(r.house, {
      labels: r.grahas.map((g, i) => labelEm(abbrOf(g.key), g.retrograde === true, markText(marks[i]))),
      ghosts: ghosts ? (ghostRow?.grahas ?? []).map((g) => abbrOf(g.key)) : null,
    });
    signs.push(
      html`<text class="ch-sign" data-house="${r.house}" x="${at(layout.sign.x)}" y="${at(layout.sign.y)}" text-anchor="middle">${r.signIndex + 1}</text>`,
    );
    for (const slot of layout.labels) {
      const g = r.grahas[slot.index];
      const extra = grahaClass(g);
      const cls = `ch-graha${layout.face === 'normal' ? '' : ` is-${layout.face}`}${extra ? ` ${extra}` : ''}`;
      const abbr = abbrOf(g.key);
      // The name begins with the text shown, so that a voice user can say what they see.
      labels.push(
        html`<text class="${cls}" data-graha="${g.key}" data-house="${r.house}" x="${fixed(slot.x, 1)}" y="${fixed(slot.y, 1)}" text-anchor="middle" role="button" tabindex="-1" aria-label="${abbr}, ${GRAHA_BY_KEY[g.key]?.sa ?? g.key}${g.retrograde ? ', vakri' : ''} in house ${r.house}">${abbr}${g.retrograde ? RETRO_MARK : null}${marks[slot.index]}</text>`,
      );
    }
    ghostLabels.push(ghostMarkup(r.house, layout.ghosts));
    ghostRows.delete(r.house);
  }
  // Birth grahas of a house the primary rows lack stand alone in their cell.
  for (const [house, r] of ghostRows)
    ghostLabels.push(ghostMarkup(house, cellLayout(house, { labels: [], ghosts: r.grahas.map((g) => abbrOf(g.key)) }).ghosts));

  const markup = html`<svg class="chart" viewBox="0 0 400 400" role="group" aria-label="${ariaLabel(layers.mode, frame)}"><rect class="ch-bg" x="0" y="0" width="400" height="400"/>${cells}<g class="ch-lines"><rect x="0.5" y="0.5" width="399" height="399"/><line x1="0" y1="0" x2="400" y2="400"/><line x1="400" y1="0" x2="0" y2="400"/><polygon points="200,0 400,200 200,400 0,200"/></g>${options.showAspects ? allRays(rows) : null}<g class="ch-rays"></g>${signs}${ghostLabels}${labels}<path class="ch-focus" d=""/></svg>`;
  return { markup, layers };
}

const SVG_NS = 'http://www.w3.org/2000/svg';
const HIGHLIGHT_CLASSES = ['is-src', 'is-aspected', 'is-conjunct', 'is-mutual', 'is-dim'];

interface KundliState {
  readonly rows: readonly KundliRow[];
  readonly onSelect?: KundliOptions['onSelect'];
  readonly highlight: (key: string) => void;
  readonly clearHighlight: () => void;
  /** The graha tapped once on a touch-only device. */
  tapped: string | null;
  /** The graha lit by the pointer, so moving within its label does not announce it again. */
  hovered: string | null;
}

/** The state of the latest drawing on each host, read by the host's one set of listeners. */
const states = new WeakMap<HTMLElement, KundliState>();

function touchOnly(): boolean {
  return typeof globalThis.matchMedia === 'function' && globalThis.matchMedia('(hover: none)').matches;
}

function closestIn(host: HTMLElement, target: EventTarget | null, selector: string): Element | null {
  const el = target as Element | null;
  const found = typeof el?.closest === 'function' ? el.closest(selector) : null;
  return found && host.contains(found) ? found : null;
}

function hover(host: HTMLElement, detail: GrahaHoverDetail): void {
  host.dispatchEvent(new CustomEvent<GrahaHoverDetail>('graha-hover', { detail }));
}

/** How far inside its cell a house's focus ring runs, and how far round a graha's label, units. */
const RING_INSET = 3;
const RING_PAD = 1.5;

/**
 * Sets the focus ring on the cell or graha that holds the focus, drawn over
 * the frame lines: a polygon's stroke would be half hidden under them. The
 * stylesheet shows it only while the focus is the keyboard's.
 */
function placeRing(host: HTMLElement): void {
  const ring = host.querySelector('.ch-focus');
  const el = document.activeElement;
  if (!ring) return;
  let d = '';
  if (el instanceof SVGGraphicsElement && host.contains(el)) {
    const house = Number(el.getAttribute('data-house'));
    if (el.classList.contains('ch-cell') && house >= 1 && house <= 12) d = insetPath(house, RING_INSET);
    else if (el.classList.contains('ch-graha')) {
      const b = el.getBBox();
      const [x0, y0, x1, y1] = [b.x - RING_PAD, b.y - RING_PAD, b.x + b.width + RING_PAD, b.y + b.height + RING_PAD].map(
        (v) => Math.round(v * 10) / 10,
      );
      d = `M ${x0} ${y0} H ${x1} V ${y1} H ${x0} Z`;
    }
  }
  if (ring.getAttribute('d') !== d) ring.setAttribute('d', d);
}

/** The chart's keyboard stops in reading order: each house, then the grahas in it. */
function stops(host: HTMLElement): Element[] {
  const out: Element[] = [];
  for (const cell of host.querySelectorAll('.ch-cell')) {
    const house = cell.getAttribute('data-house') ?? '';
    out.push(cell, ...host.querySelectorAll(`.ch-graha[data-house="${CSS.escape(house)}"]`));
  }
  return out;
}

const STEP_KEYS: Readonly<Record<string, number>> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

function bindHost(host: HTMLElement): void {
  if (states.has(host)) return;
  host.addEventListener('keydown', (ev) => {
    const list = stops(host);
    const i = list.indexOf(ev.target as Element);
    if (i < 0 || ev.altKey || ev.ctrlKey || ev.metaKey) return;
    const step = STEP_KEYS[ev.key];
    const to =
      step !== undefined ? (i + step + list.length) % list.length : ev.key === 'Home' ? 0 : ev.key === 'End' ? list.length - 1 : -1;
    if (to < 0) return;
    ev.preventDefault();
    (list[to] as HTMLElement | SVGElement).focus();
  });
  // The keyboard's focus on a graha lights its drishti as the pointer does.
  host.addEventListener('focusin', (ev) => {
    placeRing(host);
    const st = states.get(host);
    const label = closestIn(host, ev.target, '.ch-graha');
    if (!st) return;
    if (!label) {
      if (st.hovered === null) return;
      st.hovered = null;
      st.clearHighlight();
      hover(host, null);
      return;
    }
    st.hovered = label.getAttribute('data-graha') ?? '';
    st.highlight(st.hovered);
  });
  host.addEventListener('focusout', (ev) => {
    const st = states.get(host);
    if (!st || (ev.relatedTarget instanceof Node && host.contains(ev.relatedTarget))) return;
    st.hovered = null;
    st.clearHighlight();
    hover(host, null);
  });
  host.addEventListener('mouseover', (ev) => {
    const st = states.get(host);
    const label = closestIn(host, ev.target, '.ch-graha');
    if (!st || !label || touchOnly()) return;
    const key = label.getAttribute('data-graha') ?? '';
    if (key === st.hovered) return;
    st.hovered = key;
    st.highlight(key);
  });
  host.addEventListener('mouseleave', () => {
    const st = states.get(host);
    if (!st) return;
    st.hovered = null;
    st.clearHighlight();
    hover(host, null);
  });
  host.addEventListener('click', (ev) => {
    const st = states.get(host);
    if (!st) return;
    const label = closestIn(host, ev.target, '.ch-graha');
    if (label) {
      ev.stopPropagation();
      const key = label.getAttribute('data-graha') ?? '';
      if (touchOnly() && st.tapped !== key) {
        st.tapped = key;
        st.highlight(key);
        return;
      }
      st.tapped = null;
      st.onSelect?.('graha', key);
      return;
    }
    const cell = closestIn(host, ev.target, '.ch-cell');
    if (cell) st.onSelect?.('house', cell.getAttribute('data-house') ?? '');
  });
}

/**
 * Draws the kundli into a host element. Pointing at a
 * graha lights it and announces "graha-hover" on the host ({key, rel}, or
 * null when the pointer leaves the chart); on a touch-only device the first
 * tap lights a graha and a second tap on it selects it. One set of listeners
 * is bound per host, however often it is drawn again.
 * @returns the highlight controls, the layer mode and the primary rows
 */
export function drawKundli(host: HTMLElement, options: KundliOptions): KundliDrawing {
  const { markup, layers } = kundliMarkup(options);
  patch(host, markup);
  const svg = host.querySelector('svg');
  const rows = layers.primary;
  const signs = grahaSigns(rows);
  const signHouse = houseOfSign(rows);

  const clearHighlight = () => {
    if (!svg) return;
    for (const cls of HIGHLIGHT_CLASSES) for (const el of svg.querySelectorAll(`.${cls}`)) el.classList.remove(cls);
    svg.querySelector('.ch-rays')?.replaceChildren();
    svg.querySelector('.ch-all-rays')?.classList.remove('is-muted');
  };

  const highlight = (key: string) => {
    const rel = drishtiOf(key, signs);
    if (!rel || !svg) return;
    clearHighlight();
    const from = signHouse.get(rel.sign);
    svg.querySelector(`.ch-graha[data-graha="${CSS.escape(key)}"]`)?.classList.add('is-src');
    if (from !== undefined) svg.querySelector(`.ch-cell[data-house="${from}"]`)?.classList.add('is-src');
    const rays = svg.querySelector('.ch-rays');
    for (const sign of rel.castsOn) {
      const to = signHouse.get(sign);
      if (to === undefined || from === undefined || to === from) continue;
      const a = houseAnchor(from);
      const b = houseAnchor(to);
      const line = document.createElementNS(SVG_NS, 'line');
      line.setAttribute('class', 'ch-ray');
      for (const [name, v] of [
        ['x1', a.x],
        ['y1', a.y],
        ['x2', b.x],
        ['y2', b.y],
      ] as const)
        line.setAttribute(name, String(v));
      rays?.append(line);
      svg.querySelector(`.ch-cell[data-house="${to}"]`)?.classList.add('is-aspected');
    }
    for (const label of svg.querySelectorAll('.ch-graha')) {
      const k = label.getAttribute('data-graha') ?? '';
      if (k === key) continue;
      const related = [
        [rel.aspected, 'is-aspected'],
        [rel.conjunct, 'is-conjunct'],
        [rel.mutual, 'is-mutual'],
      ] as const;
      let any = false;
      for (const [list, cls] of related) {
        if (list.includes(k)) {
          label.classList.add(cls);
          any = true;
        }
      }
      if (!any) label.classList.add('is-dim');
    }
    svg.querySelector('.ch-all-rays')?.classList.add('is-muted');
    hover(host, { key, rel });
  };

  bindHost(host);
  // A redraw under the keyboard's focus keeps its ring where the focus is.
  placeRing(host);
  states.set(host, { rows, onSelect: options.onSelect, highlight, clearHighlight, tapped: null, hovered: null });
  return { highlight, clearHighlight, mode: layers.mode, houses: rows };
}
