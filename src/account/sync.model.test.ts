/**
 * A seeded model check of the profile sync: two computers, each with the real
 * account controller (its own module instance, storage and clock), edit,
 * add, delete and sync against an in-process service of the sync protocol
 * whose answers are held and delivered in a seeded order, several in flight,
 * with faults: failing, dropped after the service applied the request, sent
 * records left unapplied, 401 (the computer signs in again later), and a
 * received merge that could not be stored. At the end, after the faults
 * stop and both computers sync out, each holds every profile filed and not
 * deleted once, with its last value, and nothing deleted.
 *
 * A few seeds run in the suite; `KORVAN_MODEL_SEEDS` asks for more: a count
 * (seeds 1..n) or a comma list. A failure names its seed and prints the log.
 */
import { AsyncLocalStorage } from 'node:async_hooks';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { seeded } from '../lib/seeded';
import { withAdded, withDeleted, withPatch, type ProfileFields } from '../profiles/actions';
import { applyProfileOps, type ProfileOp } from '../profiles/profileOps';
import { newProfile, type Profile } from '../profiles/profiles';
import { stampOrder } from '../storage/clock';
import { memoryStorage } from '../storage/memoryStorage';
import type { WriteFailure } from '../storage/storage';
import type { AccountController } from './controller';
import { ACCOUNT_KEY } from './record';
import type { SyncRecord } from './syncRecords';

const OPERATIONS = 120;
const PAGE_SIZE = 3;

/** The seeds to run: KORVAN_MODEL_SEEDS as a count or a comma list, else a few. */
function modelSeeds(): number[] {
  const asked = process.env.KORVAN_MODEL_SEEDS?.trim();
  if (!asked) return [1, 2, 3, 4, 5];
  if (/^\d+$/.test(asked)) return Array.from({ length: Number(asked) }, (_, i) => i + 1);
  return asked.split(',').map((s) => Number(s.trim()));
}

type Row = SyncRecord & { seq: number };

/** The service: one account's rows by the protocol's rules, tokens that a 401 ends. */
class Service {
  rows = new Map<string, Row>();
  seq = 0;
  tokens = new Set<string>();
  private issued = 0;

  signIn(): string {
    const token = `token-${++this.issued}-of-the-model`;
    this.tokens.add(token);
    return token;
  }

  /** Applies one sent record: a later version, or a deletion at least as late as the profile held. */
  private apply(r: SyncRecord): boolean {
    const row = this.rows.get(r.id);
    const held = row ? stampOrder(row.deletedAt || row.updatedAt) : 0;
    const take = r.deletedAt
      ? !row || (row.deletedAt ? held < stampOrder(r.deletedAt) : held <= stampOrder(r.deletedAt))
      : !row || held < stampOrder(r.updatedAt);
    if (take) this.rows.set(r.id, { ...r, seq: ++this.seq });
    return take;
  }

  /** One sync request: applies what was sent, answers a page of what changed since the cursor. */
  sync(body: { since: number; records: SyncRecord[] }, unapplied: boolean) {
    const writes = new Set<string>();
    const lost = new Set<string>();
    let applied = 0;
    for (const r of unapplied ? [] : body.records) {
      if (!this.apply(r)) lost.add(r.id);
      else {
        applied++;
        writes.add(r.id);
      }
    }
    const rows = [...this.rows.values()].sort((a, b) => a.seq - b.seq);
    const due = rows.filter((row) => !writes.has(row.id) && (row.seq > body.since || lost.has(row.id)));
    const page = due.slice(0, PAGE_SIZE);
    const more = due.length > page.length;
    const top = rows.at(-1)?.seq ?? 0;
    const cursor = Math.max(body.since, more ? page.at(-1)!.seq : top);
    return { records: page.map(({ seq: _seq, ...r }) => r), cursor, more, applied };
  }
}

type Fault = 'fail' | 'drop' | 'expire' | 'unapplied' | 'slow';

/** One request the service has seen, its answer held until the run delivers it. */
interface Held {
  computer: Computer;
  deliver(fault: Fault | null): void;
}

/** One computer: its own storage, controller and record, and a clock that may run behind. */
interface Computer {
  name: string;
  store: ReturnType<typeof memoryStorage>;
  controller: AccountController;
  s: ProfileFields;
  clockOffsetMs: number;
  failNextStore: boolean;
  syncing: Promise<unknown>[];
}

interface Counts {
  operations: number;
  syncs: number;
  faults: number;
  lost: number;
}

