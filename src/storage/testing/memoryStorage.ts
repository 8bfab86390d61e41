// A stand-in for the page's local storage, used by the unit tests under Node.

/**
 * A Map-backed Storage. `failWrites` makes setItem throw like a full quota;
 * `limit` is a quota in characters of keys and values together.
 */
export function memoryStorage(seed: Record<string, string> = {}, limit = Infinity) {
  const map = new Map(Object.entries(seed));
  const used = () => [...map].reduce((n, [k, v]) => n + k.length + v.length, 0);
  const store = {
    failWrites: false,
    limit,
    get length() {
      return map.size;
    },
    key: (i: number) => [...map.keys()][i] ?? null,
    getItem: (k: string) => (map.has(k) ? map.get(k)! : null),
    setItem: (k: string, v: string) => {
      const text = String(v);
      const after = used() - (map.has(k) ? k.length + map.get(k)!.length : 0) + k.length + text.length;
      if (store.failWrites || after > store.limit) throw new DOMException('full', 'QuotaExceededError');
      map.set(k, text);
    },
    removeItem: (k: string) => void map.delete(k),
    clear: () => map.clear(),
  };
  return store;
}

export type MemoryStorage = ReturnType<typeof memoryStorage>;
