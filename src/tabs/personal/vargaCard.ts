/** Wires the divisional-charts card: its kundlis, the chips, steps and table cells, and the slider's settle. */
import type { Reading } from '../../analysis';
import { drawKundli } from '../../drawings/kundli';
import { html } from '../../format/html';
import { listen } from '../../dom/patch';
import { VARGA_TONE_MARKS } from './vargaTables';

/** Time after the last scroll event at which the slider counts as settled, ms. */
export const SETTLE_MS = 120;

export interface VargaBindOptions {
  /** The chart to show first, 0–15. */
  at?: number;
  onAt?: (index: number) => void;
  onAi?: () => void;
  onLearn?: (kind: string, id: string) => void;
}

/**
 * Draws each slide's kundli and wires the card; does nothing without divisional charts.
 * @param card the card element written by vargaCard
 */
export function bindVargaCard(card: HTMLElement | null, r: Pick<Reading, 'vargas'>, options: VargaBindOptions = {}): void {
  const vc = r.vargas;
  if (!vc || !card) return;
  const strength = vc.strength;
  for (const c of vc.charts) {
    const host = card.querySelector<HTMLElement>(`[data-vg-chart="${c.id}"]`);
    if (!host) continue;
    drawKundli(host, {
      houses: c.houses,
      layer: 'transit',
      frame: 'house',
      grahaClass: (g) => `vg-b-${strength[g.key]?.band ?? 'none'}`,
      grahaMark: (g) => {
        const p = c.grahas[g.key];
        if (!p) return null;
        const mark = VARGA_TONE_MARKS[p.tone];
        return html`${mark ? html`<tspan class="vg-mk vg-t-${p.tone}">${mark}</tspan>` : null}${p.repeats ? html`<tspan class="vg-mk is-rep">=</tspan>` : null}`;
      },
      onSelect: (kind, id) => options.onLearn?.(kind, id),
    });
  }
  const slider = card.querySelector<HTMLElement>('.vg-slider');
  if (!slider) return;
  const last = vc.charts.length - 1;
  const pitch = () => {
    const first = slider.querySelector<HTMLElement>('.vg-slide');
    const width = first?.getBoundingClientRect().width || slider.clientWidth || 1;
    const gap = parseFloat(getComputedStyle(slider).columnGap) || 0;
    return width + gap;
  };
  const atEnd = () => slider.scrollLeft + slider.clientWidth >= slider.scrollWidth - 1;
  // The chart last gone to: with several slides in view the last ones cannot
  // scroll to the start, so the scroll position alone never names them.
  let shown = 0;
  const current = () => {
    const i = Math.min(last, Math.max(0, Math.round(slider.scrollLeft / pitch())));
    return atEnd() && shown > i ? shown : i;
  };
  const mark = (m: number) => {
    for (const chip of card.querySelectorAll<HTMLElement>('.vg-chip')) chip.classList.toggle('is-on', Number(chip.dataset.vgGo) === m);
  };
  const go = (m: number, smooth = true) => {
    const i = Math.min(last, Math.max(0, Math.round(m)));
    slider.scrollTo({ left: i * pitch(), behavior: smooth ? 'smooth' : 'auto' });
    shown = i;
    mark(i);
    options.onAt?.(i);
  };
  listen(card, 'click', (e) => {
    const t = e.target instanceof Element ? e.target : null;
    const target = t?.closest<HTMLElement>('[data-vg-go]');
    if (target) {
      e.stopPropagation();
      go(Number(target.dataset.vgGo));
      slider.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
      return;
    }
    const step = t?.closest<HTMLElement>('[data-vg-step]');
    if (step) {
      go(shown + Number(step.dataset.vgStep));
      return;
    }
    if (t?.closest('[data-vg-ai]')) options.onAi?.();
  });
  let timer: ReturnType<typeof setTimeout> | null = null;
  listen(
    slider,
    'scroll',
    () => {
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        const i = current();
        shown = i;
        mark(i);
        options.onAt?.(i);
      }, SETTLE_MS);
    },
    '',
    { passive: true },
  );
  requestAnimationFrame(() => go(options.at ?? 0, false));
}
