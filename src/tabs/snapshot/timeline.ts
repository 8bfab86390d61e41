/** The Snapshot tab's day timeline: the running half of the Vedic day with hora, choghadiya and kaal tracks. */
import { GRAHA_BY_KEY, type DayTimes, type KaalWindow } from '../../engine';
import { duration, formatterFor, time, timeOn } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';
import { notRisenNote, polarDayNote, sunTimes } from '../../format/polarDay';
import { shownDay } from '../../format/shownDay';
import { grahaStyle, pct, pointName } from './small';

/** The learning topic of each kaal window by name; any other name reads as Rahu Kaal. */
export const KAAL_TOPICS: Readonly<Record<string, string>> = Object.freeze({
  'Rahu Kaal': 'time:rahukaal',
  Yamaganda: 'time:yamaganda',
  'Gulika Kaal': 'time:gulika',
  'Abhijit Muhurta': 'time:abhijit',
});

const HOUR_MS = 3_600_000;
/** Clipped pieces this short or shorter are dropped, ms. */
const MIN_PIECE_MS = 30_000;
/** Abhijit remnants this short or shorter are dropped, ms. */
const MIN_CUT_MS = 60_000;

const ms = (t: Date | null | undefined): number => (t instanceof Date ? t.getTime() : NaN);

interface Span {
  start: number;
  end: number;
}

/** A kaal window as milliseconds, possibly a piece of one. */
interface Piece extends Span {
  name: string;
  tone: string;
}

/**
 * Cuts each good piece around every bad window: an untouched piece stays whole, a touched one keeps
 * its parts before the bad start and after the bad end, dropping parts of a minute or less.
 */
export function cutAround(good: readonly Piece[], bad: readonly Span[]): Piece[] {
  let pieces = [...good];
  for (const b of bad) {
    pieces = pieces.flatMap((p) => {
      if (b.end <= p.start || b.start >= p.end) return [p];
      return [
        { ...p, end: b.start },
        { ...p, start: b.end },
      ].filter((q) => q.end - q.start > MIN_CUT_MS);
    });
  }
  return pieces;
}

/** The hour and minute of an instant on the place's clock. */
function clockOf(t: number, tz: string): { hour: number; minute: number } {
  const parts = formatterFor(tz, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).formatToParts(new Date(t));
  const get = (type: string) => Number(parts.find((p) => p.type === type)?.value ?? 0);
  return { hour: get('hour') % 24, minute: get('minute') };
}

/**
 * The instants of the place's whole hours within a span, each with whether its hour is divisible by 3.
 * @param span start and end, ms
 * @param tz the place's zone
 */
export function hourTicks(span: Span, tz: string): { at: number; major: boolean }[] {
  let t = Math.ceil(span.start / 60_000) * 60_000;
  const { minute } = clockOf(t, tz);
  if (minute) t += (60 - minute) * 60_000;
  const out: { at: number; major: boolean }[] = [];
  while (t < span.end) {
    out.push({ at: t, major: clockOf(t, tz).hour % 3 === 0 });
    t += HOUR_MS;
    // Across a change of the clock by half an hour (Lord Howe Island) the next whole hour is nearer or further.
    const m = clockOf(t, tz).minute;
    if (m) t += (60 - m) * 60_000;
  }
  return out;
}

/** The last span's ticks: a live render reads the same half of the same day, and each tick asks Intl for its clock three times. */
let lastTicks: { start: number; end: number; tz: string; ticks: ReturnType<typeof hourTicks> } | null = null;

function keptHourTicks(span: Span, tz: string): ReturnType<typeof hourTicks> {
  if (lastTicks?.start !== span.start || lastTicks.end !== span.end || lastTicks.tz !== tz)
    lastTicks = { start: span.start, end: span.end, tz, ticks: hourTicks(span, tz) };
  return lastTicks.ticks;
}

interface Seg extends Span {
  cls: string;
  label: string;
  topic: string;
  title: string;
  style?: string;
}

function clip<T extends Span>(list: readonly T[], span: Span): T[] {
  return list
    .map((x) => ({ ...x, start: Math.max(x.start, span.start), end: Math.min(x.end, span.end) }))
    .filter((x) => x.end - x.start > MIN_PIECE_MS);
}

function segMarkup(s: Seg, pos: (t: number) => number, at: number): SafeHtml {
  const left = pos(s.start);
  const width = pos(s.end) - left;
  const state = at >= s.end ? ' is-past' : at >= s.start ? ' is-now' : '';
  const narrow = width < 6 ? ' is-narrow' : '';
  const style = `left:${left.toFixed(2)}%;width:${width.toFixed(2)}%${s.style ? `;${s.style}` : ''}`;
  return html`<span class="tdl-seg ${s.cls}${state}${narrow}" style="${style}" data-learn="${s.topic}" role="button" tabindex="0" title="${s.title}"><span>${s.label}</span></span>`;
}

const shortKaal = (name: string) => name.replace(' Kaal', '').replace(' Muhurta', '');

