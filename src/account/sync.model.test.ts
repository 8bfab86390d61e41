/**
 * A seeded model check of the profile sync: three computers, each with the
 * real account controller (its own module instance, storage and clock), edit,
 * add, delete and sync against an in-process service of the sync protocol
 * whose answers are held and delivered in a seeded order, several in flight,
 * with faults: failing, dropped after the service applied the request, sent
 * records left unapplied, 401 (the computer signs in again later), and a
 * received merge that could not be stored. One clock runs ten minutes
 * behind; one runs a day ahead, so the others' edits of its versions are
 * stamped one past them, alike, and meet as ties. At the end, after the
 * faults stop and every computer syncs out twice, each holds exactly what the
 * service holds: every profile filed and not deleted once, with its last
 * value (of two at one stamp, the one the version order puts last), and
 * nothing deleted.
 *
 * Time is the run's own: every computer reads its clock (Date.now) as the
 * seeded model time plus its offset, and the page's timers do not run (the
 * only one a sync sets is a request's deadline; a late answer is the run's
 * "slow" fault). So a seed makes the same operations, stamps and ties on a
 * fast machine and a loaded one.
 *
 * A few seeds run in the suite; `KORVAN_MODEL_SEEDS` asks for more: a count
 * (seeds 1..n) or a comma list. A failure names its seed and prints the log.
 */
import { AsyncLocalStorage } from 'node:async_hooks';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { seeded } from '../lib/seeded';
import type * as ProfileActions from '../profiles/testing/actions';
import type { ProfileFields } from '../profiles/profileOps';
import { applyProfileOps, type ProfileOp } from '../profiles/profileOps';
import { newProfile, newProfileId, type Profile } from '../profiles/profiles';
import { compareVersions, deletionVersion, profileVersion, recordVersion } from '../profiles/versionOrder';
import { memoryStorage } from '../storage/testing/memoryStorage';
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

  /** Applies one sent record when its version orders after the one held (see versionOrder). */
  private apply(r: SyncRecord): boolean {
    const row = this.rows.get(r.id);
    const take = !row || compareVersions(recordVersion(r), recordVersion(row)) > 0;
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
  actions: typeof ProfileActions;
  failNextStore: boolean;
  syncing: Promise<unknown>[];
}

interface Counts {
  operations: number;
  syncs: number;
  faults: number;
  ties: number;
  lost: number;
  diverged: number;
}

/** One run's result: its counts and its log of operations, stamps included. */
interface Run {
  counts: Counts;
  log: string[];
}

