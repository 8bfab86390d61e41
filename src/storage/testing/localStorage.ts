import { vi } from 'vitest';
import { memoryStorage, type MemoryStorage } from './memoryStorage';

/**
 * Makes a fresh memory storage the page's local storage, until the test's
 * `vi.unstubAllGlobals()`.
 * @param seed stored texts by key
 * @param limit a quota in characters (see memoryStorage)
 * @returns the storage, for the test to look into or make fail
 */
export function stubLocalStorage(seed: Record<string, string> = {}, limit = Infinity): MemoryStorage {
  const store = memoryStorage(seed, limit);
  vi.stubGlobal('localStorage', store);
  return store;
}