const here = new AsyncLocalStorage<Computer>();
const current = (): Computer => {
  const c = here.getStore();
  if (!c) throw new Error('storage or network used outside a computer');
  return c;
};

const routedStorage = {
  get length() {
    return current().store.length;
  },
  key: (i: number) => current().store.key(i),
  getItem: (k: string) => current().store.getItem(k),
  setItem: (k: string, v: string) => current().store.setItem(k, v),
  removeItem: (k: string) => current().store.removeItem(k),
  clear: () => current().store.clear(),
};

let service: Service;
let held: Held[];

/** The network: each request reaches the service at once; its answer waits in `held`. */
async function routedFetch(_url: string, init: { body: string; headers: Record<string, string> }): Promise<Response> {
  const computer = current();
  const token = /^Bearer (\S+)$/.exec(init.headers.Authorization ?? '')?.[1] ?? '';
  const body = JSON.parse(init.body) as { since: number; records: SyncRecord[] };
  return new Promise((resolve, reject) => {
    held.push({
      computer,
      deliver(fault) {
        const json = (status: number, answer: unknown) =>
          resolve(new Response(JSON.stringify(answer), { status, headers: { 'content-type': 'application/json' } }));
        if (fault === 'expire') service.tokens.delete(token);
        if (!service.tokens.has(token)) return json(401, { error: 'unauthorized', message: 'Sign in again.' });
        if (fault === 'fail') return json(500, { error: 'unavailable', message: 'The service is resting.' });
        const answer = service.sync(body, fault === 'unapplied');
        if (fault === 'drop') return reject(new TypeError('Failed to fetch'));
        json(200, answer);
      },
    });
  });
}

/** Lets every promise chain that can move on do so. */
const settle = async (): Promise<void> => {
  for (let i = 0; i < 6; i++) await new Promise((ok) => setImmediate(ok));
};

async function makeComputer(name: string, clockOffsetMs: number): Promise<Computer> {
  // A module instance of its own, as a page has: the stamp clock and the record's state are per page.
  vi.resetModules();
  const { AccountController } = await import('./controller');
  const computer: Computer = {
    name,
    store: memoryStorage(),
    controller: null as unknown as AccountController,
    s: { profiles: [], tombstones: [], activeProfile: null, recent: [], place: null },
    clockOffsetMs,
    failNextStore: false,
    syncing: [],
  };
  computer.controller = new AccountController({
    doc: { getElementById: () => null } as unknown as Document,
    settings: () => computer.s,
    saveAndRender: () => null,
    storeMerge: (ops: readonly ProfileOp[]): WriteFailure | null => {
      if (computer.failNextStore) {
        computer.failNextStore = false;
        return 'full';
      }
      computer.s = applyProfileOps(computer.s, ops);
      return null;
    },
    drawSettingsTab: () => undefined,
  });
  return computer;
}

function signIn(c: Computer): void {
  c.store.setItem(ACCOUNT_KEY, JSON.stringify({ token: service.signIn(), email: 'model@example.com', since: 1, cursor: 0 }));
}

