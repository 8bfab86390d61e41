/**
 * The sky wheel: the sidereal zodiac as a ring of twelve rashis with Mesha at
 * the top and longitude running clockwise, the transit grahas on an outer
 * orbit, the natal grahas and the birth lagna on an inner one, and lines from
 * transit grahas to the natal points they aspect, weighted by impact.
 */
import { GRAHA_BY_KEY, RASHIS, html, norm360, patchParts, signedDelta, type Contact, type GrahaKey, type SafeHtml } from './inputs';
import type { Point } from './radar';
import { fixed } from './svgNumber';

/** Radii of the wheel, drawing units from the centre (400, 400). */
export const WHEEL_RADII = Object.freeze({
  /** Outer rim and base of the ticks. */
  tick: 388,
  bandOut: 372,
  /** Inner edge of the rashi band, also the inner rim. */
  bandIn: 306,
  transit: 268,
  natalRing: 184,
  natal: 184,
  hub: 96,
  /** Radius of a body's circle. */
  body: 18,
  /** From a track to the spare track inside it. */
  step: 40,
});

const C = 400;
/** Two body circles closer than this overlap (2 × 18 + 2). */
const MIN_GAP = 2 * WHEEL_RADII.body + 2;
const SHIFT_STEP_DEG = 2.5;
const SHIFT_TRIES = 8;
/** A body drawn further than this from its longitude (degrees) has a leader. */
const MOVED_DEG = 0.01;
const NAME_RADIUS = WHEEL_RADII.bandIn + 0.3 * (WHEEL_RADII.bandOut - WHEEL_RADII.bandIn);
const GLYPH_RADIUS = WHEEL_RADII.bandIn + 0.72 * (WHEEL_RADII.bandOut - WHEEL_RADII.bandIn);

/** A body to place: a graha and its sidereal longitude in degrees. */
export interface WheelBody {
  readonly key: GrahaKey;
  readonly lon: number;
}

/** A placed body: r is its track radius, at the longitude (degrees, [0, 360)) at which it is drawn. */
export interface PlacedBody extends WheelBody {
  readonly r: number;
  readonly at: number;
}

/** The contact fields the wheel reads. */
export type WheelLink = Pick<Contact, 'id' | 'transit' | 'impact' | 'lean' | 'applying'> & { readonly natal: string };

export interface SkyWheelOptions {
  readonly transit?: readonly WheelBody[];
  /** null: no natal orbit, no lagna and no links. */
  readonly natal?: readonly WheelBody[] | null;
  /** The natal ascendant, sidereal degrees. */
  readonly lagna?: number | null;
  readonly links?: readonly WheelLink[];
  /** Markup already escaped. */
  readonly place?: SafeHtml;
  /** Markup. */
  readonly caption?: SafeHtml;
}

/**
 * A point of the wheel: 0° at the top, longitude growing clockwise.
 * @param lon degrees
 * @param r radius in drawing units
 */
export function wheelPoint(lon: number, r: number): Point {
  const t = ((lon - 90) * Math.PI) / 180;
  return { x: C + r * Math.cos(t), y: C + r * Math.sin(t) };
}

const xy = (p: Point) => ({ x: fixed(p.x, 2), y: fixed(p.y, 2) });

/**
 * Places bodies on a track and the spare track 40 units inside it so that no
 * two circles overlap: each body, in order of longitude, takes its own
 * longitude on the track or the spare one, else the first clear longitude
 * 2.5°, 5° … 20° forward or back (forward first, track before spare), else
 * its own longitude on the track, overlapping.
 * @param bodies the bodies, longitudes in degrees
 * @param r the track radius
 * @returns the placed bodies in order of longitude (equal longitudes keep their order)
 */
