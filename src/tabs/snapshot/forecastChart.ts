/** The "How the days lean" card: the outlook series as bars around the stretch's own average. */
import { areaBand, forecastSummary, type ForecastBar } from '../../analysis';
import { dayMon, formatterFor, monYear } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';
import { infoButton } from './small';

export type OutlookRange = '7d' | '7m' | 'custom';

/** The stretch buttons, in order. */
export const OUTLOOK_RANGES: readonly { id: OutlookRange; label: string }[] = Object.freeze([
  { id: '7d', label: '7 days' },
  { id: '7m', label: '7 months' },
  { id: 'custom', label: 'Custom' },
]);

/** More bars than this make a dense plot. */
const DENSE_BARS = 12;
/** The tallest bar, percent of its half. */
const BAR_MAX = 84;
/** The smallest deviation the scale spans, points. */
const MIN_SCALE = 6;

/** The bar's date: month and year for a month bar, day and month for a day bar, in the zone. */
export function barDateText(bar: Pick<ForecastBar, 'at' | 'unit'>, tz: string): string {
  return bar.unit === 'month' ? monYear(bar.at, tz) : dayMon(bar.at, tz);
}

/** The local date of an instant in the zone, year-month-day. */
function zoneDay(t: Date, tz: string): string {
  return formatterFor(tz, { year: 'numeric', month: '2-digit', day: '2-digit' }).format(t);
}

/**
 * Whether a bar holds the instant. A month bar: from its start to one calendar month later. A day bar: when
 * the zone's tz is given, the bar whose start falls on the instant's local day (a 7-day series starts at the
 * current time, so a previewed noon would otherwise fall into the bar of the day before); else the 24 hours from its start.
 */
export function barIsNow(bar: Pick<ForecastBar, 'at' | 'unit'>, instant: Date, tz?: string): boolean {
  const t = instant.getTime();
  const start = bar.at.getTime();
  if (bar.unit === 'month') {
    const end = new Date(start);
    end.setMonth(end.getMonth() + 1);
    return t >= start && t < end.getTime();
  }
  if (tz !== undefined) return zoneDay(bar.at, tz) === zoneDay(instant, tz);
  return t >= start && t < start + 86_400_000;
}

/** The two label lines of a bar, in the zone. */
export function barLabel(bar: Pick<ForecastBar, 'at' | 'unit'>, tz: string, isNow: boolean): [string, string] {
  const at = bar.at;
  if (bar.unit === 'month') {
    const mon = formatterFor(tz, { month: 'short' }).format(at);
    if (isNow) return ['Now', mon];
    return [mon, `’${formatterFor(tz, { year: '2-digit' }).format(at)}`];
  }
  const dayNo = formatterFor(tz, { day: 'numeric' }).format(at);
  return [isNow ? 'Today' : formatterFor(tz, { weekday: 'short' }).format(at), dayNo];
}

/** A number with "+" when not negative and one decimal. */
const plusFixed = (x: number) => `${x >= 0 ? '+' : ''}${x.toFixed(1)}`;

export interface ChartOptions {
  range: string;
  tz: string;
  from: string;
  to: string;
  busy: boolean;
  /** The reading instant: its bar is the one marked now. */
  now: Date;
}

function plot(series: readonly ForecastBar[], options: ChartOptions): SafeHtml {
  const sum = forecastSummary(series);
  const base = sum ? sum.mean : 50;
  const scale = Math.max(MIN_SCALE, ...series.map((b) => Math.abs(b.score - base)));
  const dense = series.length > DENSE_BARS;
  const step = Math.ceil(series.length / DENSE_BARS);
  const unit = series[0]?.unit === 'month' ? 'month' : 'day';
  const bars = series.map((b, i) => {
    const k = b.score - base;
    const up = k >= 0;
    const strong = Math.abs(k) > 0.6 * scale;
    const now = barIsNow(b, options.now, options.tz);
    const quiet = i % step !== 0;
    const [l1, l2] = barLabel(b, options.tz, now);
    const cls = ['sn-bar-col', up ? 'is-up' : 'is-down', strong && 'is-strong', now && 'is-now', quiet && 'is-quiet']
      .filter(Boolean)
      .join(' ');
    const label = `${barDateText(b, options.tz)}: ${Math.round(b.score)}, ${plusFixed(k)} on the stretch. Open the ${unit}, taken apart.`;
    const bar = html`<span class="sn-bar${strong ? ' is-strong' : ''}" style="height:${((Math.abs(k) / scale) * BAR_MAX).toFixed(1)}%"></span>`;
    const val = html`<span class="sn-bar-val">${Math.round(b.score)}</span>`;
    return html`<button type="button" class="${cls}" data-bar="${i}" aria-label="${label}"><span class="sn-bar-half is-up">${up ? [val, bar] : null}</span><span class="sn-bar-half is-down">${up ? null : [bar, val]}</span><span class="sn-bar-lbl"><b>${l1}</b><i>${l2}</i></span></button>`;
  });
  const foot = sum
    ? html`<p class="sn-outlook-foot">High <b>${barDateText(sum.best, options.tz)}</b>, led by ${sum.best.high.label}. Low <b>${barDateText(sum.worst, options.tz)}</b>, held back by ${sum.worst.low.label}. <span class="sn-spread">${sum.spread < 4 ? 'A level stretch — nothing much moves.' : `${Math.round(sum.spread)} points between them.`}</span> Across the whole stretch the areas read ${Math.round(sum.mean)}, ${areaBand(Math.round(sum.mean))}.</p>`
    : null;
  return html`<div class="sn-plot${dense ? ' is-dense' : ''}"><span class="sn-plot-mid" aria-hidden="true">avg<br>${Math.round(base)}</span><div class="sn-bars" role="group" aria-label="Each ${unit} against the average of the stretch shown">${bars}</div></div>${foot}`;
}

/**
 * The outlook card.
 * @param series the bars
 * @param options range, zone, custom dates, busy and the reading instant
 */
export function forecastChart(series: readonly ForecastBar[], options: ChartOptions): SafeHtml {
  const tabs = OUTLOOK_RANGES.map(
    (r) =>
      html`<button type="button" class="seg-btn${r.id === options.range ? ' is-on' : ''}" role="tab" aria-selected="${r.id === options.range ? 'true' : 'false'}" data-range="${r.id}">${r.label}</button>`,
  );
  const custom =
    options.range === 'custom'
      ? html`<div class="sn-custom"><label>From <input type="date" id="sn-from" value="${options.from}"></label><label>To <input type="date" id="sn-to" value="${options.to}"></label><button type="button" class="btn" id="sn-go">Draw it</button></div>`
      : null;
  const body = options.busy
    ? html`<p class="hint sn-busy" role="status">Working it out…</p>`
    : series.length
      ? plot(series, options)
      : html`<p class="hint">Nothing to draw for that range.</p>`;
  return html`<section class="card sn-outlook"><div class="card-h"><span class="sn-h"><span class="lbl">How the days lean</span>${infoButton('concept:areas')}</span><div class="seg sm" role="tablist" aria-label="Which stretch">${tabs}</div></div>${custom}${body}<p class="hint">Tap a bar to take that day or month apart: what lifts it and holds it back for this chart, what changed since the one before, each area on its own. The line is the average of the stretch shown, so a bar above it is one whose six areas are better placed than the others around it. It restates where the grahas will be, which is arithmetic, not what happens.</p></section>`;
}
