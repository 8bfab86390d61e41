/**
 * The day dial: the Vedic day as a clock face from sunrise (top) round to the
 * next sunrise, with a ring of horas, choghadiyas or kaal windows, the day and
 * night band, a needle at the reading instant and the running segment with its
 * countdown in the middle. Returned as markup text; the Kaala tab wires it.
 */
import { KAAL_TOPICS, QUALITY_COLOURS, toneColour } from './dayVocabulary';
import {
  GRAHA_BY_KEY,
  KAAL_KEYS,
  html,
  shownDay,
  timeSpanOn,
  type DayMark,
  type SafeHtml,
  type ChoghadiyaSlot,
  type Hora,
  type KaalKey,
  type KaalWindows,
  sunUpSpans,
  type VedicDay,
} from './inputs';
import { DIAL_CX, dialPoint, ringSegmentPath } from './ringSegment';
import { fixed } from './svgNumber';

/** What the dial's ring shows. */
export type DialMode = 'hora' | 'choghadiya' | 'kaal';

/** Any mode other than choghadiya or kaal is the hora mode. */
export function dialModeOf(mode: unknown): DialMode {
  return mode === 'choghadiya' || mode === 'kaal' ? mode : 'hora';
}

/** One segment of the dial's ring. */
export interface Segment {
  readonly start: Date;
  readonly end: Date;
  readonly color: string;
  readonly label: string;
  readonly name: string;
  readonly sub: string;
  /** A topic key ("hora:sun"), or "" for none. */
  readonly topic: string;
  readonly faint: boolean;
  /** Only the background segment of the kaal mode. */
  readonly base: boolean;
  readonly lord?: string;
  readonly index?: number;
}

/** What an interactive segment carries in its data-seg attribute, as JSON. */
export interface DaySegment {
  readonly name: string;
  readonly sub: string;
  readonly topic: string;
  /** Milliseconds since 1970. */
  readonly start: number;
  readonly end: number;
}

export interface DialInput {
  readonly horas?: readonly Hora[] | null;
  readonly choghadiya?: readonly ChoghadiyaSlot[] | null;
  readonly kaal?: KaalWindows | null;
  readonly day?: VedicDay | null;
}

export interface DayDialInput extends DialInput {
  readonly day: VedicDay;
  readonly now: Date;
  /** "hora" (default), "choghadiya" or "kaal"; anything else is "hora" */
  readonly mode?: string;
  /** the zone of the segments' label and tooltip times; without it the segments carry neither */
  readonly tz?: string;
}

const SEG_OUTER = 112;
const SEG_INNER = 88;
const LABEL_RADIUS = 100;
const BAND_OUTER = 84;
const BAND_INNER = 79;

const MS_PER_MINUTE = 60000;

/**
 * Where the Sun is up on a 06:00 stand-in day (its 06:00 and 18:00 are no
 * sunrise or sunset to draw): the spans its own rise and set leave above the
 * horizon; null on a day cut from the Sun.
 */
function standInSunUp(day: VedicDay | null | undefined): { start: Date; end: Date }[] | null {
  return day?.degenerate ? sunUpSpans(day) : null;
}

function kaalSegment(kaal: KaalWindows, key: KaalKey): Segment {
  const w = kaal[key];
  return {
    start: w.start,
    end: w.end,
    color: toneColour(w.tone),
    label: (w.name.split(' ')[0] ?? '').slice(0, 2),
    name: w.name,
    sub: w.tone === 'good' ? 'auspicious' : 'avoid',
    topic: KAAL_TOPICS[key],
    faint: false,
    base: false,
  };
}

/**
 * The ring's segments for a mode.
 * @param mode "choghadiya", "kaal", or anything else for the horas
 * @returns choghadiya: the 16 slots; kaal: the whole-day base segment (when a
 *   day is given) and then the kaal windows by start; hora: the 24 horas
 */
