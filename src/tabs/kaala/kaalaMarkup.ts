/**
 * The Kaala tab's markup as text: the day dial card, the Sun and Moon, the
 * panchang limbs, the kaal windows with the clear-time marker, and the sixteen
 * choghadiyas. Pure: the view in kaala.ts writes it and wires it.
 */
import { dayDialParts, drawDayDial, type DayDialInput, type DialMode } from '../../drawings/dayDial';
import { QUALITY_COLOURS, toneColour } from '../../drawings/dayVocabulary';
import { beginsAfter, KAAL_KEYS, type DayTimes, type KaalWindow, type PanchangLimbs } from '../../engine';
import { duration, time, timeOn, timeSpanOn, type DayMark } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';
import { dayNote, sunTimes } from '../../format/polarDay';
import { shownDay } from '../../format/shownDay';
import { DIAL_MODES, DIAL_TITLES } from './tables';

/** What `renderKaala` reads: the frame's render context and settings satisfy it. */
export interface KaalaOptions {
  /** The Vedic day's divisions at `now` at the place. */
  dayTimes: DayTimes;
  /** The reading instant. */
  now: Date;
  /** The place's IANA zone, in which every time is shown. */
  tz: string;
  /** The panchang at `now`, its vara taken at the day's sunrise. */
  limbs: PanchangLimbs;
  /** The selected date is today (default true). */
  live?: boolean;
  /** What the dial shows (default "hora"). */
  dialMode?: DialMode;
  onDialMode?: (mode: DialMode) => void;
  onLearn?: (kind: string, id: string) => void;
}

/** A timed row of the tab: a kaal window or a choghadiya. */
export interface Period {
  readonly name: string;
  /** Shown small after the name ("avoid", "best"). */
  readonly label: string;
  /** A stylesheet colour for the dot. */
  readonly colour: string;
  readonly start: Date;
  readonly end: Date;
}

const ms = (t: Date): number => t.getTime();

/** start ≤ t < end */
function holds(p: { start: Date; end: Date }, t: number): boolean {
  return ms(p.start) <= t && t < ms(p.end);
}

/** The kaal windows in the engine's order: Rahu Kaal, Yamaganda, Gulika Kaal, Abhijit Muhurta. */
function kaalList(d: DayTimes): KaalWindow[] {
  return KAAL_KEYS.map((key) => d.kaal[key]);
}

/**
 * The one-line caption under the dial.
 * @param d the day's divisions
 * @param mode dial mode (default "hora")
 * @param now reading instant
 * @param tz the place's IANA zone
 */
export function dialCaption(d: DayTimes, mode: DialMode | undefined, now: Date, tz: string): string {
  const t = now.getTime();
  const on = shownDay(d.day, now, tz);
  if (mode === 'choghadiya') {
    const c = d.choghadiya.find((s) => holds(s, t));
    if (!c) return 'outside the computed day';
    return `${timeSpanOn(c.start, c.end, on, tz)} · ${c.isDay ? 'day' : 'night'} choghadiya ${c.index + 1} of 8`;
  }
  if (mode === 'kaal') {
    const windows = kaalList(d);
    const open = windows.find((w) => holds(w, t));
    if (open) return `${timeSpanOn(open.start, open.end, on, tz)} · ${open.name}`;
    const next = windows.filter((w) => ms(w.start) > t).sort((a, b) => ms(a.start) - ms(b.start))[0];
    if (next) return `No kaal window open · next is ${next.name} at ${timeOn(next.start, on, tz)}`;
    return 'No kaal window open for the rest of this Vedic day';
  }
  const h = d.horas.find((x) => holds(x, t));
  if (!h) return 'outside the computed day';
  return `${timeSpanOn(h.start, h.end, on, tz)} · hora ${h.index + 1} of ${d.horas.length}`;
}

/**
 * A key-value cell; the third line only when there is one.
 */
export function kvCell(key: string, value: string, third?: string | null): SafeHtml {
  return html`<div class="kv-cell"><span class="kv-k">${key}</span><span class="kv-v">${value}</span>${
    third ? html`<span class="kv-t">${third}</span>` : null
  }</div>`;
}

/**
 * A period row: `is-now` while it holds the instant, `is-past` once it ended.
 * @param per the period
 * @param now reading instant
 * @param tz the place's zone
 * @param on the day its times are read against (`shownDay`)
 */