/**
 * The timeline card of the day at the instant.
 * @param d the day's divisions
 * @param tz the place's zone
 * @param at the reading instant
 */
export function todayTimelineCard(d: DayTimes, tz: string, at: Date): SafeHtml {
  const { card, marker, caption } = timelinePieces(d, tz, at);
  return card(marker, caption, false);
}

/** The card's tracks and axis, whose segments and ticks come and go from day to day. */
export type TodayTrack = 'todayHora' | 'todayChogh' | 'todayKaal' | 'todayAxis';

/**
 * The Today card as `patchParts` parts: the card with stand-ins for the now
 * marker and the caption (`todayNow`, `todayCaption`), which move with the
 * clock, and with its tracks and axis empty; those pieces, null where the
 * card has none.
 */
export function todayTimelineParts(
  d: DayTimes,
  tz: string,
  at: Date,
): { card: SafeHtml; todayNow: SafeHtml | null; todayCaption: SafeHtml | null } & Record<TodayTrack, SafeHtml | null> {
  const { card, marker, caption, tracks } = timelinePieces(d, tz, at);
  return {
    card: card(marker && html`<span data-part="todayNow"></span>`, caption && html`<div data-part="todayCaption"></div>`, true),
    todayNow: marker,
    todayCaption: caption,
    todayHora: tracks?.todayHora ?? null,
    todayChogh: tracks?.todayChogh ?? null,
    todayKaal: tracks?.todayKaal ?? null,
    todayAxis: tracks?.todayAxis ?? null,
  };
}

