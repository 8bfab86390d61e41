/**
 * The one way markup reaches the page: the host's children are patched in
 * place towards the new markup, so elements keep their identity across
 * renders and what the user is working in survives by construction.
 *
 * - Text and attributes change only where the markup changed.
 * - A form field or disclosure keeps its live value, checked or open state
 *   while its markup state stays what the last patch wrote (a draft typed into
 *   a field is kept); when the markup state changes, the markup wins, except
 *   in the focused field, whose typing always wins.
 * - The focused element and its text selection survive a patch that moves it.
 * - Attributes that a widget claimed on an element (`claimAttributes`) stay
 *   as the widget set them, whatever the markup says, until it releases them:
 *   a read-only mark or a binding flag outlives every redraw of its form.
 * - An element that is itself a host of its own patch keeps its children when
 *   the outer markup leaves it empty, so a view may draw into a slot of another.
 * - Markup equal to the host's last is not parsed or walked again while the
 *   host still holds the nodes that patch left: the page already shows it,
 *   with only what the user and the clock changed since.
 * - Markup of the same structure as the host's last (the same elements,
 *   attribute names and texts, see markupShape) sets only the values that
 *   changed on the nodes that show them, unparsed: no node moves, so focus,
 *   typing, scroll and open popups stay by construction. A form field whose
 *   own value would change, nodes that other code moved, added or took, and
 *   a widget's release of its attributes send the markup the whole way.
 * - `patchParts` draws a layout and its parts each on its own, so that the
 *   parts that did not change cost nothing: the parts a root holds are looked
 *   for again only when its markup changed or one of them left it.
 */
import morphdom from 'morphdom';
import type { SafeHtml } from '../format/html';
import { markupShape, type MarkupShape, type ShapeNode } from './markupShape';

/** What the last patch drew into a host: its markup (null once another patch wrote its children) and the nodes it left. */
interface Drawn {
  text: string | null;
  nodes: readonly Node[];
}

/** Hosts that a patch has drawn into. */
const hosts = new WeakMap<Element, Drawn>();

function unchanged(host: Element, text: string): boolean {
  const last = hosts.get(host);
  if (!last || last.text !== text) return false;
  const now = host.childNodes;
  if (now.length !== last.nodes.length) return false;
  for (let i = 0; i < now.length; i++) if (now[i] !== last.nodes[i]) return false;
  return true;
}
/** The attributes each element's widgets claimed. */
const claimed = new WeakMap<Element, Set<string>>();
/** Counts releases of claimed attributes: values set while one was claimed may have to be written again. */
let releases = 0;

/**
 * Keeps attributes that a widget set on an element through every patch, so
 * that markup which does not hold them neither removes nor changes them.
 * @param names attribute names, as the markup writes them (`readonly`, `data-dp-bound`)
 */
export function claimAttributes(el: Element, names: readonly string[]): void {
  let set = claimed.get(el);
  if (!set) claimed.set(el, (set = new Set()));
  for (const n of names) set.add(n);
}

/** Gives the named attributes back to the markup: the next patch writes them as it says. */
export function releaseAttributes(el: Element, names: readonly string[]): void {
  const set = claimed.get(el);
  if (!set) return;
  releases++;
  for (const n of names) set.delete(n);
  if (set.size === 0) claimed.delete(el);
}

/** Lays the claimed attributes of `from` over the markup's element, as `from` has them now. */
function carryClaimed(from: Element, next: Element): void {
  const set = claimed.get(from);
  if (!set) return;
  for (const n of set) {
    const v = from.getAttribute(n);
    if (v === null) next.removeAttribute(n);
    else next.setAttribute(n, v);
  }
}

/** What the last patch's markup said of each form field and disclosure. */
const written = new WeakMap<Element, string>();

const STATEFUL = 'input,textarea,select,details';

/** A parser whose elements load nothing and run nothing until they are moved into the page. */
let inert: Document | null = null;

