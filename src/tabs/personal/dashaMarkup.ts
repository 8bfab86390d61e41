/** The Dasha card: the running periods or the lifetime list with its three levels. */
import type { Reading } from '../../analysis';
import { GRAHA_BY_KEY, subPeriods, type DashaPeriod } from '../../engine';
import { dayMonYear, monYear } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';
import { dashaOutsideNote } from '../../format/dashaWords';
import { infoButton } from './scoredMarkup';

/** The open rows of the lifetime list: a 0-based index, null to follow the running period, -1 for none. */
export interface DashaOpen {
  maha: number | null;
  antar: number | null;
}

/** A stored open index: a whole number, else null (follow the running period). */
export function openIndex(v: unknown): number | null {
  const n = typeof v === 'string' && v.trim() !== '' ? Number(v) : v;
  return typeof n === 'number' && Number.isInteger(n) ? n : null;
}

/** Index of the period holding the instant, or -1. */
export function runningIndex(list: readonly Pick<DashaPeriod, 'start' | 'end'>[], at: Date): number {
  const t = at.getTime();
  return list.findIndex((p) => p.start.getTime() <= t && t < p.end.getTime());
}

/**
 * One row of the lifetime list: levels 1 and 2 are buttons, level 3 plain.
 * @param options level 1–3, its index, the zone, the reading instant, whether it is open and its age text
 */
export function dashaRow(
  p: DashaPeriod,
  options: { level: number; index: number; tz: string; now: Date; open?: boolean; age?: string },
): SafeHtml {
  const t = options.now.getTime();
  const running = p.start.getTime() <= t && t < p.end.getTime();
  const past = p.end.getTime() <= t;
  const open = options.open ?? false;
  const cls = `dl-row lv${options.level}${running ? ' is-now' : ''}${past ? ' is-past' : ''}${open ? ' is-open' : ''}`;
  const inner = html`<span class="dl-mark">${options.level === 3 ? '' : open ? '\u25be' : '\u25b8'}</span><span class="dl-lord" style="color:var(--g-${p.lord})">${GRAHA_BY_KEY[p.lord].sa}</span><span class="dl-when">${monYear(p.start, options.tz)} \u2013 ${monYear(p.end, options.tz)}</span>${options.age ? html`<span class="dl-age">${options.age}</span>` : ''}${running ? html`<span class="dl-tag">now</span>` : ''}`;
  if (options.level === 3) return html`<div class="${cls}">${inner}</div>`;
  const attr = options.level === 1 ? 'data-dl-maha' : 'data-dl-antar';
  return html`<button type="button" class="${cls}" ${attr}="${options.index}" aria-expanded="${open ? 'true' : 'false'}">${inner}</button>`;
}

/** Which maha and antar rows are open under the open record. */
export function openRows(
  mahas: readonly DashaPeriod[],
  now: Date,
  open: DashaOpen,
): { maha: number; antar: number; antars: DashaPeriod[] } {
  const runMaha = runningIndex(mahas, now);
  const maha = open.maha !== null ? open.maha : runMaha;
  const antars = maha >= 0 && maha < mahas.length ? subPeriods(mahas[maha], 2) : [];
  const antar = open.antar !== null ? open.antar : maha === runMaha ? runningIndex(antars, now) : -1;
  return { maha, antar, antars };
}

/**
 * The lifetime list of mahadashas with the open maha's antardashas and the open antar's pratyantardashas.
 * @param mahas the nine mahadashas of the cycle with their ages
 */
export function dashaLifeList(
  mahas: readonly (DashaPeriod & { ageStart: number; ageEnd: number })[],
  options: { tz: string; now: Date; open: DashaOpen },
): SafeHtml {
  const { maha, antar, antars } = openRows(mahas, options.now, options.open);
  return html`${mahas.map((m, i) => {
    const row = dashaRow(m, {
      level: 1,
      index: i,
      tz: options.tz,
      now: options.now,
      open: i === maha,
      age: `${Math.floor(m.ageStart)}\u2013${Math.floor(m.ageEnd)}`,
    });
    if (i !== maha) return row;
    const kids = antars.map((a, j) => {
      const arow = dashaRow(a, { level: 2, index: j, tz: options.tz, now: options.now, open: j === antar });
      if (j !== antar) return arow;
      const prats = subPeriods(a, 3).map((q, k) => dashaRow(q, { level: 3, index: k, tz: options.tz, now: options.now }));
      return html`${arow}<div class="dl-kids">${prats}</div>`;
    });
    return html`${row}<div class="dl-kids">${kids}</div>`;
  })}`;
}

function statedFlag(profile: unknown): boolean {
  const d = (profile as { dasha?: unknown } | null)?.dasha;
  return typeof d === 'object' && d !== null && (d as { stated?: unknown }).stated === true;
}

/**
 * The Dasha card.
 * @param r the reading
 * @param options the mode, the open rows, the zone, the reading instant, the running boxes' and the flags' markup
 */
export function dashaCard(
  r: Pick<Reading, 'dasha' | 'dashaLife' | 'profile'>,
  options: { mode: string; open: DashaOpen; tz: string; now: Date; running: SafeHtml; flags: SafeHtml },
): SafeHtml {
  const life = options.mode === 'life' && r.dashaLife ? r.dashaLife : null;
  const btn = (mode: string, label: string, disabled: boolean) => {
    const on = (life ? 'life' : 'running') === mode;
    return html`<button type="button" class="seg-btn${on ? ' is-on' : ''}" role="tab" aria-selected="${on ? 'true' : 'false'}" data-dasha-mode="${mode}"${disabled ? html` disabled title="Add a birth date, time and place and the whole cycle follows"` : ''}>${label}</button>`;
  };
  let body: SafeHtml;
  if (life) {
    body = html`<div class="dl">${dashaLifeList(life, { tz: options.tz, now: options.now, open: options.open })}</div><p class="hint">All 120 years of the cycle, from the birth Moon\u2019s nakshatra. Open a mahadasha to see its antardashas, and an antardasha to see its pratyantardashas. Ages are whole years from birth.</p>`;
  } else {
    const boxes = options.running.text
      ? html`<div class="dasha-row">${options.running}</div>`
      : html`<div class="dasha-row"><p class="hint">${dashaOutsideNote(r.dashaLife, options.now, options.tz) ?? 'No dasha set for this profile.'}</p></div>`;
    let note = html``;
    if (r.dasha?.computed) {
      note = html`<p class="hint">Computed from the birth Moon\u2019s nakshatra. Mahadasha runs to ${dayMonYear(r.dasha.maha.end, options.tz)}, antardasha to ${dayMonYear(r.dasha.antar.end, options.tz)}.</p>`;
    } else if (statedFlag(r.profile)) {
      note = html`<p class="hint">As recorded for this profile, not computed. Add a birth date, time and place in Setup and the app works them out; the rashi and house beneath each lord are already live.</p>`;
    }
    body = html`${boxes}${note}`;
  }
  return html`<section class="card dasha-card"><div class="card-h"><span class="lbl">Dasha</span><div class="seg seg-tiny" role="tablist" aria-label="Which dasha view">${btn('running', 'Running', false)}${btn('life', 'Lifetime', !r.dashaLife)}</div>${infoButton('concept:dasha')}</div>${body}<div class="tags">${options.flags}</div></section>`;
}