function timelinePieces(
  d: DayTimes,
  tz: string,
  at: Date,
): {
  card: (marker: SafeHtml | null, caption: SafeHtml | null, split: boolean) => SafeHtml;
  marker: SafeHtml | null;
  caption: SafeHtml | null;
  tracks: Record<TodayTrack, SafeHtml> | null;
} {
  const now = at.getTime();
  const sunrise = ms(d.day?.sunrise);
  const sunset = ms(d.day?.sunset);
  const next = ms(d.day?.nextSunrise);
  if (![sunrise, sunset, next].every(Number.isFinite)) {
    const none = html`<section class="card sn-card"><div class="card-h"><span class="lbl">Today</span></div><p class="hint">No sunrise to count from at this place today.</p></section>`;
    return { card: () => none, marker: null, caption: null, tracks: null };
  }
  const weekday = formatterFor(tz, { weekday: 'long' }).format(new Date(sunrise));
  const day = now < sunset;
  // Before sunrise the day is yesterday's: its times carry their weekdays.
  const on = shownDay({ sunrise: new Date(sunrise) }, new Date(now), tz);
  const spanText = (start: number, end: number) => `${timeOn(start, on, tz)} – ${timeOn(end, on, tz)}`;
  const span: Span = day ? { start: sunrise, end: sunset } : { start: sunset, end: next };
  const len = span.end - span.start || 1;
  const pos = (t: number) => pct(((t - span.start) / len) * 100);

  const horas = clip(
    d.horas.map((h) => ({ start: ms(h.start), end: ms(h.end), h })),
    span,
  ).map(({ start, end, h }): Seg => ({
    start,
    end,
    cls: 'is-hora',
    label: GRAHA_BY_KEY[h.lord]?.abbr ?? h.lord,
    topic: `graha:${h.lord}`,
    title: `${pointName(h.lord)} hora · ${spanText(ms(h.start), ms(h.end))}`,
    style: grahaStyle(h.lord),
  }));
  const choghs = clip(
    d.choghadiya.map((c) => ({ start: ms(c.start), end: ms(c.end), c })),
    span,
  ).map(({ start, end, c }): Seg => ({
    start,
    end,
    cls: `q-${c.quality}`,
    label: c.name,
    topic: 'time:choghadiya',
    title: `${c.name} · ${c.quality} · ${spanText(ms(c.start), ms(c.end))}`,
  }));
  const windows = Object.values(d.kaal ?? {})
    .filter((w): w is KaalWindow => Boolean(w?.name) && Number.isFinite(ms(w.start)) && Number.isFinite(ms(w.end)))
    .map((w): Piece => ({ name: w.name, tone: w.tone || 'bad', start: ms(w.start), end: ms(w.end) }));
  const bad = windows.filter((w) => w.tone !== 'good');
  const kaal = day
    ? clip(
        [
          ...bad,
          ...cutAround(
            windows.filter((w) => w.tone === 'good'),
            bad,
          ),
        ],
        span,
      )
        .sort((a, b) => a.start - b.start)
        .map((w): Seg => ({
          start: w.start,
          end: w.end,
          cls: `is-${w.tone}`,
          label: shortKaal(w.name),
          topic: KAAL_TOPICS[w.name] ?? 'time:rahukaal',
          title: `${w.name} · ${spanText(w.start, w.end)}`,
        }))
    : [];
  const track = (segs: Seg[], empty?: string) =>
    html`${segs.length || empty === undefined ? segs.map((s) => segMarkup(s, pos, now)) : html`<span class="tdl-empty">${empty}</span>`}`;

  const ticks = keptHourTicks(span, tz).map((t) => {
    const p = pos(t.at);
    const label = t.major && p > 6 && p < 94 ? html`<b>${time(t.at, tz)}</b>` : null;
    return html`<span class="tdl-tick${t.major ? ' is-major' : ''}" style="left:${p.toFixed(2)}%">${label}</span>`;
  });
  const inSpan = now >= span.start && now <= span.end;
  const nowPos = pos(now);
  const marker = inSpan
    ? html`<span class="tdl-now${nowPos < 10 ? ' is-left' : nowPos > 90 ? ' is-right' : ''}" style="left:${nowPos.toFixed(2)}%"><span class="tdl-now-t">${time(now, tz)}</span></span>`
    : null;

  const parts: SafeHtml[] = [];
  if (d.hora)
    parts.push(
      html`<b class="g-col" style="${grahaStyle(d.hora.lord)}">${pointName(d.hora.lord)}</b> hora, ${duration(ms(d.hora.end) - now)} left`,
    );
  if (d.chogh) parts.push(html`<span class="q-${d.chogh.quality}">${d.chogh.name}</span>`);
  const running = (list: Piece[]) => list.find((w) => now >= w.start && now < w.end);
  const runningWindow = running(bad) ?? running(windows.filter((w) => w.tone === 'good'));
  if (runningWindow) {
    parts.push(html`in <span class="is-${runningWindow.tone}">${runningWindow.name}</span> till ${timeOn(runningWindow.end, on, tz)}`);
  } else if (day) {
    const coming = bad.filter((w) => w.start > now).sort((a, b) => a.start - b.start)[0];
    if (coming) parts.push(html`<span class="is-bad">${coming.name}</span> from ${timeOn(coming.start, on, tz)}`);
  }
  const caption =
    parts.length && inSpan ? html`<div class="tdl-caption">Now · ${parts.flatMap((p, i) => (i ? [html` · `, p] : [p]))}</div>` : null;
  // A 06:00 stand-in keeps its halves but names only the Sun's own rise and set within it;
  // a day found before it began names its sunrise and sunset with their weekday.
  const polar = d.day ? polarDayNote(d.day, tz) : null;
  const ahead = d.day ? notRisenNote(d.day, new Date(now), tz) : null;
  const title = polar ? `Today, from ${time(sunrise, tz)}` : ahead ? 'From the next sunrise' : 'Today, from your sunrise';
  const sun = d.day ? sunTimes(d.day, on, tz) : null;
  const sunEnds = (which: 'rise' | 'set') => (sun && sun[which] !== '—' ? html`<span>sun${which} <b>${sun[which]}</b></span>` : null);
  const ends =
    polar || ahead
      ? html`<span class="sn-ends-note">${polar ?? ahead}</span>${sunEnds('rise')}${sunEnds('set')}`
      : day
        ? html`<span>sunrise <b>${timeOn(span.start, on, tz)}</b></span><span>sunset <b>${timeOn(span.end, on, tz)}</b></span>`
        : html`<span>sunset <b>${timeOn(span.start, on, tz)}</b></span><span>sunrise <b>${timeOn(span.end, on, tz)}</b></span>`;
  // The kaal windows of a stand-in day are cut from its 06:00 to 18:00, not from daylight.
  const kaalEmpty = day
    ? 'none today'
    : d.day?.degenerate
      ? `reckoned from ${timeOn(sunrise, on, tz)} to ${timeOn(sunset, on, tz)}`
      : 'reckoned in daylight';

  const tracks: Record<TodayTrack, SafeHtml> = {
    todayHora: track(horas),
    todayChogh: track(choghs),
    todayKaal: track(kaal, kaalEmpty),
    todayAxis: html`${ticks}`,
  };
  // drawn on its own, a piece's element is left empty and named as the part's body
  const div = (cls: string, name: TodayTrack, split: boolean) =>
    split ? html`<div class="${cls}" data-part-body="${name}"></div>` : html`<div class="${cls}">${tracks[name]}</div>`;
  const card = (markerHere: SafeHtml | null, captionHere: SafeHtml | null, split: boolean) =>
    html`<section class="card sn-card sn-today"><div class="card-h"><span class="lbl">${title}</span><span class="tag">${weekday}</span></div><div class="tdl"><div class="tdl-labels" aria-hidden="true"><span>Hora</span><span>Chogh</span><span>Kaal</span></div><div class="tdl-body">${markerHere}${div('tdl-track is-hora', 'todayHora', split)}${div('tdl-track is-chogh', 'todayChogh', split)}${div('tdl-track is-kaal', 'todayKaal', split)}${div('tdl-axis', 'todayAxis', split)}</div></div><div class="sn-ends">${ends}</div>${captionHere}</section>`;
  return { card, marker, caption, tracks };
}