function markupState(el: Element): string | null {
  if (el instanceof HTMLInputElement) return `${el.getAttribute('value') ?? ''}|${el.hasAttribute('checked')}`;
  if (el instanceof HTMLTextAreaElement) return el.defaultValue;
  if (el instanceof HTMLSelectElement) {
    const opts = [...el.options];
    return `${opts.findIndex((o) => o.hasAttribute('selected'))}|${opts.map((o) => o.value).join('\u0000')}`;
  }
  if (el instanceof HTMLDetailsElement) return String(el.hasAttribute('open'));
  return null;
}

/**
 * What names an element across renders: its id; a form field without one,
 * its tag and data attributes; a layout's part, its name; a row, its slot. Named elements are moved
 * rather than rebuilt when rows before them come or go.
 */
function keyOf(node: Node): string | undefined {
  if (!(node instanceof Element)) return undefined;
  if (node.id) return node.id;
  if (node.localName === 'textarea' || node.localName === 'input' || node.localName === 'select') {
    // what a widget claimed is not the markup's, so it does not name the field
    const mine = claimed.get(node);
    const data = node.getAttributeNames().filter((a) => a.startsWith('data-') && !mine?.has(a));
    if (data.length) return `${node.localName}|${data.map((a) => `${a}=${node.getAttribute(a)}`).join('|')}`;
  }
  const part = node.getAttribute('data-part');
  if (part !== null) return `part|${part}`;
  const slot = node.getAttribute('data-slot');
  return slot === null ? undefined : `${node.localName}.${node.getAttribute('class') ?? ''}|slot=${slot}`;
}

interface LiveState {
  el: Element;
  value?: string;
  checked?: boolean;
  open?: boolean;
  selection?: [number | null, number | null];
}

function liveState(el: Element): LiveState {
  if (el instanceof HTMLInputElement) {
    let selection: LiveState['selection'];
    try {
      selection = [el.selectionStart, el.selectionEnd];
    } catch {
      selection = undefined;
    }
    return { el, value: el.value, checked: el.checked, selection };
  }
  if (el instanceof HTMLTextAreaElement) return { el, value: el.value, selection: [el.selectionStart, el.selectionEnd] };
  if (el instanceof HTMLSelectElement) return { el, value: el.value };
  if (el instanceof HTMLDetailsElement) return { el, open: el.open };
  return { el };
}

function restore(s: LiveState): void {
  const el = s.el;
  if (el instanceof HTMLDetailsElement) {
    if (s.open !== undefined && el.open !== s.open) el.open = s.open;
    return;
  }
  if (!(el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement)) return;
  if (el instanceof HTMLInputElement && s.checked !== undefined && el.checked !== s.checked) el.checked = s.checked;
  if (s.value === undefined || el.value === s.value) return;
  el.value = s.value;
  if (!(el instanceof HTMLSelectElement) && s.selection && s.selection[0] !== null) {
    try {
      el.setSelectionRange(s.selection[0], s.selection[1]);
    } catch {
      // a field kind without a text selection
    }
  }
}

function parse(host: Element, markup: string): Element {
  inert ??= document.implementation.createHTMLDocument('');
  const to =
    host.namespaceURI === 'http://www.w3.org/1999/xhtml'
      ? inert.createElement(host.localName)
      : inert.createElementNS(host.namespaceURI, host.localName);
  to.innerHTML = markup;
  return to;
}

/**
 * Puts markup into host by patching its children in place.
 * @param host the element whose children the markup describes
 * @param markup escaped markup made by `html`
 * @param same tells an element that stays exactly as it is, its children included
 */
export function patch(host: Element, markup: SafeHtml, same?: (from: Element, to: Element) => boolean): void {
  if (unchanged(host, markup.text)) return;
  const shape = same ? null : markupShape(markup.text);
  if (!shape || !setValues(host, shape, false)) {
    morphInto(host, parse(host, markup.text), true, same);
    remember(host, shape);
  }
  hosts.set(host, { text: markup.text, nodes: [...host.childNodes] });
}

