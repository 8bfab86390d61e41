/**
 * The shape of the program's own markup, read without a parser: its tree of
 * elements, texts and comments with the attribute names (the structure), and
 * apart from it every text and attribute value in document order. Two markups
 * of one structure differ only in values, which can then be set on the nodes
 * the first one left instead of parsing and diffing the second. An
 * element's id belongs to the structure: markups whose ids differ are
 * morphed, which keeps each element with its id.
 *
 * Only markup whose reading is certain gets a shape: an entity other than the
 * ones the escaping writes, a carriage return, a close tag that does not
 * close the open element, or an element left open gives none.
 */

export type ShapeNode =
  | { kind: 'el'; name: string; attrs: readonly { name: string; slot: number }[]; children: ShapeNode[] }
  | { kind: 'text'; slot: number }
  | { kind: 'comment' };

export interface MarkupShape {
  /** The structure as text: equal for two markups exactly when their trees and attribute names are. */
  sig: string;
  /** Every text and attribute value, decoded, in document order (the slots). */
  values: string[];
  /** The top-level nodes. */
  nodes: ShapeNode[];
}

const VOID = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'param', 'source', 'track', 'wbr']);
/** Elements whose content is text up to their close tag. */
const RAW_TEXT = new Set(['script', 'style', 'textarea', 'title']);

const TAG = /<(?:!--([\s\S]*?)-->|(\/)?([A-Za-z][^\s/>]*)((?:[^>"']|"[^"]*"|'[^']*')*)>)/g;
const ATTR = /([^\s=/>"']+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"'=<`]+)))?/g;
const ENTITY = /&(?:#(\d+)|#[xX]([0-9a-fA-F]+)|([A-Za-z]+));|&(?=[#A-Za-z])/g;
const NAMED: Readonly<Record<string, string>> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };

/** Text as the parser reads it, or null where its reading is not certain here. */
export function decodeText(text: string): string | null {
  if (/[\r\0]/.test(text)) return null;
  if (!text.includes('&')) return text;
  let sure = true;
  const out = text.replace(ENTITY, (all, dec?: string, hex?: string, name?: string) => {
    const code = dec !== undefined ? Number(dec) : hex !== undefined ? parseInt(hex, 16) : NaN;
    if (name !== undefined && NAMED[name] !== undefined) return NAMED[name];
    if (Number.isInteger(code) && code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff)) return String.fromCodePoint(code);
    sure = false;
    return all;
  });
  return sure ? out : null;
}

/** The shape of markup, or null when it cannot be read for certain. */
export function markupShape(markup: string): MarkupShape | null {
  const sig: string[] = [];
  const values: string[] = [];
  const top: ShapeNode[] = [];
  const open: { name: string; children: ShapeNode[] }[] = [];
  const here = () => (open.length ? open[open.length - 1].children : top);
  const text = (raw: string): boolean => {
    if (!raw) return true;
    const v = decodeText(raw);
    if (v === null) return false;
    here().push({ kind: 'text', slot: values.length });
    values.push(v);
    sig.push('#');
    return true;
  };
  let lowered: string | null = null;
  TAG.lastIndex = 0;
  let at = 0;
  for (let m = TAG.exec(markup); m; m = TAG.exec(markup)) {
    if (!text(markup.slice(at, m.index))) return null;
    at = TAG.lastIndex;
    if (m[1] !== undefined) {
      here().push({ kind: 'comment' });
      sig.push(m[0]);
      continue;
    }
    const name = m[3];
    const lower = name.toLowerCase();
    if (m[2]) {
      const el = open.pop();
      if (!el || el.name.toLowerCase() !== lower) return null;
      sig.push('</>');
      continue;
    }
    let rest = m[4];
    const selfClosed = /\/\s*$/.test(rest);
    if (selfClosed) rest = rest.replace(/\/\s*$/, '');
    const attrs: { name: string; slot: number }[] = [];
    const names: string[] = [];
    ATTR.lastIndex = 0;
    for (let a = ATTR.exec(rest); a; a = ATTR.exec(rest)) {
      const v = decodeText(a[2] ?? a[3] ?? a[4] ?? '');
      if (v === null) return null;
      attrs.push({ name: a[1], slot: values.length });
      values.push(v);
      // An id is the element's identity, not a value: a node must not take
      // another's id in place (the focus would stay on it, now another row).
      names.push(a[1].toLowerCase() === 'id' ? `id=${JSON.stringify(v)}` : a[1]);
    }
    const el: ShapeNode = { kind: 'el', name, attrs, children: [] };
    here().push(el);
    sig.push(`<${name} ${names.join(' ')}>`);
    if (VOID.has(lower) || selfClosed) {
      sig.push('</>');
      continue;
    }
    if (RAW_TEXT.has(lower)) {
      lowered ??= markup.toLowerCase();
      const end = lowered.indexOf(`</${lower}`, at);
      if (end < 0) return null;
      open.push(el);
      if (!text(markup.slice(at, end))) return null;
      at = end;
      TAG.lastIndex = end;
      continue;
    }
    open.push(el);
  }
  if (!text(markup.slice(at)) || open.length) return null;
  return { sig: sig.join(''), values, nodes: top };
}
