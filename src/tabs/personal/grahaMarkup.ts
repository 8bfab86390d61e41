/**
 * The graha rows of the Grahas card, their condition chips and favour chip,
 * the rows of the Next change card, and the kundli's hover hint.
 */
import type { Favour } from '../../analysis';
import { GRAHA_BY_KEY, MS_PER_DAY, RASHIS, formatDegMin, type GrahaPosition, type NextChange, type TransitClockRow } from '../../engine';
import { dayMon, daysLeft } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';

/** The kundli caption while no graha is hovered: worded for touch when the pointer cannot hover. */
export function hoverHint(): string {
  const touch = typeof matchMedia === 'function' && matchMedia('(hover: none)').matches;
  return touch
    ? 'Tap a graha to see its drishti \u00b7 tap it again to learn about it'
    : 'Hover a graha to see its drishti \u00b7 click anything to learn about it';
}

/** The condition chips of a graha: retrograde, exalted, debilitated, own sign, combust. */
export function grahaChips(g: GrahaPosition): SafeHtml {
  const chips: SafeHtml[] = [];
  const dignity = g.dignity ?? '';
  if (g.retrograde) chips.push(html`<span class="chip rx" data-learn="concept:retrograde">\u211e</span>`);
  if (dignity.includes('exalt')) chips.push(html`<span class="chip ex" data-learn="concept:exalted">exalt</span>`);
  if (dignity.includes('debil')) chips.push(html`<span class="chip db" data-learn="concept:exalted">debil</span>`);
  if (dignity === 'own sign') chips.push(html`<span class="chip">own</span>`);
  if (g.combustion) chips.push(html`<span class="chip cb" data-learn="concept:combust">combust</span>`);
  return html`${chips.map((c, i) => (i ? html` ${c}` : c))}`;
}

/** The favour chip's title: the percentage, one line per factor, and the dasha note. */
export function favourTitle(f: Favour): string {
  const lines = [`${f.pct}% favourable for this profile`];
  for (const x of f.factors) lines.push(`${x.delta > 0 ? '+' : ''}${x.delta}  ${x.label}${x.note ? ` \u2014 ${x.note}` : ''}`);
  if (f.amplified) lines.push('', 'Running dasha lord \u2014 amplified');
  return lines.join('\n');
}

function favourChip(f: Favour): SafeHtml {
  return html`<span class="fav fav-${f.band}${f.amplified ? ' is-amp' : ''}" data-learn="concept:favour" title="${favourTitle(f)}">${f.pct}%</span>`;
}

/**
 * One graha row.
 * @param g the graha's position
 * @param clock its transit clock row, or null
 * @param house its house number, or null for none
 * @param tz the place's zone
 * @param favour its favour, or null
 */
export function grahaRow(
  g: GrahaPosition,
  clock: TransitClockRow | null,
  house: number | null,
  tz: string,
  favour: Favour | null,
): SafeHtml {
  const meta = GRAHA_BY_KEY[g.key];
  const rashi = RASHIS[g.rashi.index];
  const speed = `${g.speed >= 0 ? '+' : ''}${g.speed.toFixed(3)}\u00b0/d`;
  const exit = clock?.exit;
  const left = clock && clock.daysLeft !== null ? daysLeft(clock.daysLeft * MS_PER_DAY) : '\u2014';
  const next = exit ? `\u2192 ${RASHIS[exit.toSign].sa} ${dayMon(exit.date, tz)}` : '\u2014';
  const width = clock ? Math.min(100, Math.max(1, clock.progress * 100)) : 1;
  return html`<div class="graha" style="--gc:var(--g-${g.key})" data-learn="transits:${g.key}" role="button" tabindex="0" title="What comes next for ${meta.sa}">
<span class="g-glyph" data-learn="graha:${g.key}" title="${meta.sa}">${meta.glyph}</span>
<div class="g-main"><div class="g-top"><span class="g-name" data-learn="graha:${g.key}">${meta.sa}</span> <span class="g-pos">${formatDegMin(g.rashi.deg)} <span data-learn="rashi:${g.rashi.index}">${rashi.sa}</span></span>${house !== null ? html` <span class="chip hs" data-learn="house:${house}">H${house}</span>` : ''} ${grahaChips(g)}</div>
<div class="g-sub">${g.nakshatra.name} \u00b7 pada ${g.nakshatra.pada}\u00a0\u00b7\u00a0${speed}</div></div>
<div class="g-right">${favour ? favourChip(favour) : ''}<span class="g-left">${left}</span><span class="g-date">${next}</span></div>
<div class="g-bar"><i style="width:${width.toFixed(1)}%"></i></div></div>`;
}

/** Days to a change: one decimal under 10 days, whole from 10. */
export function daysAway(ms: number): string {
  const days = ms / MS_PER_DAY;
  return `${days < 10 ? days.toFixed(1) : Math.round(days)}d`;
}

/**
 * One row of the Next change card.
 * @param c the ingress or station
 * @param houseOf rashi index → house number, or null to name rashis
 * @param tz the place's zone
 * @param now the reading instant
 */
export function changeRow(c: NextChange, houseOf: ((sign: number) => number) | null, tz: string, now: Date): SafeHtml {
  const name = GRAHA_BY_KEY[c.graha].sa;
  const what =
    c.type === 'ingress'
      ? html`<b>${name}</b> enters ${RASHIS[c.toSign].sa}${c.retrograde ? html` <span class="rx">\u211e</span>` : ''}`
      : html`<b>${name}</b> turns ${c.state === 'Direct' ? 'direct' : html`<span class="rx">retrograde</span>`}`;
  let badge: SafeHtml;
  if (houseOf) {
    badge =
      c.type === 'ingress'
        ? html`<span class="hb" data-learn="house:${houseOf(c.toSign)}" role="button" tabindex="0">H${houseOf(c.fromSign)} \u2192 H${houseOf(c.toSign)}</span>`
        : html`<span class="hb st" data-learn="house:${houseOf(c.sign)}" role="button" tabindex="0">in H${houseOf(c.sign)}</span>`;
  } else {
    badge =
      c.type === 'ingress'
        ? html`<span class="hb st">${RASHIS[c.fromSign].sa} \u2192 ${RASHIS[c.toSign].sa}</span>`
        : html`<span class="hb st" data-learn="rashi:${c.sign}" role="button" tabindex="0">in ${RASHIS[c.sign].sa}</span>`;
  }
  return html`<div class="ev"><div class="ev-when">${daysAway(c.date.getTime() - now.getTime())}<small>${dayMon(c.date, tz)}</small></div><div class="ev-what" data-learn="graha:${c.graha}" role="button" tabindex="0">${what}</div>${badge}</div>`;
}