/** A value of the markup and the node that shows it: an attribute's element, or a text. */
interface Slot {
  node: Element | Text;
  attr: string | null;
  /** a form field's own state, or a part's stand-in: a change of it is the whole patch's */
  field: boolean;
}

/** The nodes that show a shape: each slot's, and every node walked with its parent and (walked into) its child count. */
interface Bound {
  slots: (Slot | null)[];
  tree: { node: Node; parent: Node | null | undefined; count: number }[];
  releases: number;
}

/** The shape that a target's nodes show, and those nodes once found (null: they do not follow it). */
const shown = new WeakMap<Element, { shape: MarkupShape; bound?: Bound | null }>();

const FIELD = new Set(['input', 'textarea', 'select', 'option']);
const FIELD_TEXT = new Set(['textarea', 'select', 'option', 'pre', 'listing']);

function remember(target: Element, shape: MarkupShape | null): void {
  if (shape) shown.set(target, { shape });
  else shown.delete(target);
}

/**
 * Finds the nodes of target (its children, or `whole`: itself) that show a
 * shape; null where they do not follow it. Another patch's host and a whole
 * part's stand-in are their own patch's: their children are not walked.
 */
function bindShape(target: Element, shape: MarkupShape, whole: boolean): Bound | null {
  const slots: (Slot | null)[] = new Array<Slot | null>(shape.values.length).fill(null);
  const tree: Bound['tree'] = [];
  const children = (parent: Element, nodes: readonly ShapeNode[]): boolean => {
    const live = parent.childNodes;
    if (live.length !== nodes.length) return false;
    for (let i = 0; i < nodes.length; i++) if (!node(live[i], nodes[i])) return false;
    return true;
  };
  const node = (live: Node, s: ShapeNode): boolean => {
    const parent = live === target ? undefined : live.parentNode;
    if (s.kind === 'text') {
      if (!(live instanceof Text)) return false;
      slots[s.slot] = { node: live, attr: null, field: FIELD_TEXT.has(parent instanceof Element ? parent.localName : '') };
      tree.push({ node: live, parent, count: -1 });
      return true;
    }
    if (s.kind === 'comment') {
      tree.push({ node: live, parent, count: -1 });
      return live.nodeType === Node.COMMENT_NODE;
    }
    if (!(live instanceof Element) || live.localName.toLowerCase() !== s.name.toLowerCase()) return false;
    const stand = live !== target && wholes.has(live) && s.children.length === 0;
    const inner = live !== target && hosts.has(live);
    if (inner && s.children.length) return false;
    // a stand-in's attributes are the layout's and name its part: a change of them takes the whole way
    for (const a of s.attrs) slots[a.slot] = { node: live, attr: a.name, field: stand || FIELD.has(live.localName) };
    const walked = !stand && !inner;
    tree.push({ node: live, parent, count: walked ? s.children.length : -1 });
    return !walked || children(live, s.children);
  };
  const ok = whole ? shape.nodes.length === 1 && node(target, shape.nodes[0]) : children(target, shape.nodes);
  return ok ? { slots, tree, releases } : null;
}

/** Whether the nodes are still where the binding found them. */
function inPlace(b: Bound): boolean {
  if (b.releases !== releases) return false;
  for (const t of b.tree) {
    if (t.parent !== undefined && t.node.parentNode !== t.parent) return false;
    if (t.count >= 0 && t.node.childNodes.length !== t.count) return false;
  }
  return true;
}

/**
 * Sets the values of a shape of the same structure as the one target shows
 * on the nodes that show them.
 * @returns false, having changed nothing, where the markup must go the whole way
 */
