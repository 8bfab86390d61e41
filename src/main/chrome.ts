/**
 * The header and status bar drawn from one render context, the live chips,
 * and the one-second tick that touches only the clock and the countdowns.
 */
import { dialRemainText } from '../drawings/dayDial';
import { KAAL_TOPICS } from '../drawings/dayVocabulary';
import { GRAHA_BY_KEY, isoDate, type DayTimes } from '../engine';
import { duration, endTime, time, timeSec, timeSpanAt, weekdayDate } from '../format/format';
import { patch, patchParts, setText } from '../dom/patch';
import { html, type SafeHtml } from '../format/html';
import { formatLatLon, type Place } from '../places/places';
import type { RenderContext } from './renderContext';

/** A countdown to an end, as the header shows it ("12m 05s left", "now left" once passed). */
export function leftText(endMs: number, nowMs: number): string {
  return `${duration(endMs - nowMs)} left`;
}

/** The dial's countdown in its own coarser form ("59m left"), "now left" once passed. */
export function dialLeftText(endMs: number, nowMs: number): string {
  return endMs < nowMs ? 'now left' : dialRemainText(endMs - nowMs);
}

/**
 * The running hora, choghadiya and kaal window as header chips, in that order;
 * the hora's countdown only while live. Their times are read against the
 * reading instant's day: one on another calendar day carries its weekday.
 */
export function liveChipsHtml(d: DayTimes, now: Date, tz: string, live: boolean): SafeHtml {
  return chipsMarkup(d, now, tz, live, d.hora ? html`${leftText(d.hora.end.getTime(), now.getTime())}` : html``);
}

/** The chips with the countdown's element empty, and the countdown: it changes on every render, the chips seldom. */
function liveChipsParts(d: DayTimes, now: Date, tz: string, live: boolean): { chips: SafeHtml; left: SafeHtml } {
  return { chips: chipsMarkup(d, now, tz, live, html``), left: d.hora ? html`${leftText(d.hora.end.getTime(), now.getTime())}` : html`` };
}

function chipsMarkup(d: DayTimes, now: Date, tz: string, live: boolean, left: SafeHtml): SafeHtml {
  const chips: SafeHtml[] = [];
  const { hora, chogh, activeKaal } = d;
  if (hora) {
    const g = GRAHA_BY_KEY[hora.lord];
    const end = hora.end.getTime();
    chips.push(
      html`<span class="hl-chip is-hora" data-learn="time:hora" role="button" tabindex="0" style="--hc:var(--g-${hora.lord})"><i class="hl-glyph">${g.glyph}</i><b class="hl-name">${g.sa}</b><span class="hl-tag">hora</span><span class="hl-span">${timeSpanAt(hora.start, hora.end, now, tz)}</span>${
        live ? html`<em class="hl-left" data-hora-end="${end}" data-part-body="left">${left}</em>` : ''
      }</span>`,
    );
  }
  if (chogh) {
    chips.push(
      html`<span class="hl-chip q-${chogh.quality}" data-learn="time:choghadiya" role="button" tabindex="0"><b class="hl-name">${chogh.name}</b><span class="hl-tag">${chogh.quality}</span><span class="hl-span">till ${endTime(chogh.end, now, tz)}</span></span>`,
    );
  }
  if (activeKaal) {
    chips.push(
      html`<span class="hl-chip k-${activeKaal.tone}" data-learn="${KAAL_TOPICS[activeKaal.key]}" role="button" tabindex="0"><b class="hl-name">${activeKaal.name}</b><span class="hl-span">${timeSpanAt(activeKaal.start, activeKaal.end, now, tz)}</span></span>`,
    );
  }
  return html`${chips}`;
}

/** Fills `#hud-live`; nothing happens without the element or the day's divisions. */
export function renderLiveChips(ctx: Pick<RenderContext, 'dayTimes' | 'now' | 'tz' | 'live'>, doc: Document = document): void {
  const host = doc.getElementById('hud-live');
  if (!host || !ctx.dayTimes) return;
  const { chips, left } = liveChipsParts(ctx.dayTimes, ctx.now, ctx.tz, ctx.live);
  patchParts(host, chips, { left });
}

/** The ayanamsa as the status bar shows it. */
export function ayanamsaText(ayanamsa: number): string {
  return `Lahiri ${ayanamsa.toFixed(4)}°`;
}

/**
 * The status bar's place: the name isolated in its own direction, so a
 * right-to-left name cannot reorder the coordinates, which read left to right.
 */
export function placeLine(place: Pick<Place, 'name' | 'lat' | 'lon'>): SafeHtml {
  return html`<bdi>${place.name}</bdi> · <span dir="ltr">${formatLatLon(place.lat, place.lon)}</span>`;
}

/** Draws the header clock, date, date input, the status bar and the live chips. */
export function renderChrome(ctx: RenderContext, selected: Date, place: Place, doc: Document = document): void {
  const clock = doc.getElementById('hud-clock');
  if (clock) {
    setText(clock, ctx.live ? timeSec(ctx.now, ctx.tz) : time(ctx.now, ctx.tz));
    clock.classList.toggle('is-past', !ctx.live);
  }
  setText(doc.getElementById('hud-date'), ctx.live ? weekdayDate(ctx.now, ctx.tz) : 'viewing');
  const input = doc.getElementById('hud-date-input') as HTMLInputElement | null;
  if (input && input.value !== isoDate(selected)) input.value = isoDate(selected);
  const where = doc.getElementById('st-place');
  if (where) patch(where, placeLine(place));
  setText(doc.getElementById('st-ayan'), ayanamsaText(ctx.ayanamsa));
  renderLiveChips(ctx, doc);
}

/**
 * The one-second tick while live: the clock's seconds, the hora chip's
 * countdown and the Kaala dial's countdown; nothing else is touched.
 */
export function tickChrome(nowMs: number, tz: string, doc: Document = document): void {
  setText(doc.getElementById('hud-clock'), timeSec(nowMs, tz));
  const hora = doc.querySelector('[data-hora-end]');
  if (hora) setText(hora, leftText(Number(hora.getAttribute('data-hora-end')), nowMs));
  // The dial's countdown is an SVG text element.
  const dial = doc.querySelector('#pane-kaala [data-dial-remain]');
  if (dial) setText(dial, dialLeftText(Number(dial.getAttribute('data-end')), nowMs));
}
