import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type * as RecordModule from './record';
import type { MemoryStorage } from './testing/memoryStorage';
import { stubLocalStorage } from './testing/localStorage';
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
/** A test record's one operation: set keys (applied twice, it changes nothing more). */
type Op = { set: Rec };
const shape = {
  read: (v: unknown) => (typeof v === 'object' && v !== null ? (v as Rec) : {}),
  apply: (r: Rec, ops: readonly Op[]): Rec => ops.reduce<Rec>((acc, op) => ({ ...acc, ...op.set }), r),
  isOp: (v: unknown): v is Op =>
    typeof v === 'object' && v !== null && 'set' in v && typeof v.set === 'object' && v.set !== null && !Array.isArray(v.set),
};
const set = (r: Rec): Op[] => [{ set: r }];

let store: MemoryStorage;
let locks: ReturnType<typeof originLocks>;
let record: typeof RecordModule;
beforeEach(async () => {
  store = stubLocalStorage();
  locks = originLocks();
  vi.stubGlobal('navigator', { locks });
  const target = new EventTarget();
  vi.stubGlobal('addEventListener', target.addEventListener.bind(target));
  // A fresh page: its own window id and its own listeners.
  vi.resetModules();
  record = await import('./record');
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
const waitingKeys = () =>
  [...Array(store.length).keys()].map((i) => store.key(i)).filter((k) => k.startsWith('k.waiting.') && !k.endsWith('.corrupt'));

describe('changes that wait for their lock', () => {
  it('are in storage from the moment they are made, and gone once the record is written', async () => {
    store.setItem('k', JSON.stringify({ theirs: 1 }));
    const letGo = locks.hold('k'); // another window writes the record now
    const page = new record.StoredRecord('k', shape);
    const written = page.update(set({ mine: 1 }));
    void page.update(set({ more: 2 }));
    await Promise.resolve();
    expect(storedRec()).toEqual({ theirs: 1 });
    const [key] = waitingKeys();
    // The operations themselves, in order: not the record, not a diff of it.
    expect(JSON.parse(store.getItem(key)!)).toEqual([{ set: { mine: 1 } }, { set: { more: 2 } }]);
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
    store.setItem(waitingKey('k', 'crashed'), JSON.stringify(set({ lost: 1 })));
    // Applied already, its copy not yet removed when that window died.
    store.setItem(waitingKey('k', 'died-late'), JSON.stringify(set({ a: 1 })));
    store.setItem(waitingKey('k', 'open'), JSON.stringify(set({ later: 1 })));
    const closeOpen = locks.hold('korvan.window.open');
    const page = new record.StoredRecord('k', shape);
    await until(() => waitingKeys().length === 1);
    expect(waitingKeys()).toEqual([waitingKey('k', 'open')]);
    expect(storedRec()).toEqual({ a: 1, lost: 1 });
    expect(page.current).toEqual({ a: 1, lost: 1 });
    closeOpen(); // that window dies too, its change still waiting
    await until(() => waitingKeys().length === 0);
    expect(storedRec()).toEqual({ a: 1, lost: 1, later: 1 });
    expect(page.current).toEqual({ a: 1, lost: 1, later: 1 });
  });

  it.each([
    ['not JSON', '{"keys": [', {}],
    ['JSON that is no list', '{"set":null}', {}],
    ['a diff of an earlier version', '{"add":[[0,1]],"drop":[]}', {}],
    ['a list with one item of the wrong shape', '[{"set":{"b":2}},{"set":[1]}]', { b: 2 }],
  ])('left by a gone window as %s: copied aside whole, its good operations applied', async (_, text, applied) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    store.setItem('k', JSON.stringify({ a: 1 }));
    store.setItem(waitingKey('k', 'gone'), text);
    const page = new record.StoredRecord('k', shape);
    await until(() => waitingKeys().length === 0);
    expect(store.getItem(`${waitingKey('k', 'gone')}.corrupt`)).toBe(text);
    expect(storedRec()).toEqual({ a: 1, ...applied });
    expect(page.current).toEqual({ a: 1, ...applied });
  });

  it('give way to the record when both do not fit', async () => {
    store.limit = 100;
    const page = new record.StoredRecord('k', shape);
    const letGo = locks.hold('k');
    const written = page.update(set({ note: 12345, more: 67890 }));
    await Promise.resolve();
    expect(waitingKeys()).toHaveLength(1);
    letGo();
    expect(await written).toBeNull();
    expect(storedRec()).toEqual({ note: 12345, more: 67890 });
    expect(waitingKeys()).toEqual([]);
  });
});
