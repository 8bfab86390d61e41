/**
 * Computed tables kept across page loads in local storage, so that a new
 * page draws what cold code pays most for without computing it again. Each
 * kind of table has its own storage key; an entry is keyed by what computed
 * it (the caller puts the code's version and every input in the key) and is
 * read before the table is computed.
 *
 * It is a cache and never in the way of the user's records: a few entries
 * per kind at most, written only where they fit, each checked whole when
 * read (a damaged, foreign or other version's entry is dropped, never
 * trusted), and dropped at once when a record's write finds the storage full.
 */
import { writesRefused } from '../storage/backing';
import { pageStorage } from '../storage/pageStorage';
import { checksum } from '../lib/checksum';
import { isObject } from '../lib/records';

interface Entry {
  key: string;
  /** the table's JSON, as written */
  data: string;
  /** its checksum */
  sum: number;
}

/** How many entries a kind keeps and how long its stored text may grow. */
export interface TableLimits {
  /** entries kept; the least recently read goes first */
  kept: number;
  /** longest stored text, in characters */
  maxChars: number;
}

const ISO = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;

/**
 * The value of a stored table's text, its instants (JSON's ISO texts) as Dates.
 * @returns undefined when the text is not JSON
 */
export function parseTable(data: string): unknown {
  try {
    return JSON.parse(data, (_, v: unknown) => (typeof v === 'string' && ISO.test(v) ? new Date(v) : v));
  } catch {
    return undefined;
  }
}

/** Whether a value is a Date of a real instant. */
export const isDate = (v: unknown): v is Date => v instanceof Date && Number.isFinite(v.getTime());

function entries(text: string | null): Entry[] {
  if (!text) return [];
  try {
    const list: unknown = JSON.parse(text);
    if (!Array.isArray(list)) return [];
    return list.filter(
      (e): e is Entry => isObject(e) && typeof e.key === 'string' && typeof e.data === 'string' && typeof e.sum === 'number',
    );
  } catch {
    return [];
  }
}

/** One kind of computed table kept across loads under one storage key. */
export class StoredTable<T> {
  constructor(
    readonly storageKey: string,
    private readonly limits: TableLimits,
    /** Whether a parsed stored value is, whole, the table its key names; the key is given to check against. */
    private readonly accepts: (value: unknown, key: string) => value is T,
    private readonly store: () => Storage | null = pageStorage,
  ) {}

  /** The table stored under a key, checked whole; a damaged entry is dropped. */
  read(key: string): T | null {
    let list: Entry[];
    try {
      list = entries(this.store()?.getItem(this.storageKey) ?? null);
    } catch {
      return null;
    }
    const hit = list.find((e) => e.key === key);
    if (!hit) return null;
    const value = checksum(hit.data) === hit.sum ? parseTable(hit.data) : undefined;
    const table = value !== undefined && this.accepts(value, key) ? value : null;
    if (!table) this.put(list.filter((e) => e !== hit));
    else if (list[0] !== hit) this.put([hit, ...list.filter((e) => e !== hit)]);
    return table;
  }

  /** Keeps a table under its key, with the latest ones before it; nothing when it does not fit. */
  write(key: string, table: T): void {
    if (writesRefused()) return;
    const data = JSON.stringify(table);
    let list: Entry[];
    try {
      list = entries(this.store()?.getItem(this.storageKey) ?? null);
    } catch {
      return;
    }
    this.put([{ key, data, sum: checksum(data) }, ...list.filter((e) => e.key !== key)].slice(0, this.limits.kept));
  }

  /**
   * Drops every stored table of this kind.
   * @returns whether any was stored
   */
  clear(): boolean {
    const store = this.store();
    try {
      if (!store || store.getItem(this.storageKey) === null) return false;
      store.removeItem(this.storageKey);
      return true;
    } catch {
      return false;
    }
  }

  private put(list: Entry[]): void {
    const store = this.store();
    if (!store) return;
    const { maxChars } = this.limits;
    try {
      let text = JSON.stringify(list);
      while (text.length > maxChars && list.length > 1) text = JSON.stringify((list = list.slice(0, -1)));
      if (!list.length || text.length > maxChars) store.removeItem(this.storageKey);
      else store.setItem(this.storageKey, text);
    } catch {
      // a full storage: the cache gives way rather than hold a stale part
      try {
        store.removeItem(this.storageKey);
      } catch {
        // nothing more to give
      }
    }
  }
}
