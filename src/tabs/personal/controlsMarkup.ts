/** The kundli card's controls, the day scrubber and the profile row. */
import { MS_PER_DAY, isoDate, localDateAt, parseIsoDate } from '../../engine';
import { attachDatePicker } from '../../dom/datePicker';
import { html, type SafeHtml } from '../../format/html';
import { listen } from '../../dom/patch';
import { PENCIL_ICON, PLUS_ICON } from './icons';
import { NEEDS_BIRTH } from './scoredMarkup';

/** A profile as the profile row reads it. */
export interface ChooserProfile {
  readonly id: string;
  readonly name: string;
  readonly birth?: { readonly date?: string | null } | null;
}

/** The layer buttons and the all-aspects switch. */
export function chartControls(options: { layer: string; hasNatal: boolean; showAspects: boolean }): SafeHtml {
  const btn = (layer: string, label: string) => {
    const on = layer === options.layer;
    const off = layer !== 'transit' && !options.hasNatal;
    return html`<button type="button" class="seg-btn${on ? ' is-on' : ''}" role="tab" aria-selected="${on ? 'true' : 'false'}" data-layer="${layer}"${off ? html` disabled title="${NEEDS_BIRTH}"` : ''}>${label}</button>`;
  };
  const on = options.showAspects;
  return html`<div class="ch-ctl"><div class="seg" role="tablist" aria-label="Which chart to read">${btn('natal', 'Birth')}${btn('transit', 'Transit')}${btn('both', 'Transit + birth')}</div><button type="button" class="tgl${on ? ' is-on' : ''}" role="switch" aria-checked="${on ? 'true' : 'false'}" data-aspects title="Draw every graha\u2019s drishti at once"><span class="tgl-track"><span class="tgl-knob"></span></span><span class="tgl-lbl">All aspects</span></button></div>`;
}

/** The local date of an instant at 12:00, moved by whole days. */
function noonPlus(t: Date, days: number): Date {
  return localDateAt(t.getFullYear(), t.getMonth(), t.getDate() + days, 12);
}

const offsetText = (n: number) => (n === 0 ? '' : `${n > 0 ? '+' : ''}${n}d`);

/**
 * The day scrubber: a range of days either side of today, step buttons, a date field and "today".
 * @param options the reading instant, whether it is live and the selected day's offset from today
 */
export function dayScrubber(options: { now: Date; live: boolean; dayOffset: number }): SafeHtml {
  const r = Math.max(365, Math.abs(options.dayOffset));
  const step = (n: number, label: string) => html`<button type="button" class="scrub-btn" data-scrub="${n}">${label}</button>`;
  return html`<div class="scrub"><input type="range" id="day-scrub" class="scrub-range" min="${-r}" max="${r}" step="1" value="${options.dayOffset}" aria-label="Days from today"><div class="scrub-foot">${step(-30, '\u221230d')}${step(-1, '\u22121d')}<div class="scrub-pick"><input type="text" id="scrub-date" class="date-input scrub-date" aria-label="Shown date" value="${isoDate(options.now)}"><button type="button" class="scrub-btn scrub-today" data-scrub-today${options.live ? html` disabled` : ''}>today</button><span id="scrub-off" class="scrub-off">${options.live ? '' : offsetText(options.dayOffset)}</span></div>${step(1, '+1d')}${step(30, '+30d')}</div></div>`;
}

/**
 * Wires the scrubber written into host: dragging previews without a render,
 * releasing, a step, "today" or a picked date call onScrub with a day offset.
 * Binding the same elements again only swaps what their listeners call.
 * @param options the selected day's offset, the frame's clock (the offsets count from its local day) and the callback
 */
export function bindDayScrubber(host: HTMLElement, options: { dayOffset: number; present: Date; onScrub?: (days: number) => void }): void {
  const range = host.querySelector<HTMLInputElement>('#day-scrub');
  const field = host.querySelector<HTMLInputElement>('#scrub-date');
  const off = host.querySelector<HTMLElement>('#scrub-off');
  const today = host.querySelector<HTMLButtonElement>('[data-scrub-today]');
  listen(range, 'input', () => {
    const n = Math.round(Number(range?.value));
    if (field) field.value = isoDate(noonPlus(options.present, n));
    if (off) off.textContent = offsetText(n);
    if (today) today.disabled = n === 0;
  });
  listen(range, 'change', () => options.onScrub?.(Math.round(Number(range?.value))));
  for (const b of host.querySelectorAll<HTMLElement>('[data-scrub]')) {
    listen(b, 'click', () => options.onScrub?.(options.dayOffset + Number(b.dataset.scrub)));
  }
  listen(today, 'click', () => options.onScrub?.(0));
  if (field) {
    attachDatePicker(field, { minYear: 1900, maxYear: 2200 });
    listen(field, 'change', () => {
      const d = /^\d{4}-\d{2}-\d{2}$/.test(field.value) ? parseIsoDate(field.value) : null;
      if (!d) return;
      options.onScrub?.(Math.round((d.getTime() - noonPlus(options.present, 0).getTime()) / MS_PER_DAY));
    });
  }
}

/**
 * The profile row: a button that opens the picker, the edit and add buttons and the count.
 * @param profiles the stored profiles
 * @param active the active profile, or null
 */
export function profileChooser(profiles: readonly ChooserProfile[], active: ChooserProfile | null): SafeHtml {
  return html`<div class="${profileRowClass(profiles)}">${profileChooserBody(profiles, active)}</div>`;
}

/** The class of the profile row (see profileChooser). */
export function profileRowClass(profiles: readonly ChooserProfile[]): string {
  return profiles.length ? 'who' : 'who is-none';
}

/** What the profile row holds (see profileChooser). */
export function profileChooserBody(profiles: readonly ChooserProfile[], active: ChooserProfile | null): SafeHtml {
  const name = active ? active.name : profiles.length ? 'Choose a profile' : 'No profile \u2014 add one';
  const noBirth = active && !active.birth?.date;
  return html`<span class="who-lbl">Profile</span><button type="button" class="who-select" id="who-pick" aria-haspopup="dialog" title="${name}"><span class="who-name" dir="auto">${name}</span>${noBirth ? html`<span class="who-tag">no birth data</span>` : ''}<span class="who-caret">\u25be</span></button>${active ? html`<button type="button" class="icon-btn who-edit" data-edit-profile title="Edit this profile" aria-label="Edit this profile">${PENCIL_ICON}</button>` : ''}<button type="button" class="icon-btn who-add" data-add-profile title="Add a profile" aria-label="Add a profile">${PLUS_ICON}</button><span class="who-count">${profiles.length}</span>`;
}
