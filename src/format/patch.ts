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
 * - An element that is itself a host of its own patch keeps its children when
 *   the outer markup leaves it empty, so a view may draw into a slot of another.
 * - Markup equal to the host's last is not parsed or walked again while the
 *   host still holds the nodes that patch left: the page already shows it,
 *   with only what the user and the clock changed since.
 */
import morphdom from 'morphdom';
import type { SafeHtml } from './html';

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
 * its tag and data attributes; a row, its slot. Named elements are moved
 * rather than rebuilt when rows before them come or go.
 */
function keyOf(node: Node): string | undefined {
  if (!(node instanceof Element)) return undefined;
  if (node.id) return node.id;
  if (node.localName === 'textarea' || node.localName === 'input' || node.localName === 'select') {
    const data = node.getAttributeNames().filter((a) => a.startsWith('data-'));
    if (data.length) return `${node.localName}|${data.map((a) => `${a}=${node.getAttribute(a)}`).join('|')}`;
  }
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
  const to = parse(host, markup.text);
  const doc = host.ownerDocument;
  const active = doc.activeElement;
  const focused = active && active !== doc.body && host.contains(active) ? liveState(active) : null;
  const kept: LiveState[] = [];
  morphdom(host, to, {
    childrenOnly: true,
    getNodeKey: keyOf,
    onBeforeElUpdated(from, next) {
      if (same?.(from, next)) return false;
      const now = markupState(next);
      if (now !== null) {
        const before = written.get(from);
        written.set(from, now);
        // A field keeps its live state while its markup says what it said before.
        if (from !== active && before === now) kept.push(liveState(from));
      }
      return true;
    },
    onBeforeElChildrenUpdated(from, next) {
      const inner = from !== host ? hosts.get(from) : undefined;
      if (!inner) return true;
      if (!next.firstChild) return false;
      inner.text = null;
      return true;
    },
  });
  hosts.set(host, { text: markup.text, nodes: [...host.childNodes] });
  for (const el of host.querySelectorAll(STATEFUL)) {
    if (!written.has(el)) written.set(el, markupState(el) ?? '');
  }
  for (const s of kept) restore(s);
  if (focused && focused.el.isConnected) {
    restore(focused);
    if (doc.activeElement !== focused.el && focused.el instanceof HTMLElement) focused.el.focus({ preventScroll: true });
  }
}

/**
 * Puts a layout and its parts into host: the layout holds each part's
 * element empty, marked `data-part` with the part's name, and each part is
 * patched into its element on its own (a part may hold parts of its own), so
 * the parts whose markup did not change are neither parsed nor walked.
 * @param host the element whose children the layout describes
 * @param layout escaped markup with the parts' elements empty
 * @param parts each part's markup by name
 */
export function patchParts(host: Element, layout: SafeHtml, parts: Readonly<Record<string, SafeHtml>>): void {
  patch(host, layout);
  let level = [...host.querySelectorAll('[data-part]')];
  const done = new Set<Element>();
  while (level.length) {
    const next: Element[] = [];
    for (const el of level) {
      const part = parts[el.getAttribute('data-part') ?? ''];
      if (done.has(el) || !part) continue;
      done.add(el);
      patch(el, part);
      next.push(...el.querySelectorAll('[data-part]'));
    }
    level = next;
  }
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

/** Sets an element's text only when it differs, so that an unchanged text node is left alone. */
export function setText(el: Element | null | undefined, text: string): void {
  if (el && el.textContent !== text) el.textContent = text;
}