export function placeBodies(bodies: readonly WheelBody[], r: number): PlacedBody[] {
  const order = bodies.map((b, i) => ({ b, i })).sort((x, y) => x.b.lon - y.b.lon || x.i - y.i);
  const placed: PlacedBody[] = [];
  const points: Point[] = [];
  const clear = (lon: number, track: number) => {
    const p = wheelPoint(lon, track);
    return points.every((q) => Math.hypot(p.x - q.x, p.y - q.y) >= MIN_GAP);
  };
  const tracks = [r, r - WHEEL_RADII.step];
  for (const { b } of order) {
    const candidates: number[] = [b.lon];
    for (let k = 1; k <= SHIFT_TRIES; k++) candidates.push(b.lon + k * SHIFT_STEP_DEG, b.lon - k * SHIFT_STEP_DEG);
    let spot: { at: number; r: number } = { at: b.lon, r };
    search: for (const at of candidates) {
      for (const track of tracks) {
        if (clear(at, track)) {
          spot = { at, r: track };
          break search;
        }
      }
    }
    placed.push({ key: b.key, lon: b.lon, r: spot.r, at: norm360(spot.at) });
    points.push(wheelPoint(spot.at, spot.r));
  }
  return placed;
}

/**
 * The invisible arc on which a rashi's name is set, from 1° to 29° of the
 * sign on the name radius: clockwise on the upper half of the wheel and
 * anticlockwise on the lower half, so the names read upright.
 * @param index rashi index 0–11
 * @returns path data
 */
export function signLabelArc(index: number): string {
  const from = 30 * index + 1;
  const to = 30 * index + 29;
  const upper = wheelPoint(30 * index + 15, NAME_RADIUS).y < C;
  const [a, b] = upper ? [from, to] : [to, from];
  const p = xy(wheelPoint(a, NAME_RADIUS));
  const q = xy(wheelPoint(b, NAME_RADIUS));
  return `M ${p.x} ${p.y} A ${fixed(NAME_RADIUS, 2)} ${fixed(NAME_RADIUS, 2)} 0 0 ${upper ? 1 : 0} ${q.x} ${q.y}`;
}

function radial(cls: string, lon: number, r0: number, r1: number): SafeHtml {
  const a = xy(wheelPoint(lon, r0));
  const b = xy(wheelPoint(lon, r1));
  return html`<line class="${cls}" x1="${a.x}" y1="${a.y}" x2="${b.x}" y2="${b.y}"/>`;
}

/** "14° Kumbha": whole degrees within the sign and the sign. */
function placeText(lon: number): string {
  const l = norm360(lon);
  return `${Math.floor(l % 30)}° ${RASHIS[Math.floor(l / 30)].sa}`;
}

/** A body's and the lagna's names begin with the abbreviation shown, so that a voice user can say what they see. */
function bodyMarkup(b: PlacedBody, natal: boolean): SafeHtml {
  const g = GRAHA_BY_KEY[b.key];
  const c = xy(wheelPoint(b.at, b.r));
  const cls = `ob-body ${natal ? 'is-natal' : 'is-transit'}${b.key === 'rahu' || b.key === 'ketu' ? ' is-shadow' : ''}${b.key === 'moon' ? ' is-moon' : ''}`;
  const moved = Math.abs(signedDelta(b.at - b.lon)) > MOVED_DEG;
  let leader: SafeHtml | null = null;
  if (moved) {
    const t = xy(wheelPoint(b.lon, b.r + 22));
    leader = html`<line class="ob-leader" x1="${t.x}" y1="${t.y}" x2="${c.x}" y2="${c.y}"/>${radial('ob-true', b.lon, b.r + 22, b.r + 29)}`;
  }
  return html`<g class="${cls}" data-learn="graha:${b.key}" style="--g:var(--g-${b.key})" role="button" tabindex="0" aria-label="${g.abbr}, ${g.sa} ${placeText(b.lon)}">${leader}<circle cx="${c.x}" cy="${c.y}" r="${WHEEL_RADII.body}"/><text x="${c.x}" y="${c.y}" dy="0.36em" text-anchor="middle">${g.abbr}</text></g>`;
}

