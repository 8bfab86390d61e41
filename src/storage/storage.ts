/**
 * JSON records in local storage. Reads fall back instead of failing; writes
 * swallow their failures; a stored text that does not parse is set aside
 * before anything is written over it, so a damaged record is never lost.
 */

/** Where an unreadable stored text is kept before its key is written again. */
export function corruptKey(key: string): string {
  return `${key}.corrupt`;
}

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/**
 * The parsed JSON stored under a key.
 * @param key storage key
 * @param fallback answered when the key is absent, holds JSON null, or reading or parsing throws
 */
export function readStored<T>(key: string, fallback: T): T {
  try {
    const text = storage()?.getItem(key);
    if (text === null || text === undefined) return fallback;
    const value = JSON.parse(text) as T | null;
    return value === null ? fallback : value;
  } catch {
    return fallback;
  }
}

/** Copies an unparseable stored text aside (once per distinct text) and says so in the console. */
function keepUnreadable(store: Storage, key: string): void {
  const text = store.getItem(key);
  if (text === null) return;
  try {
    JSON.parse(text);
    return;
  } catch {
    // not JSON: fall through and keep it
  }
  let aside = corruptKey(key);
  const held = store.getItem(aside);
  if (held !== null && held !== text) aside = `${aside}.${Date.now()}`;
  if (held !== text) store.setItem(aside, text);
  console.warn(`korvan: the stored "${key}" was not readable JSON; its text is kept under "${aside}"`);
}

/**
 * Stores a value as JSON under a key; any failure (storage disabled, quota) is swallowed.
 * @param key storage key
 * @param value any JSON-serialisable value
 * @returns true when the value was stored
 */
export function writeStored(key: string, value: unknown): boolean {
  try {
    const store = storage();
    if (!store) return false;
    keepUnreadable(store, key);
    store.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

/** One change to a stored record: a function of the record as stored now, or keys laid over it. */
export type StoredChange<T> = ((current: T) => T) | Partial<T>;

/**
 * Applies one change to the record as it is stored at this moment, not to a
 * copy read earlier, so a change stored meanwhile by another window survives.
 * @param key storage key
 * @param fallback the record used when nothing readable is stored (never mutated: pass a fresh one)
 * @param change a function from the current record to the next, or a patch of top-level keys
 * @param prepare optional repair applied to the freshly read record before the change
 * @returns the record as written (also when the write itself failed)
 */
export function updateStored<T extends object>(
  key: string,
  fallback: T,
  change: StoredChange<T>,
  prepare: (stored: T) => T = (s) => s,
): T {
  const current = prepare(readStored<T>(key, fallback));
  const next = typeof change === 'function' ? change(current) : { ...current, ...change };
  writeStored(key, next);
  return next;
}
