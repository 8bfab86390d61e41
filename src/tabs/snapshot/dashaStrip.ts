/** The Snapshot tab's Vimshottari strip: three rows of proportional cells with zoom shapes between them. */
import type { Reading } from '../../analysis';
import { GRAHA_BY_KEY, subPeriods, type DashaPeriod } from '../../engine';
import { dayMonYear, daysLeft, monYear } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';
import { dashaOutsideNote } from '../../format/dashaWords';
import { grahaStyle, infoButton, pointName } from './small';

/** A cell narrower than this share (percent of its row) is thin. */
const THIN_SHARE = 4.5;

interface StripRow {
  level: 0 | 1 | 2;
  name: string;
  periods: readonly DashaPeriod[];
  current: DashaPeriod;
  form: (t: Date, tz?: string | null) => string;
}

function rowMarkup(row: StripRow, tz: string, at: number): SafeHtml {
  const first = row.periods[0].start.getTime();
  const span = row.periods[row.periods.length - 1].end.getTime() - first || 1;
  const cells = row.periods.map((p) => {
    const start = p.start.getTime();
    const end = p.end.getTime();
    const share = ((end - start) / span) * 100;
    const now = at >= start && at < end;
    const cls = ['sd-cell', now && 'is-now', end <= at && 'is-past', share < THIN_SHARE && 'is-thin'].filter(Boolean).join(' ');
    const marker = now ? html`<span class="sd-now" style="left:${(((at - start) / (end - start || 1)) * 100).toFixed(1)}%"></span>` : null;
    return html`<span class="${cls}" style="flex:${share.toFixed(3)} 1 0" data-learn="graha:${p.lord}" role="button" tabindex="0" title="${pointName(p.lord)} · ${row.form(p.start, tz)} – ${row.form(p.end, tz)}"><span class="sd-lord" style="${grahaStyle(p.lord)}">${GRAHA_BY_KEY[p.lord]?.abbr ?? p.lord}</span>${marker}</span>`;
  });
  const c = row.current;
  return html`<div class="sd-row" data-level="${row.level}"><div class="sd-head"><span class="sd-lvl">${row.name}</span> <b class="g-col" style="${grahaStyle(c.lord)}" data-learn="graha:${c.lord}" role="button" tabindex="0">${pointName(c.lord)}</b> <span class="sd-when">${row.form(c.start, tz)} – ${row.form(c.end, tz)}</span> <span class="sd-left">${daysLeft(c.end.getTime() - at)} left</span></div><div class="sd-strip">${cells}</div></div>`;
}

function zoom(from: number): SafeHtml {
  return html`<svg class="sd-zoom" data-from="${from}" viewBox="0 0 100 12" preserveAspectRatio="none" aria-hidden="true"><polygon points="0,0 100,0 100,12 0,12"/></svg>`;
}

/**
 * The strip card of the running maha, antar and pratyantar.
 * @param reading reads dashaLife and dasha
 * @param tz the place's zone
 * @param at the reading instant
 */
export function dashaStripCard(reading: Pick<Reading, 'dashaLife' | 'dasha'>, tz: string, at: Date): SafeHtml {
  const life = reading.dashaLife;
  const d = reading.dasha;
  if (!life?.length || !d?.maha) {
    const why = dashaOutsideNote(life, at, tz) ?? 'Add a birth date, time and place and the whole cycle follows.';
    return html`<section class="card sn-card"><div class="card-h"><span class="lbl">Vimshottari dasha</span></div><p class="hint">${why}</p></section>`;
  }
  const t = at.getTime();
  const rows: StripRow[] = [
    { level: 0, name: 'Maha', periods: life, current: d.maha, form: monYear },
    { level: 1, name: 'Antar', periods: subPeriods(d.maha, 2), current: d.antar, form: monYear },
    { level: 2, name: 'Praty', periods: subPeriods(d.antar, 3), current: d.pratyantar, form: dayMonYear },
  ];
  const [r0, r1, r2] = rows.map((r) => rowMarkup(r, tz, t));
  return html`<section class="card sn-card sn-dasha-card"><div class="card-h"><span class="lbl">Vimshottari dasha</span><span class="sd-life">${monYear(life[0].start, tz)} – ${monYear(life[life.length - 1].end, tz)}</span>${infoButton('concept:dasha', 'What a dasha is')}</div>${r0}${zoom(0)}${r1}${zoom(1)}${r2}</section>`;
}

/** Fits every zoom shape in host: a band from the running cell of the row above to the whole row below. */
export function placeDashaZoom(host: ParentNode): void {
  for (const svg of host.querySelectorAll<SVGSVGElement>('.sd-zoom')) {
    const strip = host.querySelector<HTMLElement>(`.sd-row[data-level="${svg.dataset.from ?? ''}"] .sd-strip`);
    const cell = strip?.querySelector<HTMLElement>('.sd-cell.is-now');
    const poly = svg.querySelector('polygon');
    if (!strip || !cell || !poly) continue;
    const box = strip.getBoundingClientRect();
    if (!box.width) continue;
    const c = cell.getBoundingClientRect();
    const L = (((c.left - box.left) / box.width) * 100).toFixed(2);
    const R = (((c.right - box.left) / box.width) * 100).toFixed(2);
    poly.setAttribute('points', `${L},0 ${R},0 100,12 0,12`);
  }
}
