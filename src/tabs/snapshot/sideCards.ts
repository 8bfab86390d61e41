/** The Snapshot tab's "Next rashi" and "Highlights" cards. */
import { collectHighlights, type Reading } from '../../analysis';
import { RASHIS, type TransitClockRow } from '../../engine';
import { daysLeft, duration } from '../../format/format';
import { html, type SafeHtml } from '../../format/html';
import { grahaStyle, pointName } from './small';

/**
 * The next three sign changes of the clock rows, soonest first; null when no row has one.
 * @param rows the transit clock
 * @param present the frame's clock: the spans count from it, not from the reading instant
 */
export function nextRashiCard(rows: readonly TransitClockRow[] | null | undefined, present: Date): SafeHtml | null {
  const next = (rows ?? [])
    .filter((r) => r.exit?.date instanceof Date)
    .sort((a, b) => a.exit!.date.getTime() - b.exit!.date.getTime())
    .slice(0, 3);
  if (!next.length) return null;
  const items = next.map((r, i) => {
    const span = r.exit!.date.getTime() - present.getTime();
    return html`<li class="sn-next-row${i === 0 ? ' is-live' : ''}" data-learn="graha:${r.graha}" role="button" tabindex="0"><span class="sn-next-who" style="${grahaStyle(r.graha)}">${pointName(r.graha)}</span><span class="sn-next-arrow">→</span><span class="sn-next-to">${RASHIS[r.exit!.toSign]?.sa ?? ''}</span><span class="sn-next-when">${i === 0 ? duration(span) : daysLeft(span)}</span></li>`;
  });
  return html`<section class="card sn-card"><div class="card-h"><span class="lbl">Next rashi</span><span class="tag ok">live</span></div><ul class="sn-next" role="none">${items}</ul></section>`;
}

/** What stands out in the birth chart and what is running at the instant. */
export function highlightsCard(reading: Parameters<typeof collectHighlights>[0] & Pick<Reading, 'natal'>, at: Date): SafeHtml | null {
  return highlightsPieces(reading, at, false).card;
}

/**
 * The Highlights card as `patchParts` parts: the card with the list of what
 * is running now empty, as its items come and go with the instant, and that
 * list (`highlightsNow`; null where the card has none).
 */
export function highlightsParts(
  reading: Parameters<typeof collectHighlights>[0] & Pick<Reading, 'natal'>,
  at: Date,
): { card: SafeHtml | null; highlightsNow: SafeHtml | null } {
  return highlightsPieces(reading, at, true);
}

function highlightsPieces(
  reading: Parameters<typeof collectHighlights>[0] & Pick<Reading, 'natal'>,
  at: Date,
  split: boolean,
): { card: SafeHtml | null; highlightsNow: SafeHtml | null } {
  const lists = collectHighlights(reading, at);
  if (!lists.birth.length && !lists.now.length) {
    if (reading.natal) return { card: null, highlightsNow: null };
    return {
      card: html`<section class="card hl-card"><div class="card-h"><span class="lbl">Highlights</span></div><p class="hint">Add a birth date, time and place, and what is special about the chart is gathered here.</p></section>`,
      highlightsNow: null,
    };
  }
  const item = (h: (typeof lists.birth)[number]) =>
    html`<li class="hl-item s-${h.tone}" data-learn="${h.learn}" role="button" tabindex="0"><span class="hl-dot"></span><b>${h.title}</b> <span>${h.detail}</span></li>`;
  const now = html`${lists.now.length ? lists.now.map(item) : html`<li class="hint" role="none">Nothing out of the ordinary running.</li>`}`;
  const nowList = split ? html`<ul role="none" data-part-body="highlightsNow"></ul>` : html`<ul role="none">${now}</ul>`;
  return {
    card: html`<section class="card hl-card"><div class="card-h"><span class="lbl">Highlights</span><span class="ar-when">what stands out in this chart, and what is running now</span></div><div class="hl-cols"><div class="hl-col"><h3 class="lbl">In the birth chart</h3><ul role="none">${lists.birth.map(item)}</ul></div><div class="hl-col"><h3 class="lbl">Right now</h3>${nowList}</div></div></section>`,
    highlightsNow: now,
  };
}