function linkMarkup(link: WheelLink, transit: Map<string, Point>, natal: Map<string, Point>): SafeHtml | null {
  const a = transit.get(link.transit);
  const b = natal.get(link.natal);
  if (!a || !b) return null;
  const p = xy(a);
  const q = xy(b);
  const impact = link.impact / 100;
  const cls = `ob-link is-${link.lean}${link.applying ? '' : ' is-sep'}`;
  return html`<line class="${cls}" data-contact="${link.id}" x1="${p.x}" y1="${p.y}" x2="${q.x}" y2="${q.y}" style="stroke-width:${fixed(1 + 3 * impact, 2)};stroke-opacity:${fixed(0.3 + 0.6 * impact, 2)}"/>`;
}

/** The hub's place name is set at 22 px, or smaller when it would run wider than this, so it stays on the disc. */
const HUB_TEXT_WIDTH = 176;
const HUB_FONT_PX = 22;
const HUB_MIN_FONT_PX = 11;
/** Average advance of a character of the heading face, in em. */
const HEAD_ADVANCE_EM = 0.55;

/** A smaller face for a long place name (markup text, a character reference counting as one). */
function hubFit(place: string): SafeHtml | null {
  const chars = place.replace(/&#?\w+;/g, '_').length;
  const px = Math.max(HUB_MIN_FONT_PX, Math.min(HUB_FONT_PX, Math.floor(HUB_TEXT_WIDTH / (HEAD_ADVANCE_EM * Math.max(1, chars)))));
  return px < HUB_FONT_PX ? html` style="font-size:${px}px"` : null;
}

/**
 * The sky wheel's markup as text: the graphic, then the caption block when a caption is given.
 */
export function skyWheelMarkup(options: SkyWheelOptions): SafeHtml {
  const { wheel, links, transit } = wheelPieces(options);
  return wheel(html`${links}`, html`${transit.map((b) => b.markup)}`);
}

/**
 * The sky wheel as `patchParts` parts: each of today's bodies and each
 * contact line on its own (a live render moves the Moon and its lines),
 * in a layout holding their stand-ins.
 */
export function skyWheelParts(options: SkyWheelOptions): { layout: SafeHtml; parts: Record<string, SafeHtml> } {
  const { wheel, links, transit } = wheelPieces(options);
  const parts: Record<string, SafeHtml> = {};
  links.forEach((markup, i) => (parts[`link-${i}`] = markup));
  for (const b of transit) parts[`body-${b.key}`] = b.markup;
  parts.links = html`${links.map((_, i) => html`<line data-part="link-${i}"/>`)}`;
  parts.transit = html`${transit.map((b) => html`<g data-part="body-${b.key}"></g>`)}`;
  return { layout: wheel(html``, html``), parts };
}

/** The zodiac's label arcs, and its rims, ticks, dividers and signs: the same on every wheel, so built once. */
let zodiac: { arcs: SafeHtml; ring: SafeHtml } | null = null;

function zodiacMarkup(): { arcs: SafeHtml; ring: SafeHtml } {
  if (zodiac) return zodiac;
  const R = WHEEL_RADII;
  const arcs = RASHIS.map((_, i) => html`<path id="ob-arc-${i}" d="${signLabelArc(i)}" fill="none"/>`);
  const ticks: SafeHtml[] = [];
  for (let lon = 0; lon < 360; lon += 10) {
    const major = lon % 30 === 0;
    ticks.push(radial(major ? 'ob-tick is-major' : 'ob-tick', lon, R.tick, R.tick + (major ? 14 : 8)));
  }
  const dividers = RASHIS.map((_, i) => radial('ob-div', 30 * i, R.bandIn, R.tick));
  const signs = RASHIS.map((r, i) => {
    const g = xy(wheelPoint(30 * i + 15, GLYPH_RADIUS));
    return html`<g class="ob-sign" data-learn="rashi:${i}" role="button" tabindex="0"><text class="ob-rashi"><textPath href="#ob-arc-${i}" startOffset="50%" text-anchor="middle">${r.sa}</textPath></text><text class="ob-rashi-g" x="${g.x}" y="${g.y}" text-anchor="middle">${r.glyph}\uFE0E</text></g>`;
  });
  zodiac = {
    arcs: html`${arcs}`,
    ring: html`<circle class="ob-rim" cx="${C}" cy="${C}" r="${R.tick}"/><circle class="ob-rim" cx="${C}" cy="${C}" r="${R.bandIn}"/>${ticks}${dividers}${signs}`,
  };
  return zodiac;
}

function wheelPieces(options: SkyWheelOptions): {
  wheel: (links: SafeHtml, transit: SafeHtml) => SafeHtml;
  links: SafeHtml[];
  transit: { key: string; markup: SafeHtml }[];
} {
  const R = WHEEL_RADII;
  const natalBodies = options.natal ?? null;
  const withNatal = natalBodies !== null && natalBodies.length > 0;
  const lagna = withNatal && typeof options.lagna === 'number' && Number.isFinite(options.lagna) ? options.lagna : null;
  const transit = placeBodies(options.transit ?? [], R.transit);
  const natal = withNatal ? placeBodies(natalBodies, R.natal) : [];
  const centre = (b: PlacedBody) => wheelPoint(b.at, b.r);

  const { arcs, ring } = zodiacMarkup();

  let links: SafeHtml[] = [];
  let lagnaMark: SafeHtml | null = null;
  if (withNatal) {
    const tPoints = new Map(transit.map((b) => [b.key as string, centre(b)]));
    const nPoints = new Map(natal.map((b) => [b.key as string, centre(b)]));
    if (lagna !== null) nPoints.set('lagna', wheelPoint(lagna, R.natal));
    links = (options.links ?? []).flatMap((l) => linkMarkup(l, tPoints, nPoints) ?? []);
  }
  if (lagna !== null) {
    const t = xy(wheelPoint(lagna, 112));
    lagnaMark = html`<g class="ob-lagna" data-learn="concept:lagna" role="button" tabindex="0" aria-label="La, birth lagna ${placeText(lagna)}">${radial('ob-lagna-line', lagna, 208, 160)}<text x="${t.x}" y="${t.y}" dy="0.36em" text-anchor="middle">La</text></g>`;
  }

  const wheel = (linkLines: SafeHtml, transitBodies: SafeHtml) =>
    html`<svg class="orbit" viewBox="0 0 800 800" role="group" aria-label="The nine graha on the sidereal zodiac"><defs>${arcs}</defs>${ring}${
      withNatal ? html`<circle class="ob-natal-ring" cx="${C}" cy="${C}" r="${R.natalRing}"/>` : null
    }<circle class="ob-transit-ring" cx="${C}" cy="${C}" r="${R.transit}"/>${
      withNatal ? html`<g class="ob-links" data-part-body="links">${linkLines}</g>` : null
    }${lagnaMark}${natal.map((b) => bodyMarkup(b, true))}<g class="ob-transit" data-part-body="transit">${transitBodies}</g><circle class="ob-hub" cx="${C}" cy="${C}" r="${R.hub}"/><text class="ob-hub-k" x="${C}" y="374" text-anchor="middle">YOUR PLACE</text><text class="ob-hub-v" x="${C}" y="408" text-anchor="middle"${hubFit(options.place?.text ?? '')}>${options.place ?? ''}</text><text class="ob-hub-s" x="${C}" y="436" text-anchor="middle">sidereal</text></svg>`;
  const caption = options.caption ? html`<div class="ob-cap">${options.caption}</div>` : null;
  return {
    wheel: (linkLines, transitBodies) => html`${wheel(linkLines, transitBodies)}${caption}`,
    links,
    transit: transit.map((b) => ({ key: b.key, markup: bodyMarkup(b, false) })),
  };
}

/**
 * Draws the sky wheel into a host element, with `after` drawn below it. The wheel
 * binds no listeners: bodies, rashis and the lagna carry data-learn topics
 * and the links their contact id, for the caller to wire.
 */
export function drawSkyWheel(host: HTMLElement, options: SkyWheelOptions, after?: SafeHtml | null): void {
  const { layout, parts } = skyWheelParts(options);
  patchParts(host, html`${layout}${after ?? null}`, parts);
}