export function dialSegments(mode: string | undefined, input: DialInput): Segment[] {
  const m = dialModeOf(mode);
  const up = standInSunUp(input.day);
  const faint = (isDay: boolean, start: Date, end: Date) => !(up ? up.some((u) => u.start < end && start < u.end) : isDay);
  if (m === 'choghadiya') {
    return (input.choghadiya ?? []).map((s) => ({
      start: s.start,
      end: s.end,
      color: QUALITY_COLOURS[s.quality],
      label: s.name.slice(0, 2),
      name: s.name,
      sub: s.quality,
      topic: `chogh:${s.name.toLowerCase()}`,
      faint: faint(s.isDay, s.start, s.end),
      base: false,
    }));
  }
  if (m === 'kaal') {
    const out: Segment[] = [];
    if (input.day) {
      out.push({
        start: input.day.sunrise,
        end: input.day.nextSunrise,
        color: 'var(--ink-500)',
        label: '',
        name: 'Open',
        sub: 'no kaal window',
        topic: '',
        faint: true,
        base: true,
      });
    }
    const k = input.kaal;
    if (k) out.push(...KAAL_KEYS.map((key) => kaalSegment(k, key)).sort((a, b) => a.start.getTime() - b.start.getTime()));
    return out;
  }
  return (input.horas ?? []).map((h) => {
    const g = GRAHA_BY_KEY[h.lord];
    return {
      start: h.start,
      end: h.end,
      color: `var(--g-${h.lord})`,
      label: g.glyph,
      name: g.sa,
      sub: 'hora',
      topic: `hora:${h.lord}`,
      faint: faint(h.isDay, h.start, h.end),
      base: false,
      lord: h.lord,
      index: h.index,
    };
  });
}

/**
 * The data-seg attribute text of a segment: JSON of {name, sub, topic, start,
 * end} (instants in milliseconds) with &, " and < as character references.
 */
