/**
 * The tab row and the two header buttons that show a pane of their own:
 * which one is shown, for the eye and for assistive technology, and the tab
 * row's keys (a roving tab stop; the arrow keys, Home and End move along the
 * row, Enter or Space shows the tab).
 */

/** Header buttons that show a pane without a tab of their own, by the tab they show. */
const PANE_BUTTONS: Readonly<Record<string, string>> = { combine: 'btn-combine', settings: 'btn-setup' };

/**
 * Marks the shown tab and pane: the tab button and the pane get `is-active`
 * and the tab `aria-selected`; the tab row's one tab stop follows the shown
 * tab (it stays where it was, else on the first, while Combine or Settings is
 * shown); the Combine and Setup buttons are pressed exactly while their pane
 * is shown.
 */
export function markTab(doc: Document, id: string): void {
  const tabs = [...doc.querySelectorAll<HTMLElement>('.tab[data-tab]')];
  const stop = tabs.find((b) => b.dataset.tab === id) ?? tabs.find((b) => b.getAttribute('tabindex') === '0') ?? tabs[0] ?? null;
  for (const b of tabs) {
    const on = b.dataset.tab === id;
    b.classList.toggle('is-active', on);
    b.setAttribute('aria-selected', String(on));
    b.setAttribute('aria-controls', `pane-${b.dataset.tab ?? ''}`);
    b.tabIndex = b === stop ? 0 : -1;
  }
  for (const p of doc.querySelectorAll<HTMLElement>('.pane')) {
    p.classList.toggle('is-active', p.id === `pane-${id}`);
  }
  for (const [tab, buttonId] of Object.entries(PANE_BUTTONS)) {
    const button = doc.getElementById(buttonId);
    button?.classList.toggle('is-on', tab === id);
    button?.setAttribute('aria-pressed', String(tab === id));
  }
}

/** The tab a key moves the focus to from tab i of n: ←/→ wrap around, Home and End go to the ends; null for other keys. */
export function tabForKey(i: number, n: number, key: string): number | null {
  if (n <= 0) return null;
  if (key === 'ArrowRight') return (i + 1) % n;
  if (key === 'ArrowLeft') return (i - 1 + n) % n;
  if (key === 'Home') return 0;
  if (key === 'End') return n - 1;
  return null;
}

/**
 * The tab row's keys. The arrow keys, Home and End move the focus only; Enter
 * or Space (the button's own click) shows the tab, since drawing a tab takes
 * long enough that showing every tab passed on the way would be felt.
 */
export function wireTabKeys(doc: Document): void {
  const row = doc.querySelector<HTMLElement>('.tabs[role="tablist"]');
  row?.addEventListener('keydown', (e) => {
    const tabs = [...row.querySelectorAll<HTMLElement>('.tab[data-tab]')];
    const i = tabs.indexOf(e.target as HTMLElement);
    if (i < 0 || e.altKey || e.ctrlKey || e.metaKey) return;
    const to = tabForKey(i, tabs.length, e.key);
    if (to === null) return;
    e.preventDefault();
    tabs[to].focus();
  });
}

/**
 * Controls that are not buttons but act on a click (the terms that open a
 * topic, the header's live chips) carry `role="button"` and a tab stop in
 * their markup; Enter or Space on one clicks it, so the click listeners that
 * serve the pointer serve the keyboard too.
 */
export function wireButtonKeys(doc: Document): void {
  doc.addEventListener('keydown', (e) => {
    if (e.defaultPrevented || (e.key !== 'Enter' && e.key !== ' ') || e.altKey || e.ctrlKey || e.metaKey) return;
    const el = e.target;
    if (!(el instanceof HTMLElement || el instanceof SVGElement) || el.getAttribute('role') !== 'button') return;
    if (el instanceof HTMLButtonElement || (el instanceof HTMLElement && el.isContentEditable)) return;
    e.preventDefault();
    el.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, view: doc.defaultView }));
  });
}