function setValues(target: Element, shape: MarkupShape, whole: boolean): boolean {
  const last = shown.get(target);
  if (!last || last.shape.sig !== shape.sig) return false;
  if (!last.bound || !inPlace(last.bound)) last.bound = bindShape(target, last.shape, whole);
  const bound = last.bound;
  if (!bound) return false;
  const changed: Slot[] = [];
  const values: string[] = [];
  for (let i = 0; i < shape.values.length; i++) {
    const v = shape.values[i];
    const slot = bound.slots[i];
    if (v === last.shape.values[i] || !slot) continue;
    if (slot.field) return false;
    // a widget's attribute stays as the widget set it
    if (slot.attr !== null && claimed.get(slot.node as Element)?.has(slot.attr)) continue;
    changed.push(slot);
    values.push(v);
  }
  for (let i = 0; i < changed.length; i++) {
    const { node, attr } = changed[i];
    if (attr === null) (node as Text).data = values[i];
    else (node as Element).setAttribute(attr, values[i]);
  }
  last.shape = shape;
  return true;
}

/** Elements drawn as a whole part, with the part's markup: a layout's empty stand-in for the part leaves them as they are. */
const wholes = new WeakMap<Element, string>();

/** Morphs target (or its children) towards to, keeping what the user is working in; answers the element now in target's place. */
function morphInto(target: Element, to: Element, childrenOnly: boolean, same?: (from: Element, to: Element) => boolean): Element {
  const doc = target.ownerDocument;
  const active = doc.activeElement;
  const focused = active && active !== doc.body && target.contains(active) ? liveState(active) : null;
  const kept: LiveState[] = [];
  const result = morphdom(target, to, {
    childrenOnly,
    getNodeKey: keyOf,
    onBeforeElUpdated(from, next) {
      carryClaimed(from, next);
      // the layout's stand-in for a part drawn here
      if (from !== target && wholes.has(from) && !next.firstChild && next.getAttribute('data-part') === from.getAttribute('data-part'))
        return false;
      if (same?.(from, next)) return false;
      const now = markupState(next);
      if (now !== null) {
        const before = written.get(from);
        written.set(from, now);
        // A field keeps its live state while its markup says what it said before.
        if (from !== active && before === now) kept.push(liveState(from));
      }
      // No value is ever put into the field being typed in, not even its own
      // back: that would drop text the value cannot hold ("-", "12." in a number field).
      if (from === active && (from instanceof HTMLInputElement || from instanceof HTMLTextAreaElement)) {
        (next as HTMLInputElement).value = from.value;
      }
      return true;
    },
    onBeforeElChildrenUpdated(from, next) {
      const inner = from !== target ? hosts.get(from) : undefined;
      if (!inner) return true;
      if (!next.firstChild) return false;
      inner.text = null;
      shown.delete(from);
      return true;
    },
  }) as Element;
  const root = childrenOnly ? target : result;
  for (const el of root.querySelectorAll(STATEFUL)) {
    if (!written.has(el)) written.set(el, markupState(el) ?? '');
  }
  for (const s of kept) restore(s);
  if (focused && focused.el.isConnected) {
    restore(focused);
    if (doc.activeElement !== focused.el && focused.el instanceof HTMLElement) focused.el.focus({ preventScroll: true });
  }
  return result;
}

/** Puts a whole part (markup of one element) in el's place, marked with its name; answers the element now there. */
function patchWhole(el: Element, name: string, markup: SafeHtml): Element {
  if (wholes.get(el) === markup.text) return el;
  const shape = markupShape(markup.text);
  if (shape && setValues(el, shape, true)) {
    wholes.set(el, markup.text);
    return el;
  }
  const box = parse(el.parentElement ?? el, markup.text);
  const to = box.firstElementChild;
  if (!to || box.childElementCount !== 1) throw new Error(`patchParts: the part "${name}" is not one element`);
  to.setAttribute('data-part', name);
  const now = morphInto(el, to, false);
  wholes.set(now, markup.text);
  remember(now, shape);
  return now;
}

/** The own parts last found in each root, with the markup the root then showed. */
const found = new WeakMap<Element, { text: string; parts: Element[] }>();

