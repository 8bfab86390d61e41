// Windows of this version beside a window of the version before the one
// writer (a stand-in for what that page writes, locks and removes, see
// testing/earlierWindow), each with its own copy of storage that the others'
// writes reach a moment late: a note filed in either is kept; and, on the
// same copies, windows of this version alone under a wall clock set back.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { seeded } from '../engine/testing/reference';
import { StoredRecord } from './record';
import type { RecordShape } from './shape';
import { resetClockForTests } from './testing/clock';
import { EarlierWindow } from './testing/earlierWindow';
import { Origin, type Page } from './testing/origin';
import { StoreWindow } from './storeWindow';

type Notes = Record<string, string>;
interface Op {
  id: string;
  text: string | null;
}
const isNotes = (v: unknown): v is Notes => typeof v === 'object' && v !== null && !Array.isArray(v);
const SHAPE: RecordShape<Notes, Op> = {
  read: (stored) => (isNotes(stored) ? stored : {}),
  apply: (notes, ops) => {
    const out = { ...notes };
    for (const op of ops) {
      if (op.text === null) delete out[op.id];
      else out[op.id] = op.text;
    }
    return out;
  },
  isOp: (v): v is Op => isNotes(v) && typeof v.id === 'string' && (v.text === null || typeof v.text === 'string'),
};
const KEY = 'korvan.notes';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date', 'performance'] });
  vi.setSystemTime(Date.UTC(2026, 0, 1));
  vi.spyOn(Math, 'random').mockImplementation(seeded(7));
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  resetClockForTests();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** The origin, its copies brought up to date 0–20 ms late. */
function origin(): Origin {
  const rand = seeded(11);
  return new Origin(() => Math.floor(rand() * 20));
}

function newWindow(o: Origin, page: Page, locks: boolean): { win: StoreWindow; notes: StoredRecord<Notes, Op> } {
  const win = new StoreWindow(o.host(page, { locks }));
  return { win, notes: new StoredRecord(KEY, SHAPE, undefined, win) };
}

function earlierWindow(page: Page, locks: boolean): EarlierWindow<Notes, Op> {
  return new EarlierWindow(
    { storage: () => page.storage, locks: locks ? page.locks : null, channel: page.channel, listen: page.listen },
    KEY,
    SHAPE,
  );
}

/** What a new window opened now shows, once it has settled; it closes then. */
async function reload(o: Origin, locks: boolean): Promise<Notes> {
  const page = o.open('reload');
  const { win, notes } = newWindow(o, page, locks);
  await vi.advanceTimersByTimeAsync(10_000);
  await win.settled();
  const shown = notes.current;
  o.end(page, 'close');
  win.stop();
  return shown;
}