export function periodRow(per: Period, now: Date, tz: string, on: DayMark): SafeHtml {
  const t = now.getTime();
  const state = holds(per, t) ? ' is-now' : t >= ms(per.end) ? ' is-past' : '';
  return html`<div class="${`per${state}`}" style="--pc:${per.colour}"><span class="per-dot"></span><span class="per-name">${per.name} <small>${per.label}</small></span><span class="per-time">${timeSpanOn(per.start, per.end, on, tz)}</span></div>`;
}

/** The four kaal windows as tab rows, in the order the engine gives them. */
export function kaalPeriods(d: DayTimes): Period[] {
  return kaalList(d).map((w) => ({
    name: w.name,
    label: w.tone === 'good' ? 'auspicious' : 'avoid',
    colour: toneColour(w.tone),
    start: w.start,
    end: w.end,
  }));
}

/** Where the clear time sits among rows sorted by start, and the window after it. */
export interface ClearGap {
  /** The clear row goes before the row at this index (= length: after the last). */
  readonly index: number;
  readonly next: Period | null;
}

/**
 * The clear stretch at an instant among windows sorted by start.
 * @returns null while any window holds the instant
 */
export function clearGap(sorted: readonly Period[], now: Date): ClearGap | null {
  const t = now.getTime();
  if (sorted.some((w) => holds(w, t))) return null;
  return {
    index: sorted.filter((w) => ms(w.end) <= t).length,
    next: sorted.find((w) => ms(w.start) > t) ?? null,
  };
}

function clearRow(gap: ClearGap, now: Date, tz: string): SafeHtml {
  const what = gap.next
    ? `clear for ${duration(ms(gap.next.start) - now.getTime())} — then ${gap.next.name}`
    : 'clear for the rest of this Vedic day';
  return html`<div class="per-now"><span class="pn-time">${time(now, tz)}</span><span class="pn-rule"></span><span class="pn-what">${what}</span></div>`;
}

/**
 * The kaal window list: rows by start, with the clear row placed at the gap.
 */
export function kaalWindowList(d: DayTimes, now: Date, tz: string): SafeHtml {
  const rows = kaalPeriods(d).sort((a, b) => ms(a.start) - ms(b.start));
  const gap = clearGap(rows, now);
  const on = shownDay(d.day, now, tz);
  const out: SafeHtml[] = [];
  rows.forEach((r, i) => {
    if (gap && gap.index === i) out.push(clearRow(gap, now, tz));
    out.push(periodRow(r, now, tz, on));
  });
  if (gap && gap.index >= rows.length) out.push(clearRow(gap, now, tz));
  return html`${out}`;
}

function choghadiyaPeriods(d: DayTimes, isDay: boolean): Period[] {
  return d.choghadiya
    .filter((s) => s.isDay === isDay)
    .map((s) => ({
      name: s.name,
      label: s.quality,
      colour: QUALITY_COLOURS[s.quality],
      start: s.start,
      end: s.end,
    }));
}

function limbEnd(t: Date | null | undefined, on: DayMark, tz: string): string {
  return `till ${timeOn(t, on, tz)}`;
}

/** The Kaala tab's cards, each drawn on its own. */
export type KaalaCard = 'dial' | 'sunMoon' | 'panchang' | 'kaal' | 'chogh';

const NO_PARTS: Readonly<Record<KaalaCard, SafeHtml>> = {
  dial: html``,
  sunMoon: html``,
  panchang: html``,
  kaal: html``,
  chogh: html``,
};

/**
 * The tab's two columns with each card's element holding the card's markup;
 * `kaalaLayout()` leaves them empty, for `patchParts`.
 */
export function kaalaLayout(parts: Readonly<Record<KaalaCard, SafeHtml>> = NO_PARTS): SafeHtml {
  return html`<div class="cols">
<div><div id="cal-host"></div><section class="card dial-card" data-part-body="dial">${parts.dial}</section><section class="card" data-part-body="sunMoon">${parts.sunMoon}</section></div>
<div><section class="card" data-part-body="panchang">${parts.panchang}</section><section class="card" data-part-body="kaal">${parts.kaal}</section><section class="card" data-part-body="chogh">${parts.chogh}</section></div>
</div>`;
}

/**
 * The markup inside each of the Kaala tab's cards, and the dial's own parts,
 * for `patchParts` into `kaalaLayout()`.
 * @throws TypeError without a day or an instant (from the dial)
 */
export function kaalaParts(options: KaalaOptions): Record<KaalaCard | 'needle' | 'face', SafeHtml> {
  const dial = dayDialParts(dialInput(options));
  return { ...kaalaCards(options, dial.dial), needle: dial.needle, face: dial.face };
}

