/** A page-wide closer for a floating panel: a click outside it closes it. */

export interface OutsideClickOptions {
  /** whether the panel is open now */
  isOpen: () => boolean;
  /** true for a target within the panel (default never) */
  inside?: (target: Element) => boolean;
  /** true for a target whose click must not close the panel, e.g. another term (default never) */
  keep?: (target: Element) => boolean;
  close: () => void;
}

/**
 * Installs the page's click listeners for the page's life. A click closes the
 * panel when it is open, the target is an element neither inside nor kept, and
 * it is not the click that opened the panel. That click is told apart by the
 * event itself, not by its time: the event's time stamp and the page's clock
 * need not be one clock.
 * @returns the function that arms the closer (call it on every opening)
 */
export function dismissOnOutsideClick(opts: OutsideClickOptions, doc: Document = document): () => void {
  const never = (): boolean => false;
  const inside = opts.inside ?? never;
  const keep = opts.keep ?? never;
  // The click whose dispatch these listeners saw from its start, and the one
  // during whose dispatch the panel was last opened.
  let seen: Event | null = null;
  let opener: Event | null = null;
  doc.addEventListener(
    'click',
    (e) => {
      seen = e;
    },
    true,
  );
  doc.addEventListener('click', (e) => {
    // A click already under way when the listeners were installed is the one
    // that opened the panel the first time.
    if (e !== seen || e === opener || !opts.isOpen()) return;
    const t = e.target;
    if (!(t instanceof Element) || inside(t) || keep(t)) return;
    opts.close();
  });
  return () => {
    opener = seen !== null && seen.eventPhase !== Event.NONE ? seen : null;
  };
}