/** One seeded run; answers its counts, or throws naming the seed with the operation log. */
async function runModel(seed: number): Promise<Counts> {
  const random = seeded(seed);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];
  service = new Service();
  held = [];
  const log: string[] = [];
  const counts: Counts = { operations: 0, syncs: 0, faults: 0, lost: 0 };
  // The second computer's clock runs ten minutes behind.
  const computers = [await makeComputer('A', 0), await makeComputer('B', -600_000)];
  for (const c of computers) here.run(c, () => signIn(c));
  let tick = Date.UTC(2026, 0, 1);
  /** The last change of each id that any computer made, by its stamp; a deletion wins a tie. */
  const model = new Map<string, { at: number; name: string | null }>();
  const note = (id: string, at: number, name: string | null) => {
    const last = model.get(id);
    if (!last || at > last.at || (at === last.at && name === null)) model.set(id, { at, name });
  };
  const sync = (c: Computer) => {
    counts.syncs++;
    c.syncing.push(c.controller.runSync().catch((e: Error) => log.push(`${c.name} sync failed: ${e.message}`)));
  };
  // Signing out stores the record as null.
  const signedIn = (c: Computer) => JSON.parse(c.store.getItem(ACCOUNT_KEY) ?? 'null') !== null;

  try {
    for (let i = 0; i < OPERATIONS; i++) {
      tick += 1 + Math.floor(random() * 5_000);
      const c = pick(computers);
      const now = tick + c.clockOffsetMs;
      const list = c.s.profiles ?? [];
      const target: Profile | undefined = list[Math.floor(random() * list.length)];
      const roll = random();
      counts.operations++;
      await here.run(c, async () => {
        if (roll < 0.15) {
          const p = newProfile(`n${i}`, now);
          c.s = withAdded(c.s, p);
          note(p.id, p.updatedAt!, p.name);
          log.push(`${c.name} add ${p.id}@${p.updatedAt}`);
        } else if (roll < 0.4 && target) {
          c.s = withPatch(c.s, target.id, { name: `n${i}` }, now);
          const at = c.s.profiles!.find((p) => p.id === target.id)!.updatedAt!;
          note(target.id, at, `n${i}`);
          log.push(`${c.name} edit ${target.id}@${at} n${i}`);
        } else if (roll < 0.48 && target && list.length > 1) {
          c.s = withDeleted(c.s, target.id, now);
          const at = c.s.tombstones.find((t) => t.id === target.id)!.deletedAt;
          note(target.id, at, null);
          log.push(`${c.name} delete ${target.id}@${at}`);
        } else if (roll < 0.65) {
          if (!signedIn(c)) {
            signIn(c);
            log.push(`${c.name} signs in again`);
          }
          sync(c);
          log.push(`${c.name} sync`);
        } else if (roll < 0.7) {
          c.failNextStore = true;
          counts.faults++;
          log.push(`${c.name} next merge not stored`);
        } else if (held.length > 0) {
          const answer = held.splice(Math.floor(random() * held.length), 1)[0];
          const fault = random() < 0.25 ? pick<Fault>(['fail', 'drop', 'expire', 'unapplied', 'slow']) : null;
          if (fault === 'slow') {
            // Held back again: delivered later, after answers sent after it.
            held.push(answer);
          } else here.run(answer.computer, () => answer.deliver(fault));
          if (fault) counts.faults++;
          log.push(`answer to ${answer.computer.name}${fault ? ` (${fault})` : ''}`);
        }
      });
      await settle();
    }
    // The faults stop; both computers sign in where they must and sync until they hold the same.
    for (let round = 0; round < 4; round++) {
      for (const c of computers) {
        c.failNextStore = false;
        await here.run(c, async () => {
          if (!signedIn(c)) signIn(c);
          sync(c);
          log.push(`${c.name} syncs to settle`);
        });
        for (;;) {
          await settle();
          const answer = held.shift();
          if (!answer) break;
          here.run(answer.computer, () => answer.deliver(null));
        }
        await Promise.all(c.syncing);
        c.syncing = [];
      }
    }
    const want = [...model]
      .filter(([, m]) => m.name !== null)
      .map(([id, m]) => `${id}=${m.name}`)
      .sort();
    const holds = (c: Computer) => (c.s.profiles ?? []).map((p) => `${p.id}=${p.name}`).sort();
    const deleted = new Set([...model].filter(([, m]) => m.name === null).map(([id]) => id));
    for (const c of computers) {
      const ids = (c.s.profiles ?? []).map((p) => p.id);
      expect(new Set(ids).size, `${c.name} holds a profile twice`).toBe(ids.length);
      expect(
        ids.filter((id) => deleted.has(id)),
        `${c.name}: a deleted profile came back`,
      ).toEqual([]);
      counts.lost += want.filter((w) => !holds(c).includes(w)).length;
      expect(holds(c), `${c.name} holds the last value of everything filed`).toEqual(want);
    }
  } catch (err) {
    const message = err instanceof Error ? err.message : String(err);
    throw new Error(`seed ${seed} (KORVAN_MODEL_SEEDS=${seed}): ${message}\noperation log:\n${log.join('\n')}`, { cause: err });
  }
  return counts;
}

describe('the sync model', () => {
  beforeAll(() => {
    vi.stubGlobal('localStorage', routedStorage);
    vi.stubGlobal('navigator', {});
    vi.stubGlobal('fetch', routedFetch);
  });
  afterAll(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  const seeds = modelSeeds();
  it(`two computers end holding the same last values, for ${seeds.length} seeds`, { timeout: 600_000 }, async () => {
    const total: Counts = { operations: 0, syncs: 0, faults: 0, lost: 0 };
    for (const seed of seeds) {
      const counts = await runModel(seed);
      for (const k of Object.keys(total) as (keyof Counts)[]) total[k] += counts[k];
    }
    console.log(
      `sync model: ${seeds.length} seeds, ${total.operations} operations, ${total.syncs} syncs, ${total.faults} faults, ${total.lost} lost`,
    );
    expect(total.lost).toBe(0);
  });
});
