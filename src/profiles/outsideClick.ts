/**
 * Closing a floating panel on a click elsewhere in the page. One document
 * listener per key for the page's life; arming again replaces the options.
 */

/** How an armed closer decides. */
export interface OutsideClickOptions {
  /** Whether the panel counts as open now. */
  isOpen: () => boolean;
  /** Whether a click at this target is inside the panel. */
  isInside: (target: Node) => boolean;
  close: () => void;
}

const armed = new Map<string, OutsideClickOptions>();

/**
 * Arms the closer named `key`. The click being dispatched while it is armed
 * (the one that opened the panel) is not counted: the closer listens from the
 * next task on.
 */
export function dismissOnOutsideClick(key: string, opts: OutsideClickOptions, doc: Document = document): void {
  const first = !armed.has(key);
  armed.set(key, opts);
  if (!first) return;
  const listen = (): void =>
    doc.addEventListener(
      'click',
      (e) => {
        const o = armed.get(key);
        if (!o || !o.isOpen()) return;
        const target = e.target;
        if (target instanceof Node && o.isInside(target)) return;
        o.close();
      },
      true,
    );
  setTimeout(listen, 0);
}