describe('a window of the version before, open beside this version', () => {
  it.each([true, false])('keeps a note filed in a new window that closes at once (Web Locks: %s)', async (locks) => {
    const o = origin();
    const earlier = earlierWindow(o.open('earlier'), locks);
    await vi.advanceTimersByTimeAsync(1_000);
    const page = o.open('new');
    const { win, notes } = newWindow(o, page, locks);
    await vi.advanceTimersByTimeAsync(5_000);
    // Closed before its fold, which comes a moment after a change.
    await notes.update({ id: 'n1', text: 'filed and closed' });
    o.end(page, 'close');
    win.stop();
    await vi.advanceTimersByTimeAsync(120_000);
    expect((await reload(o, locks)).n1).toBe('filed and closed');
    await vi.advanceTimersByTimeAsync(10_000);
    earlier.refresh();
    expect(earlier.current.n1).toBe('filed and closed');
    earlier.stop();
  });

  it('without Web Locks, the earlier window holding the lease, keeps every note and rename of the new one', async () => {
    const o = origin();
    const earlierPage = o.open('earlier');
    const earlier = earlierWindow(earlierPage, false);
    await vi.advanceTimersByTimeAsync(2_000);
    const page = o.open('new');
    const { win, notes } = newWindow(o, page, false);
    await vi.advanceTimersByTimeAsync(2_000);
    for (let i = 1; i <= 5; i++) {
      await notes.update({ id: `n${i}`, text: `note ${i}` });
      await vi.advanceTimersByTimeAsync(500);
    }
    await notes.update({ id: 'name', text: 'Zed' });
    await vi.advanceTimersByTimeAsync(500);
    await notes.update({ id: 'name', text: 'Abe' });
    await vi.advanceTimersByTimeAsync(500);
    void earlier.update({ id: 'e1', text: 'from the earlier window' });
    await vi.advanceTimersByTimeAsync(2_000);
    o.end(page, 'close');
    win.stop();
    await vi.advanceTimersByTimeAsync(120_000);
    const want = { n1: 'note 1', n2: 'note 2', n3: 'note 3', n4: 'note 4', n5: 'note 5', name: 'Abe', e1: 'from the earlier window' };
    expect(await reload(o, false)).toEqual(want);
    o.end(earlierPage, 'close');
    earlier.stop();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await reload(o, false)).toEqual(want);
  });

  it('with Web Locks, keeps every note of two windows of the two versions filing in turn', async () => {
    const o = origin();
    const earlierPage = o.open('earlier');
    const earlier = earlierWindow(earlierPage, true);
    const page = o.open('new');
    const { win, notes } = newWindow(o, page, true);
    const rand = seeded(3);
    const want: Notes = {};
    for (let i = 0; i < 40; i++) {
      want[`e${i}`] = `earlier ${i}`;
      want[`n${i}`] = `new ${i}`;
      void earlier.update({ id: `e${i}`, text: `earlier ${i}` });
      await vi.advanceTimersByTimeAsync(Math.floor(rand() * 400));
      void notes.update({ id: `n${i}`, text: `new ${i}` });
      await vi.advanceTimersByTimeAsync(Math.floor(rand() * 400));
    }
    await vi.advanceTimersByTimeAsync(10_000);
    earlier.refresh();
    expect(earlier.current).toEqual(want);
    expect(notes.current).toEqual(want);
    o.end(earlierPage, 'close');
    earlier.stop();
    o.end(page, 'close');
    win.stop();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(await reload(o, true)).toEqual(want);
  });

  it.each([true, false])(
    'orders a rename in a new window after a change an earlier window left waiting when it crashed (Web Locks: %s)',
    async (locks) => {
      const o = origin();
      const page = o.open('new');
      const { win, notes } = newWindow(o, page, locks);
      await vi.advanceTimersByTimeAsync(2_000);
      await notes.update({ id: 'n1', text: 'note 1' });
      await vi.advanceTimersByTimeAsync(200);
      const earlierPage = o.open('earlier');
      const earlier = earlierWindow(earlierPage, locks);
      await vi.advanceTimersByTimeAsync(200);
      // Its change waits for the record's turn (the new window's fold holds it a moment): it crashes first.
      void earlier.update({ id: 'name', text: 'Zed' });
      await vi.advanceTimersByTimeAsync(20);
      o.end(earlierPage, 'crash');
      earlier.stop();
      await vi.advanceTimersByTimeAsync(20);
      await notes.update({ id: 'name', text: 'Abe' });
      o.end(page, 'crash');
      win.stop();
      await vi.advanceTimersByTimeAsync(120_000);
      expect((await reload(o, locks)).name).toBe('Abe');
      await vi.advanceTimersByTimeAsync(10_000);
      expect(await reload(o, locks)).toEqual({ n1: 'note 1', name: 'Abe' });
    },
  );

  it('with Web Locks, keeps a rename folded just before its window closed, the earlier window writing next from a late copy', async () => {
    const o = new Origin(() => 300);
    const page = o.open('new');
    const { win, notes } = newWindow(o, page, true);
    await vi.advanceTimersByTimeAsync(2_000);
    await notes.update({ id: 'name', text: 'Zed' });
    await vi.advanceTimersByTimeAsync(5_000);
    const earlierPage = o.open('earlier');
    const earlier = earlierWindow(earlierPage, true);
    await vi.advanceTimersByTimeAsync(1_000);
    await notes.update({ id: 'name', text: 'Abe' });
    // Folded and stored; the earlier window's copy hears of it 300 ms late, after it took the record's lock.
    await vi.advanceTimersByTimeAsync(2_100);
    expect(o.store.getItem(KEY)).toContain('Abe');
    void earlier.update({ id: 'e1', text: 'from the earlier window' });
    await vi.advanceTimersByTimeAsync(20);
    o.end(page, 'close');
    win.stop();
    await vi.advanceTimersByTimeAsync(10_000);
    earlier.refresh();
    expect(earlier.current).toEqual({ name: 'Abe', e1: 'from the earlier window' });
    expect(await reload(o, true)).toEqual({ name: 'Abe', e1: 'from the earlier window' });
    o.end(earlierPage, 'close');
    earlier.stop();
  });
});

describe('windows of this version beside each other', () => {
  it.each([true, false])('fold every note when the wall clock is set back a day (Web Locks: %s)', async (locks) => {
    const o = origin();
    const first = o.open('first');
    const a = newWindow(o, first, locks);
    await vi.advanceTimersByTimeAsync(2_000);
    const b = newWindow(o, o.open('second'), locks);
    await vi.advanceTimersByTimeAsync(2_000);
    await b.notes.update({ id: 'n1', text: 'before' });
    await a.notes.update({ id: 'n2', text: 'beside' });
    await vi.advanceTimersByTimeAsync(100);
    // Waits for another window's copy are times between two moments, not wall times.
    vi.setSystemTime(Date.now() - 86_400_000);
    await vi.advanceTimersByTimeAsync(70_000);
    expect(JSON.parse(first.storage.getItem(KEY) ?? 'null')).toEqual({ n1: 'before', n2: 'beside' });
    for (const w of [a, b]) w.win.stop();
  });
});