export function daySegmentAttr(seg: Segment): string {
  return daySegmentJson(seg).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

/** The data-seg attribute's value: JSON of {name, sub, topic, start, end}. */
function daySegmentJson(seg: Segment): string {
  const data: DaySegment = {
    name: seg.name,
    sub: seg.sub,
    topic: seg.topic,
    start: seg.start.getTime(),
    end: seg.end.getTime(),
  };
  return JSON.stringify(data);
}

/**
 * The countdown text of a running segment: whole minutes under an hour
 * ("59m left"), else hours and two-digit minutes ("1h 15m left").
 * @param ms time left in milliseconds
 */
export function dialRemainText(ms: number): string {
  const m = Math.max(0, Math.floor(ms / MS_PER_MINUTE));
  if (m < 60) return `${m}m left`;
  return `${Math.floor(m / 60)}h ${String(m % 60).padStart(2, '0')}m left`;
}

/**
 * The dial angle of an instant: 0 at sunrise, 360 at the next sunrise, not
 * clamped; 0 for a day without a positive length.
 */
function angleOf(day: VedicDay, t: Date): number {
  const t0 = day.sunrise.getTime();
  const span = day.nextSunrise.getTime() - t0;
  if (!(span > 0)) return 0;
  return ((t.getTime() - t0) / span) * 360;
}

function p2(r: number, a: number): { x: string; y: string } {
  const p = dialPoint(r, a);
  return { x: fixed(p.x, 2), y: fixed(p.y, 2) };
}

function segmentOpacity(seg: Segment, current: Segment | null): string {
  if (seg.base) return '0.5';
  if (seg === current) return '0.95';
  return seg.faint ? '0.2' : '0.45';
}

function faceText(mode: DialMode, current: Segment | null, now: Date): SafeHtml[] {
  const text = (y: number, size: number, content: string, extra: SafeHtml | null = null) =>
    html`<text x="${DIAL_CX}" y="${y}" text-anchor="middle" font-size="${size}"${extra}>${content}</text>`;
  if (!current) {
    return [text(118, 14, 'No kaal window'), text(140, 9, 'open time', html` data-dial-label`)];
  }
  const hora = mode === 'hora';
  const out: SafeHtml[] = [];
  if (hora) out.push(text(98, 26, current.label, html` fill="${current.color}"`));
  out.push(text(hora ? 126 : 118, current.name.length > 10 ? 13 : 17, current.name, html` font-weight="600"`));
  out.push(text(hora ? 146 : 138, 9, current.sub, html` data-dial-label`));
  const end = current.end.getTime();
  out.push(text(hora ? 168 : 160, 13, dialRemainText(end - now.getTime()), html` data-dial-remain data-end="${end}"`));
  return out;
}

/** The dial in three parts: the face with the needle's and the centre text's groups empty, and what goes in them. */
export interface DayDialParts {
  dial: SafeHtml;
  needle: SafeHtml;
  face: SafeHtml;
}

/**
 * The day dial's markup.
 * @param input the Vedic day, its horas, choghadiya and kaal windows, the
 *   reading instant and the mode ("hora" by default)
 * @throws TypeError without a day or an instant
 */
export function drawDayDial(input: DayDialInput): SafeHtml {
  const { body, needle, face } = dialPieces(input);
  return dialSvg(body, needle, face);
}

/**
 * The day dial as `patchParts` parts (`needle` and `face`, which move with
 * the clock, apart from the rest, which moves only at a boundary).
 * @throws TypeError without a day or an instant
 */
export function dayDialParts(input: DayDialInput): DayDialParts {
  const { body, needle, face } = dialPieces(input);
  return { dial: dialSvg(body, html``, html``), needle, face };
}

function dialSvg(body: SafeHtml, needle: SafeHtml, face: SafeHtml): SafeHtml {
  return html`${body}<g data-part-body="needle">${needle}</g><circle cx="120" cy="120" r="71" fill="var(--ink-800)" stroke="var(--line)" stroke-width="1"/><g data-part-body="face">${face}</g></svg>`;
}

/** What the ring was last drawn from (the day, the mode's divisions, the mode, the zone, the running segment), and the ring. */
let lastRing: { from: readonly unknown[]; body: SafeHtml } | null = null;

function dialPieces(input: DayDialInput): { body: SafeHtml; needle: SafeHtml; face: SafeHtml } {
  const { day, now } = input;
  if (!day || !now) throw new TypeError('The day dial needs a Vedic day and an instant');
  const mode = dialModeOf(input.mode);
  const segments = dialSegments(mode, input);
  const needle = Math.min(360, Math.max(0, angleOf(day, now)));
  const t = now.getTime();
  const current = segments.find((s) => !s.base && s.start.getTime() <= t && t < s.end.getTime()) ?? null;
  // The ring moves only when the running segment changes: a live render within one draws the same ring.
  const divisions = mode === 'choghadiya' ? input.choghadiya : mode === 'kaal' ? input.kaal : input.horas;
  // the day the segments' times are read against: a new one redraws the ring
  const on = input.tz === undefined ? null : shownDay(day, now, input.tz);
  const from = [day, divisions, mode, input.tz, on, current ? segments.indexOf(current) : -1];
  if (!lastRing || lastRing.from.some((x, i) => x !== from[i]))
    lastRing = { from, body: ringOf(day, mode, segments, current, input.tz, on) };
  const n0 = p2(73, needle);
  const n1 = p2(110, needle);
  return {
    body: lastRing.body,
    needle: html`<line x1="${n0.x}" y1="${n0.y}" x2="${n1.x}" y2="${n1.y}" stroke="var(--radium)" stroke-width="1.8" stroke-linecap="round"/><circle cx="${n1.x}" cy="${n1.y}" r="2.6" fill="var(--radium)"/>`,
    face: html`${faceText(mode, current, now)}`,
  };
}

/** The dial's svg up to the needle: the ring of segments with their labels, the day and night band and its ticks. */
function ringOf(
  day: VedicDay,
  mode: DialMode,
  segments: readonly Segment[],
  current: Segment | null,
  tz: string | undefined,
  on: DayMark,
): SafeHtml {
  const sunsetAngle = angleOf(day, day.sunset);

  const out: SafeHtml[] = [];
  out.push(html`<svg class="dial" viewBox="-8 -8 256 256" role="group" aria-label="Vedic day dial showing ${mode}">`);
  out.push(html`<circle cx="120" cy="120" r="123" fill="var(--ink-900)" stroke="var(--line)" stroke-width="1"/>`);

  // A segment too small to draw is left out whole: no invisible button, no stray label.
  const drawn = segments
    .map((seg) => ({ seg, a0: angleOf(day, seg.start), a1: angleOf(day, seg.end) }))
    .map((d) => ({ ...d, path: ringSegmentPath(d.a0, d.a1, SEG_OUTER, SEG_INNER) }))
    .filter((d) => d.path !== '');

  for (const { seg, path } of drawn) {
    const common = html`d="${path}" fill="${seg.color}" stroke="var(--ink-900)" stroke-width="0.6" opacity="${segmentOpacity(seg, current)}"`;
    if (seg.base) {
      out.push(html`<path ${common}/>`);
      continue;
    }
    const attrs = html`class="dial-seg" ${common} tabindex="0" role="button" data-seg="${daySegmentJson(seg)}"`;
    if (tz === undefined) {
      out.push(html`<path ${attrs}/>`);
      continue;
    }
    const when = timeSpanOn(seg.start, seg.end, on, tz);
    out.push(html`<path ${attrs} aria-label="${seg.name} · ${seg.sub} · ${when}"><title>${seg.name} · ${seg.sub}\n${when}</title></path>`);
  }

  const hora = mode === 'hora';
  for (const { seg, a0, a1 } of drawn) {
    if (!seg.label) continue;
    const p = p2(LABEL_RADIUS, (a0 + a1) / 2);
    const cls = hora ? null : html` class="dial-mini"`;
    out.push(
      html`<text${cls} x="${p.x}" y="${p.y}" text-anchor="middle" dominant-baseline="central" font-size="${hora ? 10 : 8}" fill="var(--ink-900)" opacity="${seg === current ? 1 : 0.7}" pointer-events="none">${seg.label}</text>`,
    );
  }

  // A stand-in day's band follows the Sun's own rise and set within it, and only those are ticked.
  const up = standInSunUp(day);
  const sunUp: [number, number][] = up ? up.map((u) => [angleOf(day, u.start), angleOf(day, u.end)]) : [[0, sunsetAngle]];
  let from = 0;
  const night: [number, number][] = [];
  for (const [a0, a1] of sunUp) {
    night.push([from, a0]);
    from = a1;
  }
  night.push([from, 360]);
  for (const [a0, a1] of sunUp) {
    const dayBand = ringSegmentPath(a0, a1, BAND_OUTER, BAND_INNER);
    if (dayBand) out.push(html`<path d="${dayBand}" fill="var(--g-sun)" opacity="0.5"/>`);
  }
  for (const [a0, a1] of night) {
    const nightBand = ringSegmentPath(a0, a1, BAND_OUTER, BAND_INNER);
    if (nightBand) out.push(html`<path d="${nightBand}" fill="var(--g-saturn)" opacity="0.42"/>`);
  }

  const ticks: (readonly [number, string])[] = up
    ? [
        ...(day.degenerate && day.sun.rise ? [[angleOf(day, day.sun.rise), 'var(--g-sun)'] as const] : []),
        ...(day.degenerate && day.sun.set ? [[angleOf(day, day.sun.set), 'var(--g-saturn)'] as const] : []),
      ]
    : [
        [0, 'var(--g-sun)'],
        [sunsetAngle, 'var(--g-saturn)'],
      ];
  for (const [a, colour] of ticks) {
    const p = p2(113, a);
    const q = p2(123, a);
    out.push(html`<line x1="${p.x}" y1="${p.y}" x2="${q.x}" y2="${q.y}" stroke="${colour}" stroke-width="1.4"/>`);
  }
  return html`${out}`;
}
