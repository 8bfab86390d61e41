import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from './testing/memoryStorage';
import { Lease, LEASE_KEY, LEASE_MS, presenceKey, PRESENCE_STALE_MS, SETTLE_MS, type Writer } from './lease';

/**
 * Windows on one storage, each reading its own copy that the others' writes
 * reach `lagMs` later, in the order the storage took them (a copy keeps its
 * own later write over an earlier one of another window), as in the browser.
 */
function windowsOn(store: ReturnType<typeof memoryStorage>, lagMs: number) {
  const copies: { values: Map<string, { v: string | null; seq: number }>; lease?: Lease }[] = [];
  let seq = 0;
  const change = (from: number, k: string, v: string | null) => {
    seq += 1;
    const at = seq;
    if (v === null) store.removeItem(k);
    else store.setItem(k, v);
    copies.forEach((copy, i) => {
      const apply = () => {
        if ((copy.values.get(k)?.seq ?? 0) > at) return;
        copy.values.set(k, { v, seq: at });
        if (i !== from) copy.lease?.heard(k, v);
      };
      if (i === from) apply();
      else setTimeout(apply, lagMs);
    });
  };
  /** A window's copy, as read when it opens; the window starts with start(). */
  const open = (id: string) => {
    const i = copies.length;
    const values = new Map([...Array(store.length).keys()].map((n) => [store.key(n), { v: store.getItem(store.key(n)), seq }]));
    copies.push({ values });
    const view = {
      getItem: (k: string) => values.get(k)?.v ?? null,
      setItem: (k: string, v: string) => change(i, k, v),
      removeItem: (k: string) => change(i, k, null),
    } as unknown as Storage;
    const states: Writer[] = [];
    const w = {
      states,
      lease: null as unknown as Lease,
      start: () => {
        w.lease = copies[i].lease = new Lease(
          id,
          () => view,
          (writer) => states.push(writer),
        );
        return w;
      },
    };
    return w;
  };
  return { open };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the writer lease', () => {
  it('goes to one of two windows that find it run out at once, and the other says another writes', async () => {
    const store = memoryStorage({ [LEASE_KEY]: JSON.stringify({ id: 'crashed', until: Date.now() - 1 }) });
    const { open } = windowsOn(store, 5);
    // Both read the storage before either has claimed.
    const [a, b] = [open('a'), open('b')].map((w) => w.start());
    const writes: string[] = [];
    void a.lease.whenWriter().then(() => writes.push('a'));
    void b.lease.whenWriter().then(() => writes.push('b'));
    // Both claimed; neither writes before its claim has settled.
    expect([a.lease.holds(), b.lease.holds()]).toEqual([false, false]);
    await vi.advanceTimersByTimeAsync(SETTLE_MS + 10);
    expect(writes).toEqual(['b']);
    expect([a.lease.holds(), b.lease.holds()]).toEqual([false, true]);
    expect(a.states.at(-1)).toBe('other');
    // Kept while b beats; handed on when b goes.
    await vi.advanceTimersByTimeAsync(LEASE_MS * 3);
    expect(b.lease.holds()).toBe(true);
    b.lease.leave();
    await vi.advanceTimersByTimeAsync(SETTLE_MS + 20);
    expect(writes).toEqual(['b', 'a']);
    expect(store.getItem(presenceKey('b'))).toBeNull();
  });

  it('runs out when its writer crashes, and a gone window is told once its presence is stale', async () => {
    const store = memoryStorage();
    const { open } = windowsOn(store, 1);
    const a = open('a').start();
    await vi.advanceTimersByTimeAsync(SETTLE_MS + 10);
    expect(a.lease.holds()).toBe(true);
    const b = open('b').start();
    let gone = false;
    void b.lease.whenGone('a').then(() => (gone = true));
    a.lease.stop(); // a crashes: no pagehide
    await vi.advanceTimersByTimeAsync(LEASE_MS + SETTLE_MS + 1_100);
    expect(b.lease.holds()).toBe(true);
    expect(gone).toBe(false);
    await vi.advanceTimersByTimeAsync(PRESENCE_STALE_MS);
    expect(gone).toBe(true);
  });
});
