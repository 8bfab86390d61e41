/**
 * The page's open layers (dialogs, popups, drawers, the sheet), the last
 * opened on top. The topmost takes Escape; a modal one keeps Tab and
 * Shift+Tab inside itself; each gives the focus back, when it closes, to the
 * control that had it when it opened, or, when a render took that control
 * away, to the first control of the part of the page it stood in.
 */

/** What can hold the focus: an HTML control, or a drawn one (a chart's graha, a dial's segment). */
export type Focusable = HTMLElement | SVGElement;

const isFocusable = (el: Element | null): el is Focusable => el instanceof HTMLElement || el instanceof SVGElement;

/** How a layer is opened. */
export interface LayerOptions {
  /** Tab and Shift+Tab wrap inside the layer (a dialog); false lets them out (a drawer) */
  modal: boolean;
  /** called on Escape while this layer is the topmost one */
  onEscape: () => void;
  /** what gets the focus now: default the first control inside; null leaves the focus where it is */
  initial?: Focusable | null;
  /** where the focus goes back to: default the element focused when the layer opened */
  returnTo?: Focusable | null;
}

/** An open layer. */
export interface Layer {
  /**
   * Closes the layer. The focus goes back to its opener when `restore` (the
   * default) asks for it and this is the topmost layer; a layer opened from
   * inside this one inherits this one's opener instead.
   */
  release(restore?: boolean): void;
  /** the element the focus would go back to, or null */
  returnTarget(): Focusable | null;
}

interface Entry {
  el: HTMLElement;
  opts: LayerOptions;
  back: Focusable | null;
  /** a selector of the opener (its id, else its data attributes), to find it again when a render has replaced it */
  backKey: string;
  /** the id of the opener's nearest part of the page that has one, where the focus goes when the opener is gone */
  regionKey: string;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), summary, [tabindex]';

const stacks = new WeakMap<Document, Entry[]>();

/** The controls Tab reaches inside a root, in document order: enabled, shown, not taken out by tabindex −1. */
export function focusables(root: ParentNode): Focusable[] {
  return [...root.querySelectorAll<Focusable>(FOCUSABLE)].filter(
    (el) => el.tabIndex >= 0 && !el.closest('[inert]') && el.getClientRects().length > 0,
  );
}

function focusIn(el: Focusable): void {
  el.focus({ preventScroll: true });
}

/** A selector that finds an element again after a render drew it anew: its id, else its tag and data attributes. */
export function locatorOf(el: Focusable | null): string {
  if (!el) return '';
  if (el.id) return `#${CSS.escape(el.id)}`;
  const data = [...el.attributes].filter((a) => a.name.startsWith('data-'));
  if (!data.length) return '';
  return `${el.localName}${data.map((a) => `[${a.name}="${CSS.escape(a.value)}"]`).join('')}`;
}

const shown = (el: Focusable | null): el is Focusable => !!el && el.isConnected && el.getClientRects().length > 0;

/** The selector of an element's nearest ancestor with an id (a pane, a card), or '' when none has one. */
function regionOf(el: Focusable | null): string {
  const region = el?.parentElement?.closest<HTMLElement>('[id]');
  return region && region !== region.ownerDocument.body ? `#${CSS.escape(region.id)}` : '';
}

/** The opener, or the element drawn in its place by a render; null when neither is shown. */
function backOf(e: Entry): Focusable | null {
  if (shown(e.back)) return e.back;
  if (!e.backKey) return null;
  const again = [...e.el.ownerDocument.querySelectorAll<Focusable>(e.backKey)].find(shown);
  return again ?? null;
}

/**
 * Where the focus goes when the opener is gone and the focus fell with it
 * (to the page, or out of the layer's removed element): the first control of
 * the region the opener stood in, so the button that added the first profile
 * gives way to that profile's controls. null when there is none, or the
 * focus went on elsewhere.
 */
function regionTarget(e: Entry): Focusable | null {
  const doc = e.el.ownerDocument;
  const active = doc.activeElement;
  const lost = !active || active === doc.body || !active.isConnected || e.el.contains(active);
  const region = lost && e.regionKey ? doc.querySelector<HTMLElement>(e.regionKey) : null;
  return region && shown(region) && !e.el.contains(region) ? (focusables(region)[0] ?? null) : null;
}

function onKey(stack: Entry[], e: KeyboardEvent): void {
  const top = stack[stack.length - 1];
  if (!top || e.defaultPrevented) return;
  if (e.key === 'Escape' && !e.isComposing) {
    e.preventDefault();
    top.opts.onEscape();
    return;
  }
  if (e.key !== 'Tab' || !top.opts.modal || e.altKey || e.ctrlKey || e.metaKey) return;
  const list = focusables(top.el);
  const doc = top.el.ownerDocument;
  const active = isFocusable(doc.activeElement) ? doc.activeElement : null;
  if (list.length === 0) {
    e.preventDefault();
    return;
  }
  const first = list[0];
  const last = list[list.length - 1];
  const outside = !active || !top.el.contains(active);
  if (e.shiftKey && (outside || active === first)) {
    e.preventDefault();
    focusIn(last);
  } else if (!e.shiftKey && (outside || active === last)) {
    e.preventDefault();
    focusIn(first);
  }
}

function stackOf(doc: Document): Entry[] {
  let stack = stacks.get(doc);
  if (!stack) {
    const made: Entry[] = [];
    doc.addEventListener('keydown', (e) => onKey(made, e));
    stacks.set(doc, made);
    stack = made;
  }
  return stack;
}

/**
 * Opens a layer over the page: it goes on top of the open ones and, unless
 * `initial` is null, takes the focus.
 * @param el the layer's element (a dialog card, a popup, a drawer)
 */
export function openLayer(el: HTMLElement, opts: LayerOptions): Layer {
  const doc = el.ownerDocument;
  const stack = stackOf(doc);
  const active = isFocusable(doc.activeElement) && doc.activeElement !== doc.body ? doc.activeElement : null;
  const back = opts.returnTo !== undefined ? opts.returnTo : active;
  const entry: Entry = { el, opts, back, backKey: locatorOf(back), regionKey: regionOf(back) };
  stack.push(entry);
  if (opts.initial !== null) {
    const first = opts.initial ?? focusables(el)[0] ?? null;
    if (first) focusIn(first);
    else {
      if (!el.hasAttribute('tabindex')) el.tabIndex = -1;
      focusIn(el);
    }
  }
  let open = true;
  return {
    returnTarget: () => backOf(entry),
    release(restore = true) {
      if (!open) return;
      open = false;
      const at = stack.indexOf(entry);
      if (at < 0) return;
      const wasTop = at === stack.length - 1;
      stack.splice(at, 1);
      // A layer opened from inside this one goes back to this one's opener.
      for (const above of stack.slice(at)) {
        if (!above.back || el.contains(above.back) || !above.back.isConnected) {
          above.back = entry.back;
          above.backKey = entry.backKey;
          above.regionKey = entry.regionKey;
        }
      }
      if (!wasTop || !restore) return;
      const target = backOf(entry) ?? regionTarget(entry);
      if (target) focusIn(target);
    },
  };
}

/** Whether any layer is open on the page. */
export function hasOpenLayer(doc: Document = document): boolean {
  return (stacks.get(doc)?.length ?? 0) > 0;
}
