/**
 * What changed between two stored values, as data that any window can apply
 * to the value as stored later. Keys of a record are set or removed one by
 * one; items of a list are added or dropped, so a list changed meanwhile by
 * another window keeps that window's items; anything else is replaced whole.
 * Applying an edit a second time changes nothing more.
 */

import { isObject } from '../lib/records';

/** One change of a stored JSON value. */
export type RecordEdit =
  /** the value replaced whole */
  | { set: unknown }
  /** the key removed from its record (only inside `keys`) */
  | { del: true }
  /** keys of a record changed one by one */
  | { keys: Record<string, RecordEdit> }
  /** items added to a list (each with its index in the changed list) and items dropped from it */
  | { add: [number, unknown][]; drop: unknown[] };

/** Deepest nesting of a stored edit that is read; a deeper one is taken as damaged. */
const MAX_DEPTH = 64;

/** JSON text of a value with the keys of every record in order, so equal values have equal texts. */
function canonical(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map((v) => (v === undefined ? 'null' : canonical(v))).join(',')}]`;
  if (isObject(value)) {
    const keys = Object.keys(value)
      .filter((k) => value[k] !== undefined)
      .sort();
    return `{${keys.map((k) => `${JSON.stringify(k)}:${canonical(value[k])}`).join(',')}}`;
  }
  return JSON.stringify(value) ?? 'null';
}

/** Counts of each text. */
function tally(texts: string[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const t of texts) counts.set(t, (counts.get(t) ?? 0) + 1);
  return counts;
}

/** The items (whose texts are `texts`) beyond as many of each text as `other` holds. */
function missing<T>(items: T[], texts: string[], other: string[]): T[] {
  const left = tally(other);
  return items.filter((_, i) => {
    const n = left.get(texts[i]) ?? 0;
    left.set(texts[i], n - 1);
    return n <= 0;
  });
}

function listEdit(base: unknown[], next: unknown[]): RecordEdit | null {
  const b = base.map(canonical);
  const n = next.map(canonical);
  if (b.length === n.length && b.every((t, i) => t === n[i])) return null;
  const add = missing(
    next.map((v, i): [number, unknown] => [i, v]),
    n,
    b,
  );
  const drop = missing(base, b, n);
  // Only the order changed: no item to add or drop says that.
  if (add.length === 0 && drop.length === 0) return { set: next };
  return { add, drop };
}

function keysEdit(base: Record<string, unknown>, next: Record<string, unknown>): RecordEdit | null {
  const keys: Record<string, RecordEdit> = {};
  let changed = false;
  for (const k of new Set([...Object.keys(base), ...Object.keys(next)])) {
    const was = Object.hasOwn(base, k) ? base[k] : undefined;
    const now = Object.hasOwn(next, k) ? next[k] : undefined;
    const edit = now === undefined ? (was === undefined ? null : { del: true as const }) : editOf(was, now);
    if (!edit) continue;
    // A key "__proto__" is defined as a key, never taken as a prototype.
    Object.defineProperty(keys, k, { value: edit, enumerable: true, writable: true, configurable: true });
    changed = true;
  }
  return changed ? { keys } : null;
}

function editOf(base: unknown, next: unknown): RecordEdit | null {
  if (base === next) return null;
  if (isObject(base) && isObject(next)) return keysEdit(base, next);
  if (Array.isArray(base) && Array.isArray(next)) return listEdit(base, next);
  return canonical(base) === canonical(next) ? null : { set: next };
}

/**
 * The edit that turns one stored value into another.
 * @param base the value before the changes (JSON data)
 * @param next the value after them
 * @returns null when the two are equal
 */
export function recordEdit(base: unknown, next: unknown): RecordEdit | null {
  return editOf(base, next);
}

function applyToList(edit: { add: [number, unknown][]; drop: unknown[] }, value: unknown): unknown[] {
  const list = Array.isArray(value) ? [...(value as unknown[])] : [];
  const texts = list.map(canonical);
  for (const item of edit.drop) {
    const at = texts.indexOf(canonical(item));
    if (at < 0) continue;
    list.splice(at, 1);
    texts.splice(at, 1);
  }
  for (const [index, item] of edit.add) {
    const text = canonical(item);
    if (texts.includes(text)) continue;
    const at = Math.min(index, list.length);
    list.splice(at, 0, item);
    texts.splice(at, 0, text);
  }
  return list;
}

/**
 * A stored value with an edit applied.
 * @param edit what changed (a whole-value edit, never `del`)
 * @param value the value as stored now (JSON data; not changed)
 * @returns the changed value; the value itself when the edit is a removal
 */
export function applyEdit(edit: RecordEdit, value: unknown): unknown {
  if ('set' in edit) return edit.set;
  if ('add' in edit) return applyToList(edit, value);
  if (!('keys' in edit)) return value;
  const record: Record<string, unknown> = isObject(value) ? Object.fromEntries(Object.entries(value)) : {};
  for (const [k, change] of Object.entries(edit.keys)) {
    if ('del' in change) {
      delete record[k];
      continue;
    }
    const now = applyEdit(change, Object.hasOwn(record, k) ? record[k] : undefined);
    Object.defineProperty(record, k, { value: now, enumerable: true, writable: true, configurable: true });
  }
  return record;
}

function isAdded(v: unknown): boolean {
  return Array.isArray(v) && v.length === 2 && Number.isInteger(v[0]) && (v[0] as number) >= 0;
}

function isEditAt(v: unknown, depth: number, inRecord: boolean): boolean {
  if (!isObject(v) || depth > MAX_DEPTH) return false;
  const keys = Object.keys(v).sort().join(',');
  if (keys === 'set') return true;
  if (keys === 'del') return inRecord && v.del === true;
  if (keys === 'keys') return isObject(v.keys) && Object.values(v.keys).every((e) => isEditAt(e, depth + 1, true));
  if (keys === 'add,drop') return Array.isArray(v.drop) && Array.isArray(v.add) && v.add.every(isAdded);
  return false;
}

/** Whether a parsed stored value is an edit that `applyEdit` can apply. */
export function isRecordEdit(v: unknown): v is RecordEdit {
  return isEditAt(v, 0, false);
}