const here = new AsyncLocalStorage<Computer>();
/** The model's time, ms since 1970; a computer's clock reads it plus its offset. */
let modelNow = 0;
const clockNow = (): number => modelNow + (here.getStore()?.clockOffsetMs ?? 0);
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
  // Its edits are stamped by its own stamp clock, as a page's are.
  const actions = await import('../profiles/testing/actions');
  const computer: Computer = {
    name,
    store: memoryStorage(),
    controller: null as unknown as AccountController,
    s: { profiles: [], tombstones: [], activeProfile: null, recent: [], place: null },
    clockOffsetMs,
    actions,
    failNextStore: false,
    syncing: [],
  };
  computer.controller = new AccountController({
    doc: { getElementById: () => null } as unknown as Document,
    settings: () => computer.s,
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

/** Spins for `ms` of real time: a machine slower by that much per operation. */
function spin(ms: number): void {
  for (const end = performance.now() + ms; performance.now() < end;);
}

/**
 * One seeded run; answers its counts and log, or throws naming the seed with the operation log.
 * @param spinMs real time spent before each operation, as a loaded machine would
 */
async function runModel(seed: number, spinMs = 0): Promise<Run> {
  const random = seeded(seed);
  // Ids of their own stream, so the operations' stream is the same as without them.
  const idRandom = seeded(~seed);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];
  service = new Service();
  held = [];
  const log: string[] = [];
  const counts: Counts = { operations: 0, syncs: 0, faults: 0, ties: 0, lost: 0, diverged: 0 };
  // B's clock runs ten minutes behind; C's a day ahead.
  const computers = [await makeComputer('A', 0), await makeComputer('B', -600_000), await makeComputer('C', 86_400_000)];
  for (const c of computers) here.run(c, () => signIn(c));
  modelNow = Date.UTC(2026, 0, 1);
  /** The last change of each id that any computer made, by the version order (edits change only the name). */
  const model = new Map<string, { at: number; name: string | null }>();
  const version = (m: { at: number; name: string | null }) =>
    m.name === null ? deletionVersion(m.at) : profileVersion({ name: m.name }, m.at);
  /** The name of each version made, by id and stamp: two names at one are a tie. */
  const stamped = new Map<string, string>();
  const note = (id: string, at: number, name: string | null) => {
    const last = model.get(id);
    const other = name === null ? undefined : stamped.get(`${id}@${at}`);
    if (other !== undefined && other !== name) counts.ties++;
    if (name !== null) stamped.set(`${id}@${at}`, name);
    if (!last || compareVersions(version({ at, name }), version(last)) > 0) model.set(id, { at, name });
  };
  const edit = (c: Computer, id: string, name: string, now: number) => {
    c.s = c.actions.withPatch(c.s, id, { name }, now);
    const at = c.s.profiles!.find((p) => p.id === id)!.updatedAt!;
    note(id, at, name);
    log.push(`${c.name} edit ${id}@${at} ${name}`);
  };
  const sync = (c: Computer) => {
    counts.syncs++;
    c.syncing.push(c.controller.runSync().catch((e: Error) => log.push(`${c.name} sync failed: ${e.message}`)));
  };
  // Signing out stores the record as null.
  const signedIn = (c: Computer) => JSON.parse(c.store.getItem(ACCOUNT_KEY) ?? 'null') !== null;

  try {
    for (let i = 0; i < OPERATIONS; i++) {
      modelNow += 1 + Math.floor(random() * 5_000);
      spin(spinMs);
      const c = pick(computers);
      const now = modelNow + c.clockOffsetMs;
      const list = c.s.profiles ?? [];
      // Half the time the latest version held (often the clock ahead's): two computers then edit it alike.
      const latest = list.reduce<Profile | undefined>((a, p) => (!a || (p.updatedAt ?? 0) > (a.updatedAt ?? 0) ? p : a), undefined);
      const target: Profile | undefined = random() < 0.5 ? latest : list[Math.floor(random() * list.length)];
      const roll = random();
      counts.operations++;
      await here.run(c, async () => {
        if (roll < 0.15) {
          const p = { ...newProfile(`n${i}`, now), id: newProfileId(now, null, idRandom) };
          c.s = c.actions.withAdded(c.s, p);
          note(p.id, p.updatedAt!, p.name);
          log.push(`${c.name} add ${p.id}@${p.updatedAt}`);
        } else if (roll < 0.4 && target) {
          edit(c, target.id, `n${i}`, now);
          // Now and then another computer holding the same version edits it too, before either syncs.
          const other = pick(
            computers.filter((d) => d !== c && d.s.profiles?.some((p) => p.id === target.id && p.updatedAt === target.updatedAt)),
          );
          if (other) here.run(other, () => edit(other, target.id, `n${i}b`, modelNow + other.clockOffsetMs));
        } else if (roll < 0.48 && target && list.length > 1) {
          c.s = c.actions.withDeleted(c.s, target.id, now);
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
    // The faults stop; every computer signs in where it must and syncs, in turn, twice.
    for (let round = 0; round < 2; round++) {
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
    const served = [...service.rows.values()]
      .filter((r) => !r.deletedAt)
      .map((r) => `${r.id}@${r.updatedAt}=${r.payload!.name}`)
      .sort();
    for (const c of computers) {
      const held = (c.s.profiles ?? []).map((p) => `${p.id}@${p.updatedAt}=${p.name}`).sort();
      if (held.join() !== served.join()) counts.diverged++;
      expect(held, `${c.name} holds exactly what the service holds`).toEqual(served);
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
  return { counts, log };
}

const realNow = Date.now;

describe('the sync model', () => {
  beforeAll(() => {
    vi.stubGlobal('localStorage', routedStorage);
    vi.stubGlobal('navigator', {});
    vi.stubGlobal('fetch', routedFetch);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    // Not a spy: it is read thousands of times a run, and a spy keeps every call.
    Date.now = clockNow;
  });
  afterAll(() => {
    Date.now = realNow;
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  const seeds = modelSeeds();
  it(`three computers end holding what the service holds, the last values, for ${seeds.length} seeds`, { timeout: 600_000 }, async () => {
    const total: Counts = { operations: 0, syncs: 0, faults: 0, ties: 0, lost: 0, diverged: 0 };
    for (const seed of seeds) {
      const { counts } = await runModel(seed);
      for (const k of Object.keys(total) as (keyof Counts)[]) total[k] += counts[k];
    }
    console.log(
      `sync model: ${seeds.length} seeds, ${total.operations} operations, ${total.syncs} syncs, ${total.faults} faults, ` +
        `${total.ties} ties, ${total.lost} lost, ${total.diverged} diverged`,
    );
    expect([total.lost, total.diverged]).toEqual([0, 0]);
    // The clock ahead must make ties (two edits of different values at one stamp), or nothing here checks them.
    expect(total.ties).toBeGreaterThan(0);
  });

  it('a seed makes the same operations, stamps and ties on a fast machine and a slow one', async () => {
    const fast = await runModel(seeds[0]);
    const slow = await runModel(seeds[0], 2);
    expect(slow.log).toEqual(fast.log);
    expect(slow.counts).toEqual(fast.counts);
  });
});
