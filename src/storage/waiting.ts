/**
 * A window's changes to a record that still wait for the record's lock,
 * stored at once under a key of that window, so that they outlive the window
 * when it dies before its turn: whichever window next finds the key of a
 * window that is gone applies it to the record under the lock and removes it.
 */

import { isRecordEdit, type RecordEdit } from './recordEdit';

const WAITING = '.waiting.';

/** Where the changes of the window `id` to the record under `key` wait. */
export function waitingKey(key: string, id: string): string {
  return `${key}${WAITING}${id}`;
}

/**
 * The window whose waiting changes of the record a storage key holds.
 * @returns its id, or null when the key is not one of the record's waiting keys
 */
export function waitingOwner(key: string, storageKey: string): string | null {
  const prefix = `${key}${WAITING}`;
  return storageKey.startsWith(prefix) && storageKey.length > prefix.length ? storageKey.slice(prefix.length) : null;
}

/** The windows that have changes of the record waiting in storage. */
export function waitingOwners(store: Storage, key: string): string[] {
  const ids: string[] = [];
  for (let i = 0; i < store.length; i++) {
    const id = waitingOwner(key, store.key(i) ?? '');
    if (id) ids.push(id);
  }
  return ids;
}

/**
 * Stores a window's waiting changes, or removes them when there are none.
 * @returns false when they could not be stored (storage full or denied)
 */
export function keepWaiting(store: Storage, key: string, id: string, edit: RecordEdit | null): boolean {
  try {
    if (edit) store.setItem(waitingKey(key, id), JSON.stringify(edit));
    else store.removeItem(waitingKey(key, id));
    return true;
  } catch {
    return false;
  }
}

/**
 * The waiting changes of a window as stored.
 * @returns the edit; undefined when none wait; null when the stored text is not an edit (it is left as it is)
 */
export function readWaiting(store: Storage, key: string, id: string): RecordEdit | null | undefined {
  const text = store.getItem(waitingKey(key, id));
  if (text === null) return undefined;
  try {
    const value: unknown = JSON.parse(text);
    return isRecordEdit(value) ? value : null;
  } catch {
    return null;
  }
}