function dialInput(options: KaalaOptions): DayDialInput {
  const { dayTimes, now, tz } = options;
  return {
    day: dayTimes.day,
    horas: dayTimes.horas,
    choghadiya: dayTimes.choghadiya,
    kaal: dayTimes.kaal,
    now,
    mode: options.dialMode ?? 'hora',
    tz,
  };
}

function kaalaCards(options: KaalaOptions, dial: SafeHtml): Record<KaalaCard, SafeHtml> {
  const { dayTimes, limbs, now, tz } = options;
  const live = options.live !== false;
  const mode = options.dialMode ?? 'hora';
  const day = dayTimes.day;

  const modes = DIAL_MODES.map(
    (m) =>
      html`<button class="${m.mode === mode ? 'seg-btn is-on' : 'seg-btn'}" type="button" role="tab" aria-selected="${
        m.mode === mode ? 'true' : 'false'
      }" data-dial="${m.mode}">${m.label}</button>`,
  );
  const on = shownDay(day, now, tz);
  const rows = (isDay: boolean) => choghadiyaPeriods(dayTimes, isDay).map((r) => periodRow(r, now, tz, on));
  // A 06:00 stand-in shows the Sun's own rise and set, not its 06:00 and 18:00; a day
  // found before it began says so. Times on another day than the one shown carry their weekday.
  const note = dayNote(day, now, tz);
  const sun = sunTimes(day, on, tz);
  const ahead = beginsAfter(day, now);
  return {
    dial: html`
<div class="card-h"><span class="lbl">${DIAL_TITLES[mode]}</span><span class="lbl mono">${timeOn(day.sunrise, on, tz)} → ${timeOn(day.nextSunrise, on, tz)}</span></div>
<div class="seg dial-modes" role="tablist">${modes}</div>
<div class="dial-wrap">${dial}</div>
<div class="hora-now"><span class="hn-sub">${dialCaption(dayTimes, mode, now, tz)}</span></div>
`,
    sunMoon: html`
<div class="card-h"><span class="lbl">Sun &amp; Moon</span></div>
<div class="kv">${[
      kvCell('Sunrise', sun.rise),
      kvCell('Sunset', sun.set),
      kvCell('Moonrise', timeOn(dayTimes.moon.rise, on, tz)),
      kvCell('Moonset', timeOn(dayTimes.moon.set, on, tz)),
    ]}</div>
<p class="hint">${note ?? `Day ${duration(day.dayLength)} · night ${duration(day.nightLength)} · currently ${dayTimes.isDaytime ? 'daytime' : 'night'}`}</p>
`,
    panchang: html`
<div class="card-h"><span class="lbl">Panchang</span><span class="lbl mono">${live ? 'now' : 'at'} ${time(now, tz)}</span></div>
<div class="kv">${[
      kvCell('Tithi', `${limbs.tithi.paksha} ${limbs.tithi.name}`, limbEnd(limbs.tithi.endsAt, on, tz)),
      kvCell('Nakshatra', `${limbs.nakshatra.name} · ${limbs.nakshatra.pada}`, limbEnd(limbs.nakshatra.endsAt, on, tz)),
      kvCell('Yoga', limbs.yoga.name, limbEnd(limbs.yoga.endsAt, on, tz)),
      kvCell('Karana', limbs.karana.name, limbEnd(limbs.karana.endsAt, on, tz)),
      kvCell('Vara', limbs.vara.sa, ahead ? `${limbs.vara.en}, from its sunrise ${timeOn(day.sunrise, on, tz)}` : limbs.vara.en),
    ]}</div>
`,
    kaal: html`
<div class="card-h"><span class="lbl">Kaal windows</span></div>
<div class="per-list">${kaalWindowList(dayTimes, now, tz)}</div>
`,
    chogh: html`
<div class="card-h"><span class="lbl">Choghadiya</span><span class="lbl">day</span></div>
<div class="per-list">${rows(true)}</div>
<div class="card-h per-h2"><span class="lbl">Choghadiya</span><span class="lbl">night</span></div>
<div class="per-list">${rows(false)}</div>
`,
  };
}

/**
 * The whole Kaala tab as markup text, with the empty `#cal-host` at the head
 * of the first column.
 * @throws TypeError without a day or an instant (from the dial)
 */
export function kaalaMarkup(options: KaalaOptions): SafeHtml {
  return kaalaLayout(kaalaCards(options, drawDayDial(dialInput(options))));
}
