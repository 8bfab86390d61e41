/**
 * A tiny reader of the drawings' own markup for the tests (no DOM here): the
 * elements of one tag in document order, with their attributes and the text
 * directly inside them. Only for markup these modules write.
 */
export interface El {
  readonly attrs: Readonly<Record<string, string>>;
  readonly text: string;
}

function decode(s: string): string {
  return s
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'")
    .replace(/&amp;/g, '&');
}

export function elements(markup: string, tag: string): El[] {
  const re = new RegExp(`<${tag}((?:\\s+[\\w:-]+(?:="[^"]*")?)*)\\s*(/?)>`, 'g');
  const out: El[] = [];
  for (const m of markup.matchAll(re)) {
    const attrs: Record<string, string> = {};
    for (const a of m[1].matchAll(/([\w:-]+)(?:="([^"]*)")?/g)) attrs[a[1]] = decode(a[2] ?? '');
    let text = '';
    if (m[2] !== '/') {
      const rest = markup.slice((m.index ?? 0) + m[0].length);
      text = decode(rest.slice(0, rest.search(/</)));
    }
    out.push({ attrs, text });
  }
  return out;
}