const isPart = (el: Element) => el.hasAttribute('data-part') || el.hasAttribute('data-part-body');

/**
 * The part elements in root that are root's own, as `ownParts` finds them;
 * a root that shows the markup it showed when they were found holds them
 * still, unless one has left it, so they are not looked for again.
 * @param text the markup root shows now
 */
function ownPartsOf(root: Element, text: string): Element[] {
  const last = found.get(root);
  if (last && last.text === text && last.parts.every((el) => isPart(el) && root.contains(el))) return last.parts;
  const parts = ownParts(root);
  found.set(root, { text, parts });
  return parts;
}

/** The part elements in root that are root's own: not inside another part or another patch's host. */
function ownParts(root: Element): Element[] {
  const out: Element[] = [];
  // A walk that stops at each part and host, rather than a query of the whole subtree
  // filtered by its ancestors: each part's own walk goes on inside it.
  const visit = (el: Element) => {
    for (let c = el.firstElementChild; c; c = c.nextElementSibling) {
      if (isPart(c)) out.push(c);
      else if (!hosts.has(c) && !wholes.has(c)) visit(c);
    }
  };
  visit(root);
  return out;
}

/**
 * Puts a layout and its parts into host, each part on its own, so that the
 * parts whose markup did not change are neither parsed nor walked (a live
 * render changes one or two of them). In the layout an element marked
 * `data-part` stands for a part whose markup is one element (it takes the
 * marked element's place, keeping the mark); one marked `data-part-body` is
 * kept and the part's markup becomes its children. Parts may hold parts;
 * another view's host inside the layout is left to that view.
 * @param host the element whose children the layout describes
 * @param layout escaped markup with the parts' elements empty
 * @param parts each part's markup by name
 * @returns the names of the parts whose markup was drawn anew
 * @throws Error when a `data-part` part is not one element
 */
export function patchParts(host: Element, layout: SafeHtml, parts: Readonly<Record<string, SafeHtml | null>>): Set<string> {
  patch(host, layout);
  const drawn = new Set<string>();
  const fill = (root: Element, text: string) => {
    for (const el of ownPartsOf(root, text)) {
      const whole = el.getAttribute('data-part');
      const name = whole ?? el.getAttribute('data-part-body') ?? '';
      const part = parts[name];
      if (!part) continue;
      let now = el;
      if (whole === null) {
        if (!unchanged(el, part.text)) drawn.add(name);
        patch(el, part);
      } else {
        if (wholes.get(el) !== part.text) drawn.add(name);
        now = patchWhole(el, whole, part);
      }
      fill(now, part.text);
    }
  };
  fill(host, layout.text);
  return drawn;
}

type Handler = (e: Event) => void;
const handlers = new WeakMap<EventTarget, Map<string, Handler>>();

/**
 * Binds a listener that a render may bind again: the first call adds it,
 * later calls only swap the function it runs, so an element kept across
 * renders never collects copies.
 * @param key tells apart two listeners of one type on one element
 */
export function listen<E extends Event = Event>(
  target: EventTarget | null | undefined,
  type: string,
  run: (e: E) => void,
  key = '',
  options?: AddEventListenerOptions,
): void {
  if (!target) return;
  let map = handlers.get(target);
  if (!map) handlers.set(target, (map = new Map<string, Handler>()));
  const name = `${type}\u0000${key}`;
  if (!map.has(name)) target.addEventListener(type, (e) => map.get(name)?.(e), options);
  map.set(name, run as Handler);
}

/**
 * Sets an element's text only when it differs, so that an unchanged text node
 * is left alone; an element holding one text node keeps that node, so that
 * the patch which drew it still finds its nodes in place.
 */
export function setText(el: Element | null | undefined, text: string): void {
  if (!el || el.textContent === text) return;
  const only = el.firstChild;
  if (only instanceof Text && only === el.lastChild && text !== '') only.data = text;
  else el.textContent = text;
}
