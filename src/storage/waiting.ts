/**
 * A window's operations on a record that still wait for their write, stored
 * at once under a key of that window as a JSON list, in order, so that they
 * outlive the window when it dies before its turn: whichever window next
 * finds the key of a window that is gone applies them to the record under
 * the lock and removes the key.
 */

const WAITING = '.waiting.';

/** Where the operations of the window `id` on the record under `key` wait. */
export function waitingKey(key: string, id: string): string {
  return `${key}${WAITING}${id}`;
}

/**
 * The window whose waiting operations on the record a storage key holds.
 * @returns its id, or null when the key is not one of the record's waiting keys
 */
export function waitingOwner(key: string, storageKey: string): string | null {
  const prefix = `${key}${WAITING}`;
  if (!storageKey.startsWith(prefix) || storageKey.length <= prefix.length) return null;
  const id = storageKey.slice(prefix.length);
  // A copy set aside under the waiting key's name is not a window's.
  return id.includes('.') ? null : id;
}

/** The windows that have operations on the record waiting in storage. */
export function waitingOwners(store: Storage, key: string): string[] {
  const ids: string[] = [];
  for (let i = 0; i < store.length; i++) {
    const id = waitingOwner(key, store.key(i) ?? '');
    if (id) ids.push(id);
  }
  return ids;
}

/**
 * Stores a window's waiting operations, or removes the key when none wait.
 * @returns false when they could not be stored (storage full or denied)
 */
export function keepWaiting(store: Storage, key: string, id: string, ops: readonly unknown[]): boolean {
  try {
    if (ops.length > 0) store.setItem(waitingKey(key, id), JSON.stringify(ops));
    else store.removeItem(waitingKey(key, id));
    return true;
  } catch {
    return false;
  }
}

/** A window's waiting operations as read back. */
export interface Waiting<Op> {
  /** the stored text */
  text: string;
  /** the operations of the record in it, in order */
  ops: Op[];
  /** whether the text is exactly a list of the record's operations; else it is to be kept aside */
  whole: boolean;
}

/**
 * The waiting operations of a window as stored.
 * @param isOp whether a parsed value is one operation of the record
 * @returns undefined when none wait
 */
export function readWaiting<Op>(store: Storage, key: string, id: string, isOp: (v: unknown) => v is Op): Waiting<Op> | undefined {
  const text = store.getItem(waitingKey(key, id));
  if (text === null) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { text, ops: [], whole: false };
  }
  if (!Array.isArray(value)) return { text, ops: [], whole: false };
  const ops = value.filter(isOp);
  return { text, ops, whole: ops.length === value.length };
}
