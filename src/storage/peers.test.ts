import { afterEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from './testing/memoryStorage';
import { ANSWER_WAIT_MS, Peers, type PeerLocks } from './peers';

/** One lock manager for the origin: every request is granted at once; the presence locks stay held. */
function originLocks(): PeerLocks {
  const held: { name: string }[] = [];
  return {
    request(name, _options, callback) {
      held.push({ name });
      return Promise.resolve(callback());
    },
    query: () => Promise.resolve({ held: [...held] }),
  };
}

/**
 * Windows on one channel, each told of a stored value by `tell`, as its
 * storage event would; `copies` gives each its own copy of storage.
 */
function windows(ids: string[], copies: Storage[] = []) {
  const store = memoryStorage();
  const locks = originLocks();
  const heard = new Map<string, (m: unknown) => void>();
  const peers = ids.map(
    (id, i) =>
      new Peers(
        id,
        locks,
        (_name, onMessage) => {
          heard.set(id, onMessage);
          return (m) => setTimeout(() => ids.filter((o) => o !== id).forEach((o) => heard.get(o)?.(structuredClone(m))), 1);
        },
        () => copies[i] ?? store,
      ),
  );
  return { peers, tell: (p: Peers, key: string, value: string) => setTimeout(() => p.heard(key, value), 5) };
}

afterEach(() => vi.useRealTimers());

describe('a write seen by every other window', () => {
  it('waits for the answer of each other window to that very value', async () => {
    vi.useFakeTimers();
    const { peers, tell } = windows(['a', 'b', 'c']);
    const [a, b, c] = peers as [Peers, Peers, Peers];
    let done = false;
    const wait = a.seenByAll('k', 'v2').then(() => (done = true));
    tell(b, 'k', 'v1'); // an older value does not count
    tell(b, 'k', 'v2');
    await vi.advanceTimersByTimeAsync(20);
    expect(done).toBe(false);
    tell(c, 'k', 'v2');
    await vi.advanceTimersByTimeAsync(20);
    await wait;
    expect(done).toBe(true);
  });

  it('lets go after a while when a window does not answer', async () => {
    vi.useFakeTimers();
    const { peers } = windows(['a', 'b']);
    let done = false;
    const wait = peers[0].seenByAll('k', 'v').then(() => (done = true));
    await vi.advanceTimersByTimeAsync(ANSWER_WAIT_MS - 10);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(20);
    await wait;
  });

  it('says whether another window holds less in storage than this one: room made there not seen here yet', async () => {
    vi.useFakeTimers();
    const lagging = memoryStorage({ filler: 'x'.repeat(100) });
    const { peers } = windows(['a', 'b'], [lagging, memoryStorage()]);
    const room = peers[0].roomElsewhere();
    await vi.advanceTimersByTimeAsync(10);
    expect(await room).toBe(true);
    const none = peers[1].roomElsewhere();
    await vi.advanceTimersByTimeAsync(10);
    expect(await none).toBe(false);
  });
});
