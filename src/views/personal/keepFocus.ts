/**
 * Keeps the keyboard focus on the same control across a render that
 * replaces the tab's content, found again by its id or the data attribute
 * that names it (a scrubber step, a dasha row, a mode button).
 */
const NAMED = [
  'data-scrub',
  'data-layer',
  'data-scored',
  'data-dasha-mode',
  'data-dl-maha',
  'data-dl-antar',
  'data-yoga-tab',
  'data-vg-go',
  'data-vg-step',
] as const;
const FLAGS = ['data-aspects', 'data-scrub-today', 'data-send-ai', 'data-edit-profile', 'data-add-profile', 'data-vg-ai'] as const;

/** Notes the focused control inside host; call before replacing the content, then call the answer. */
export function rememberFocus(host: HTMLElement): () => void {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement) || active === host || !host.contains(active)) return () => {};
  let sel: string | null = null;
  if (active.id) sel = `#${CSS.escape(active.id)}`;
  else {
    const name = NAMED.find((a) => active.hasAttribute(a));
    if (name) sel = `[${name}="${CSS.escape(active.getAttribute(name) ?? '')}"]`;
    else sel = FLAGS.find((a) => active.hasAttribute(a)) ?? null;
    if (sel && !sel.startsWith('[')) sel = `[${sel}]`;
  }
  return () => {
    if (!sel || (document.activeElement && document.activeElement !== document.body)) return;
    host.querySelector<HTMLElement>(sel)?.focus({ preventScroll: true });
  };
}
