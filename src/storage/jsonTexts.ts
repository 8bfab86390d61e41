/**
 * JSON texts of written values, made from the parts written before: a large
 * record is written whole at every change, yet most of it is the very
 * objects of the write before. A part that JSON gives back as it is (plain
 * data, see `exact`) is remembered by identity with its text, so that an
 * unchanged one is neither walked nor serialized again, and stands for its
 * own parse when the written text is read back. Written values are
 * read-only from then on, as every parsed stored value is (see storedTexts).
 */

/**
 * The fewest items of a list or record whose items are remembered one by
 * one: the record's fields always are (a day of the journal); an item of a
 * field is when the field holds this many or more (a profile of the list).
 * A smaller part is walked and written with its items, as a few small
 * parts do not repay what remembering each costs.
 */
const MANY_ITEMS = 64;
/** Past this nesting a part is not taken for exact; JSON.stringify then writes it, as it would anyway. */
const WALK_DEPTH = 64;

/** Remembered parts found exact. */
const exactParts = new WeakSet<object>();
/** The JSON text of each remembered exact part. */
const partTexts = new WeakMap<object, string>();

/** Whether the items of a container at `depth` (the record is 0) are remembered parts. */
function keepsItems(v: object, depth: number): boolean {
  if (depth === 0) return true;
  return depth === 1 && (Array.isArray(v) ? v.length : Object.keys(v).length) >= MANY_ITEMS;
}

/** What a written value came to. */
export interface WrittenJson {
  /** the text JSON.stringify gives for the value */
  text: string;
  /** a value equal to JSON.parse(text), made of the value's exact parts and parses of the others */
  parsed: unknown;
}

/** Whether a container is plain data as JSON.parse makes it: no prototype of its own kind, no toJSON. */
function plain(v: object): boolean {
  const proto = Object.getPrototypeOf(v) as unknown;
  if (Array.isArray(v)) return proto === Array.prototype;
  return proto === Object.prototype && !Object.hasOwn(v, 'toJSON');
}

/**
 * Whether JSON.parse(JSON.stringify(v)) equals v: strings, booleans, null,
 * finite numbers other than -0, and plain lists without holes and records
 * of them, no deeper than WALK_DEPTH and holding no cycle (`path`: the
 * containers above v).
 * @param kept whether v is a remembered part (its verdict is then kept)
 */
function exact(v: unknown, depth: number, kept: boolean, path: object[] = []): boolean {
  switch (typeof v) {
    case 'string':
    case 'boolean':
      return true;
    case 'number':
      return Number.isFinite(v) && !Object.is(v, -0);
    case 'object':
      break;
    default:
      return false;
  }
  if (v === null) return true;
  if (kept && exactParts.has(v)) return true;
  if (depth >= WALK_DEPTH || !plain(v) || path.includes(v)) return false;
  path.push(v);
  const keeps = depth <= 1 && keepsItems(v, depth);
  let ok = true;
  if (Array.isArray(v)) {
    const list = v as unknown[];
    for (let i = 0; ok && i < list.length; i++)
      ok = (list[i] !== undefined || Object.hasOwn(list, i)) && exact(list[i], depth + 1, keeps, path);
  } else {
    // (A plain record inherits no enumerable key: for-in walks its own, in JSON's order.)
    const record = v as Record<string, unknown>;
    for (const key in record) if (!(ok = exact(record[key], depth + 1, keeps, path))) break;
  }
  path.pop();
  if (ok && kept) exactParts.add(v);
  return ok;
}

/**
 * The text of an exact part, from those remembered: a part whose items are
 * remembered is made of their texts, each remembered as it is made.
 * @param kept whether v is a remembered part (its text is then kept)
 */
function exactText(v: unknown, depth: number, kept: boolean): string {
  if (typeof v !== 'object' || v === null) return JSON.stringify(v);
  const known = kept ? partTexts.get(v) : undefined;
  if (known !== undefined) return known;
  let text: string;
  if (!keepsItems(v, depth)) text = JSON.stringify(v);
  else if (Array.isArray(v)) text = `[${(v as unknown[]).map((item) => exactText(item, depth + 1, true)).join(',')}]`;
  else {
    const record = v as Record<string, unknown>;
    text = `{${Object.keys(record)
      .map((key) => `${JSON.stringify(key)}:${exactText(record[key], depth + 1, true)}`)
      .join(',')}}`;
  }
  if (kept) partTexts.set(v, text);
  return text;
}

/** A part's text and parse; text undefined where JSON leaves the part out (undefined, a function). */
function part(v: unknown, depth: number, kept: boolean): { text: string | undefined; parsed: unknown } {
  if (exact(v, depth, kept)) return { text: exactText(v, depth, kept), parsed: v };
  // Exact remembered parts inside a plain list or record are kept; the rest is written and parsed as JSON does.
  if (typeof v !== 'object' || v === null || !plain(v) || !keepsItems(v, depth)) {
    const text = JSON.stringify(v) as string | undefined;
    return { text, parsed: text === undefined ? undefined : (JSON.parse(text) as unknown) };
  }
  if (Array.isArray(v)) {
    // (Array.from visits holes, as JSON writes them: null.)
    const items = Array.from(v as unknown[], (item) => part(item, depth + 1, true));
    return {
      text: `[${items.map((p) => p.text ?? 'null').join(',')}]`,
      parsed: items.map((p) => (p.text === undefined ? null : p.parsed)),
    };
  }
  const texts: string[] = [];
  const parsed: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(v)) {
    const p = part(value, depth + 1, true);
    if (p.text === undefined) continue;
    texts.push(`${JSON.stringify(key)}:${p.text}`);
    // A key "__proto__" is an own key, as JSON.parse makes it.
    Object.defineProperty(parsed, key, { value: p.parsed, enumerable: true, writable: true, configurable: true });
  }
  return { text: `{${texts.join(',')}}`, parsed };
}

/**
 * The JSON text of a value, as JSON.stringify writes it, with the value its
 * text parses to; unchanged exact parts of earlier writes are reused, not
 * walked or serialized again.
 * @param value a record or list to store (read-only from then on)
 * @returns undefined where JSON writes no text (an undefined value)
 * @throws TypeError as JSON.stringify, for a value it cannot write (a cycle, a BigInt)
 */
export function writtenJson(value: unknown): WrittenJson | undefined {
  const { text, parsed } = part(value, 0, false);
  return text === undefined ? undefined : { text, parsed };
}

/**
 * Works out the texts of a record's fields ahead of its next write, one
 * field at a time (one at least) while `more` says there is time, so that the write finds
 * them remembered (a record parsed from storage has none, and its first
 * write would make every one).
 * @param value a record or list that may be written later (read-only from then on)
 * @param more whether there is time for another field
 * @param from the index of the field to begin with
 * @returns the index to go on from, or null once every field is done
 */
export function prepareTexts(value: unknown, more: () => boolean, from = 0): number | null {
  if (typeof value !== 'object' || value === null || !plain(value)) return null;
  const fields: unknown[] = Array.isArray(value) ? value : Object.values(value);
  for (let i = from; i < fields.length; i++) {
    if (i > from && !more()) return i;
    if (exact(fields[i], 1, true)) exactText(fields[i], 1, true);
  }
  return null;
}
