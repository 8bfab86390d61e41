/** The page's local storage, the one way every module reaches it. */

/**
 * The page's `localStorage`, looked up at each call (a test may swap it, and
 * a page may lose it).
 * @returns the storage, or null where there is none or reaching it throws (storage disabled or denied)
 */
export function pageStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}
