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
 * Installs one click listener on the page for the page's life. A click closes
 * the panel when it is open, the target is an element neither inside nor
 * kept, and the click came after the last arming, so the very click that
 * opened the panel never closes it.
 * @returns the function that arms the closer (call it on every opening)
 */
export function dismissOnOutsideClick(opts: OutsideClickOptions, doc: Document = document): () => void {
  const never = (): boolean => false;
  const inside = opts.inside ?? never;
  const keep = opts.keep ?? never;
  const clock = doc.defaultView?.performance ?? performance;
  let armedAt = -Infinity;
  doc.addEventListener('click', (e) => {
    if (!opts.isOpen() || e.timeStamp <= armedAt) return;
    const t = e.target;
    if (!(t instanceof Element) || inside(t) || keep(t)) return;
    opts.close();
  });
  return () => {
    armedAt = clock.now();
  };
}
