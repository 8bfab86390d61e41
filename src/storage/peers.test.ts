import { afterEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from './memoryStorage';
import type * as PeersModule from './peers';

type Peers = typeof PeersModule;

/** One lock manager for the origin: every request is granted at once; the presence locks stay held. */
function originLocks() {
  const held: { name: string }[] = [];
  return {
    request(name: string, _options: { mode: 'exclusive' }, callback: () => unknown): Promise<unknown> {
      held.push({ name });
      return Promise.resolve(callback());
    },
    query: async () => ({ held: [...held] }),
  };
}

/**
 * A window of the origin: its own copy of the module, its own event target
 * for `storage` events.
 */
async function openWindow(locks: ReturnType<typeof originLocks>): Promise<{ peers: Peers; target: EventTarget }> {
  vi.resetModules();
  const target = new EventTarget();
  vi.stubGlobal('addEventListener', target.addEventListener.bind(target));
  const peers = await import('./peers');
  peers.joinWindows(locks);
  return { peers, target };
}

/** Storage that tells the listed windows of every write, as the browser does a moment later. */
function sharedStorage(listeners: EventTarget[]) {
  const store = memoryStorage();
  const setItem = store.setItem;
  store.setItem = (key: string, value: string) => {
    setItem(key, value);
    setTimeout(() => {
      for (const t of listeners) t.dispatchEvent(Object.assign(new Event('storage'), { key, newValue: value }));
    }, 5);
  };
  return store;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('a write seen by every other window', () => {
  it('waits for the answer of each other window', async () => {
    const locks = originLocks();
    const a = await openWindow(locks);
    const b = await openWindow(locks);
    const c = await openWindow(locks);
    const heard: string[] = [];
    b.target.addEventListener('storage', () => heard.push('b'));
    c.target.addEventListener('storage', () => heard.push('c'));
    const store = sharedStorage([b.target, c.target]);
    const started = Date.now();
    await a.peers.seenByAll(locks, 'k', store);
    expect(heard.sort()).toEqual(['b', 'c']);
    expect(Date.now() - started).toBeLessThan(a.peers.ANSWER_WAIT_MS);
    expect(store.getItem(a.peers.writtenKey('k'))).toMatch(/ 1$/);
  });

  it('lets go after a while when a window does not answer, and at once when the mark cannot be stored', async () => {
    const locks = originLocks();
    const a = await openWindow(locks);
    await openWindow(locks); // open, but never told of the write
    vi.useFakeTimers();
    let done = false;
    const wait = a.peers.seenByAll(locks, 'k', sharedStorage([])).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(a.peers.ANSWER_WAIT_MS - 10);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(20);
    await wait;
    const full = memoryStorage();
    full.failWrites = true;
    await a.peers.seenByAll(locks, 'k', full);
  });
});
