/**
 * Keeps the keyboard focus on "the same" control across a redraw that
 * replaces a host's content: a dial segment by its place in the ring, any
 * other control by the data attribute that names it. The Kaala tab's redraw
 * also replaces the calendar's host, so a calendar control's focus is carried
 * over to the calendar's own redraw that follows.
 */
const NAMED = ['data-dial', 'data-day', 'data-month', 'data-toggle'] as const;

/** The selector of a calendar control whose focus a Kaala redraw took away. */
let carried: string | null = null;

function focusEl(el: Element | null): boolean {
  if (!(el instanceof HTMLElement || el instanceof SVGElement)) return false;
  el.focus({ preventScroll: true });
  return true;
}

/** Finds the focused control inside host again after a redraw; call before replacing the content. */
export function rememberFocus(host: HTMLElement): () => void {
  const active = document.activeElement;
  let find: () => Element | null = () => null;
  if (active instanceof Element && active !== host && host.contains(active)) {
    carried = null;
    if (active.matches('.dial-seg')) {
      const i = [...host.querySelectorAll('.dial-seg')].indexOf(active);
      find = () => host.querySelectorAll('.dial-seg')[i] ?? null;
    } else {
      const name = NAMED.find((a) => active.hasAttribute(a));
      if (name) {
        const sel = `[${name}="${CSS.escape(active.getAttribute(name) ?? '')}"]`;
        const calHost = active.closest('#cal-host');
        if (calHost && calHost !== host) carried = sel;
        else find = () => host.querySelector(sel);
      }
    }
  }
  return () => {
    if (focusEl(find())) return;
    if (carried && focusEl(host.querySelector(carried))) carried = null;
  };
}
