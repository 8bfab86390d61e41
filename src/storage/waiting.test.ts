import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from './memoryStorage';
import { recordEdit } from './recordEdit';
import type * as StorageModule from './storage';
import { waitingKey } from './waiting';

/**
 * The origin's lock manager: a request is granted once no one holds its
 * name; `hold` takes a name for another window until it lets go (or dies).
 */
function originLocks() {
  const held = new Set<string>();
  const queues = new Map<string, (() => void)[]>();
  const locks = {
    request(name: string, _options: { mode: 'exclusive' }, callback: () => unknown): Promise<unknown> {
      return new Promise((resolve, reject) => {
        const run = () => {
          held.add(name);
          Promise.resolve()
            .then(callback)
            .then(resolve, reject)
            .finally(() => {
              held.delete(name);
              queues.get(name)?.shift()?.();
            });
        };
        if (held.has(name)) queues.set(name, [...(queues.get(name) ?? []), run]);
        else run();
      });
    },
    query: async () => ({ held: [...held].map((name) => ({ name })) }),
    /** Holds a name as another window would; answers the function that lets it go. */
    hold(name: string): () => void {
      let letGo = () => {};
      void locks.request(name, { mode: 'exclusive' }, () => new Promise<void>((done) => (letGo = done)));
      return () => letGo();
    },
  };
  return locks;
}

type Rec = Record<string, number>;
const shape = { read: (v: unknown) => (typeof v === 'object' && v !== null ? (v as Rec) : {}) };

let store: ReturnType<typeof memoryStorage>;
let locks: ReturnType<typeof originLocks>;
let storage: typeof StorageModule;
beforeEach(async () => {
  store = memoryStorage();
  locks = originLocks();
  vi.stubGlobal('localStorage', store);
  vi.stubGlobal('navigator', { locks });
  const target = new EventTarget();
  vi.stubGlobal('addEventListener', target.addEventListener.bind(target));
  // A fresh page: its own window id and its own listeners.
  vi.resetModules();
  storage = await import('./storage');
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const storedRec = () => JSON.parse(store.getItem('k') ?? 'null') as Rec | null;
/** Runs the fake clock until the condition holds (or ten seconds have passed on it). */
async function until(condition: () => boolean): Promise<void> {
  for (let ms = 0; ms < 10_000 && !condition(); ms += 100) await vi.advanceTimersByTimeAsync(100);
}
const waitingKeys = () => [...Array(store.length).keys()].map((i) => store.key(i)).filter((k) => k.startsWith('k.waiting.'));

describe('changes that wait for their lock', () => {
  it('are in storage from the moment they are made, and gone once the record is written', async () => {
    store.setItem('k', JSON.stringify({ theirs: 1 }));
    const letGo = locks.hold('k'); // another window writes the record now
    const page = new storage.StoredRecord('k', shape);
    const written = page.update({ mine: 1 });
    void page.update({ more: 2 });
    await Promise.resolve();
    expect(storedRec()).toEqual({ theirs: 1 });
    const [key] = waitingKeys();
    expect(JSON.parse(store.getItem(key)!)).toEqual(recordEdit({ theirs: 1 }, { theirs: 1, mine: 1, more: 2 }));
    letGo();
    expect(await written).toBeNull();
    expect(storedRec()).toEqual({ theirs: 1, mine: 1, more: 2 });
    expect(waitingKeys()).toEqual([]);
  });

  it('are applied, once, by the next page when their window is gone; a live window keeps its own', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    // Each write waits a while for the open window's word that it saw it; `until` moves this clock.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    store.setItem('k', JSON.stringify({ a: 1 }));
    store.setItem(waitingKey('k', 'crashed'), JSON.stringify(recordEdit({ a: 1 }, { a: 1, lost: 1 })));
    // Applied already, its copy not yet removed when that window died.
    store.setItem(waitingKey('k', 'died-late'), JSON.stringify(recordEdit({}, { a: 1 })));
    store.setItem(waitingKey('k', 'open'), JSON.stringify(recordEdit({ a: 1 }, { a: 1, later: 1 })));
    store.setItem(waitingKey('k', 'damaged'), '{"keys": [');
    const closeOpen = locks.hold('korvan.window.open');
    const page = new storage.StoredRecord('k', shape);
    await until(() => waitingKeys().length === 2);
    expect(waitingKeys().sort()).toEqual([waitingKey('k', 'damaged'), waitingKey('k', 'open')]);
    expect(storedRec()).toEqual({ a: 1, lost: 1 });
    expect(page.current).toEqual({ a: 1, lost: 1 });
    closeOpen(); // that window dies too, its change still waiting
    await until(() => waitingKeys().length === 1);
    expect(storedRec()).toEqual({ a: 1, lost: 1, later: 1 });
    expect(page.current).toEqual({ a: 1, lost: 1, later: 1 });
    expect(store.getItem(waitingKey('k', 'damaged'))).toBe('{"keys": [');
  });

  it('give way to the record when both do not fit', async () => {
    store.limit = 100;
    const page = new storage.StoredRecord('k', shape);
    const letGo = locks.hold('k');
    const written = page.update({ note: 12345, more: 67890 });
    await Promise.resolve();
    expect(waitingKeys()).toHaveLength(1);
    letGo();
    expect(await written).toBeNull();
    expect(storedRec()).toEqual({ note: 12345, more: 67890 });
    expect(waitingKeys()).toEqual([]);
  });
});
