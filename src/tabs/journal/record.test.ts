import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dayTimes, isoDate, type DayTimes, type VedicDay } from '../../engine';
import type { MemoryStorage } from '../../storage/testing/memoryStorage';
import { stubLocalStorage } from '../../storage/testing/localStorage';
import { StoreWindow } from '../../storage/storeWindow';
import {
  entryId,
  entryTime,
  isJournalEntry,
  JOURNAL_KEY,
  journalKey,
  JournalBook,
  notesOfDay,
  applyJournalOps,
  journalIntact,
  newNoteOp,
  removeNoteOp,
  isJournalOp as isJournalOpOf,
  type JournalOp,
  type JournalEntry,
  type JournalStore,
} from './record';
import { withEntry, withNewNote, withoutEntry } from './testing/record';

const at = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m, d, h, min, 0, 0);
const HOUR = 3_600_000;
/** A Vedic day from 06:00 of a local date to 06:00 of the next. */
const dayFrom = (y: number, m: number, d: number): VedicDay => {
  const sunrise = at(y, m, d, 6);
  const nextSunrise = at(y, m, d + 1, 6);
  return {
    degenerate: false,
    sunrise,
    sunset: new Date(sunrise.getTime() + 12 * HOUR),
    nextSunrise,
    dayLength: 12 * HOUR,
    nightLength: 12 * HOUR,
  };
};
const note = (id: string, atMs: number, slot = 0): JournalEntry => ({ id, slot, at: atMs, text: id });
const ids = (list: { id: string }[]) => list.map((e) => e.id);

describe('a note written before sunrise', () => {
  // 01:28 local on Wednesday 10 March 2027 at a place whose sun keeps the
  // computer's clock (longitude from the zone's offset), so sunrise is near 06:00.
  const t = at(2027, 2, 10, 1, 28);
  const place = { lat: 17.385, lon: Math.max(-180, Math.min(180, -t.getTimezoneOffset() / 4)) };
  const night = dayTimes(t, place);
  const wednesday = dayTimes(at(2027, 2, 10, 12), place);

  it('is filed under the Vedic day it was written in, and shown there', () => {
    expect(isoDate(night.day.sunrise)).toBe('2027-03-09');
    const store = withEntry({}, night.day, note('e1', t.getTime(), night.hora!.index));
    expect(Object.keys(store)).toEqual(['2027-03-09']);
    expect(ids(notesOfDay(store, night.day))).toEqual(['e1']);
    expect(notesOfDay(store, wednesday.day)).toEqual([]);
  });

  it('stored by an earlier version under the calendar date, is read in the day its time belongs to', () => {
    const old: JournalStore = { '2027-03-10': [note('e1', t.getTime(), night.hora!.index), note('e2', at(2027, 2, 10, 13).getTime())] };
    expect(ids(notesOfDay(old, night.day))).toEqual(['e1']);
    expect(ids(notesOfDay(old, wednesday.day))).toEqual(['e2']);
    // deleting it from the day it shows in reaches the key it is stored under
    expect(withoutEntry(old, night.day, 'e1')['2027-03-10']).toEqual([(old['2027-03-10'] as unknown[])[1]]);
  });
});

describe('the journal record', () => {
  const day = dayFrom(2026, 2, 9);
  const key = journalKey(day);

  it('files notes sorted by time and drops a day with its last note', () => {
    let store = withEntry({}, day, note('e2', day.sunrise.getTime() + 200));
    store = withEntry(store, day, note('e1', day.sunrise.getTime() + 100));
    expect(ids(store[key] as JournalEntry[])).toEqual(['e1', 'e2']);
    store = withoutEntry(withoutEntry(store, day, 'e1'), day, 'e2');
    expect(store).toEqual({});
  });

  const s0 = day.sunrise.getTime();
  const good = note('ok', s0 + 1000, 3);
  // Stored items this version cannot show: hidden, not counted, kept as they are.
  const unshowable: [string, unknown][] = [
    ['null', null],
    ['a number', 7],
    ['a text', 'text'],
    ['a list', []],
    ['no id', { slot: 2, at: s0, text: 'a' }],
    ['an empty id', { id: '', slot: 2, at: s0, text: 'a' }],
    ['a number id', { id: 5, slot: 2, at: s0, text: 'a' }],
    ['no at', { id: 'x1', slot: 2, text: 'a' }],
    ['an at as text', { id: 'x2', slot: 2, at: String(s0), text: 'a' }],
    ['a string slot', { id: 'x3', slot: '2', at: s0, text: 'a' }],
    ['a number text', { id: 'x4', slot: 2, at: s0, text: 5 }],
    ['slot 24', { id: 'x5', slot: 24, at: s0, text: 'a' }],
    ['slot -1', { id: 'x6', slot: -1, at: s0, text: 'a' }],
    ['slot 2.5', { id: 'x7', slot: 2.5, at: s0, text: 'a' }],
  ];

  it.each(unshowable)('a stored note with %s is hidden and kept by a write of its day', (_, item) => {
    expect(isJournalEntry(item)).toBe(false);
    const store: JournalStore = { [key]: [item, good] };
    expect(ids(notesOfDay(store, day))).toEqual(['ok']);
    const added = withEntry(store, day, note('new', s0 + 2000));
    expect(added[key]).toEqual([good, note('new', s0 + 2000), item]);
    expect(withoutEntry(added, day, 'ok')[key]).toEqual([note('new', s0 + 2000), item]);
    expect(withoutEntry(store, day, 'ok')[key]).toEqual([item]);
  });

  it('keeps a stored day that is not a list as an item of the day when a note is filed', () => {
    const store: JournalStore = { [key]: { not: 'a list' }, '2026-03-01': 'other day' };
    expect(notesOfDay(store, day)).toEqual([]);
    const added = withEntry(store, day, good);
    expect(added[key]).toEqual([good, { not: 'a list' }]);
    expect(added['2026-03-01']).toEqual(['other day']);
    // The stored text is copied aside before that record is written over it.
    expect(journalIntact(store)).toBe(false);
    expect(journalIntact(added)).toBe(true);
  });

  it('reads a journal holding an item nested past any note without it, so it can be written again (the text is copied aside)', () => {
    let deep: unknown = 0;
    for (let i = 0; i < 100_000; i++) deep = [deep];
    const store: JournalStore = { [key]: [good, deep] };
    expect(journalIntact(store)).toBe(false);
    const added = withEntry(store, day, { ...good, id: 'e2', at: good.at + 1 });
    expect(ids(notesOfDay(added, day))).toEqual([good.id, 'e2']);
    expect(() => JSON.stringify(added)).not.toThrow();
  });

  it('dates a note now on today, else at the start of its hora', () => {
    const d = dayTimes(at(2026, 2, 9), { lat: 17.385, lon: 78.4867 });
    const now = at(2026, 2, 9, 12, 5).getTime();
    expect(entryTime(d, 5, true, now)).toBe(now);
    expect(entryTime(d, 5, false, now)).toBe(d.horas[5].start.getTime());
    expect(entryTime(d, 99, false, now)).toBe(now);
    // a day laid out on today that begins after now (near the polar circles): dated inside that day
    const before = d.day.sunrise.getTime() - HOUR;
    expect(entryTime(d, 5, true, before)).toBe(d.horas[5].start.getTime());
    expect(notesOfDay(withNewNote({}, d, { slot: 5, text: ' x ' }, true, before), d.day).map((e) => e.text)).toEqual(['x']);
  });

  describe('note ids', () => {
    it('are "e", the time in base 36 and 64 random bits as 14 base-36 digits', () => {
      // 0x000102ab is "1f3f" and 0xcdef10ff "1l50kjj" in base 36
      expect(entryId(36 ** 2 + 0.7, (b) => b.set([0, 1, 2, 171, 205, 239, 16, 255]))).toBe('e100' + '0001f3f' + '1l50kjj');
      expect(entryId(0, (b) => b.fill(255))).toBe('e0' + '1z141z3'.repeat(2));
      expect(entryId(Date.UTC(2026, 2, 9))).toMatch(/^e[0-9a-z]{22}$/);
    });

    it('differ for notes filed in one millisecond', () => {
      const made = new Set(Array.from({ length: 1000 }, () => entryId(s0)));
      expect(made.size).toBe(1000);
    });

    it.each(['e100', 'e-old', 'note 7', 'e100-000102abcdef10ff'])('%s is shown and removed as any id', (id) => {
      const store = withEntry({}, day, { ...good, id });
      expect(ids(notesOfDay(store, day))).toEqual([id]);
      expect(withoutEntry(store, day, id)).toEqual({});
    });
  });
});

describe('the journal in two windows on one storage', () => {
  let store: MemoryStorage;
  const d = { day: dayFrom(2026, 2, 9), horas: [] } as unknown as DayTimes;
  const s0 = d.day.sunrise.getTime();
  const file = (book: JournalBook, id: string, n: number) => book.apply({ op: 'add', day: journalKey(d.day), note: note(id, s0 + n) });
  const storedIds = () => ids(notesOfDay(JSON.parse(store.getItem(JOURNAL_KEY)!) as JournalStore, d.day));

  beforeEach(() => {
    store = stubLocalStorage();
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("keeps B's notes when A's failed note is written again with A's next one", async () => {
    const alone = () => new StoreWindow({ storage: () => store, locks: () => null, listen: null });
    const a = new JournalBook(alone());
    const b = new JournalBook(alone());
    expect(await file(a, 'a1', 1)).toBeNull();
    store.failWrites = true;
    expect(await file(a, 'a2', 2)).toBe('full');
    // A shows its unsaved note as unsaved, never as saved
    expect(a.shownNotes(d).map((n) => `${n.id}:${n.unsaved}`)).toEqual(['a1:false', 'a2:true']);
    store.failWrites = false;
    await file(b, 'b1', 3);
    await file(b, 'b2', 4);
    expect(await file(a, 'a3', 5)).toBeNull();
    expect(storedIds()).toEqual(['a1', 'a2', 'b1', 'b2', 'a3']);
    expect(a.unsaved).toBe(false);
    expect(a.shownNotes(d).every((n) => !n.unsaved)).toBe(true);
  });

  it("folds the notes of an earlier version's log that holds an edit, and keeps that log aside whole", async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const key = journalKey(d.day);
    const log = JSON.stringify([
      { op: 'add', day: key, note: note('old1', s0 + 1) },
      { op: 'edit', id: 'old1', day: key, text: 'edited' },
      { op: 'add', day: key, note: note('old2', s0 + 2) },
    ]);
    store.setItem(`${JOURNAL_KEY}.waiting.gone1`, log);
    // locks held while their callback runs: the window that logged is gone, this one holds the writer's
    const held = new Set<string>();
    const locks = {
      query: () => Promise.resolve({ held: [] }),
      request: (name: string, _: unknown, then: () => unknown) => {
        if (held.has(name)) return new Promise(() => {});
        held.add(name);
        return Promise.resolve(then()).finally(() => held.delete(name));
      },
    };
    const a = new JournalBook(new StoreWindow({ storage: () => store, locks: () => locks, listen: () => {} }));
    expect(a.shownNotes(d).map((n) => n.text)).toEqual(['old1', 'old2']);
    await file(a, 'a1', 3);
    // (Once the writer's lock came, and the gone window's last writes may have reached this copy.)
    await vi.waitFor(() => expect(store.getItem(`${JOURNAL_KEY}.waiting.gone1`)).toBeNull(), { timeout: 8_000 });
    expect(store.getItem(`${JOURNAL_KEY}.waiting.gone1.corrupt`)).toBe(log);
    expect(notesOfDay(JSON.parse(store.getItem(JOURNAL_KEY)!) as JournalStore, d.day).map((n) => n.text)).toEqual(['old1', 'old2', 'a1']);
  });

  it('shows a note dated now in the row it was filed under, not the row of its time', async () => {
    const today = dayTimes(at(2026, 2, 9, 10, 40), { lat: 17.385, lon: 78.487 });
    const now = at(2026, 2, 9, 10, 40).getTime();
    const book = new JournalBook();
    for (const slot of [0, today.hora!.index, 23]) await book.apply(newNoteOp(today, { slot, text: `s${slot}` }, true, now + slot));
    expect(book.shownNotes(today).map((n) => [n.slot, n.text])).toEqual([0, today.hora!.index, 23].map((i) => [i, `s${i}`]));
  });

  it('keeps an unreadable journal that cannot be copied aside, and says why each write fails', async () => {
    const big = `{${'x'.repeat(3000)}`;
    store = stubLocalStorage({ [JOURNAL_KEY]: big }, 5000);
    const a = new JournalBook(new StoreWindow({ storage: () => store, locks: () => null, listen: null }));
    const told: unknown[] = [];
    a.record.onWritten = (failure) => told.push(failure);
    expect(a.current).toEqual({});
    // The note is in storage, in the window's log, and shown; the journal it cannot be folded into is left as it is, and that is told.
    expect(await file(a, 'a1', 1)).toBeNull();
    expect(told).toContain('unkept');
    expect(store.getItem(JOURNAL_KEY)).toBe(big);
    expect(a.shownNotes(d).map((n) => `${n.id}:${n.unsaved}`)).toEqual(['a1:false']);
    store.limit = Infinity;
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await a.retry()).toBeNull();
    expect(store.getItem(`${JOURNAL_KEY}.corrupt`)).toBe(big);
    expect(storedIds()).toEqual(['a1']);
  });

  it("keeps the stored text aside, once, before a write stores a note's number past the double range as null", async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const key = journalKey(d.day);
    const text = `{"${key}":[{"id":"x1","slot":3,"at":1e999,"text":"far"},{"id":"x2","slot":-1e999,"at":${s0},"text":"low"}]}`;
    store.setItem(JOURNAL_KEY, text);
    const a = new JournalBook();
    expect(await file(a, 'a1', 1)).toBeNull();
    expect(store.getItem(`${JOURNAL_KEY}.corrupt`)).toBe(text);
    expect(await file(a, 'a2', 2)).toBeNull();
    const keys = Array.from({ length: store.length }, (_, i) => store.key(i));
    expect(keys.filter((k) => k?.startsWith(`${JOURNAL_KEY}.corrupt`))).toEqual([`${JOURNAL_KEY}.corrupt`]);
    const day = (JSON.parse(store.getItem(JOURNAL_KEY)!) as JournalStore)[key] as unknown[];
    expect(day.slice(2)).toEqual([
      { id: 'x1', slot: 3, at: null, text: 'far' },
      { id: 'x2', slot: null, at: s0, text: 'low' },
    ]);
    expect(storedIds()).toEqual(['a1', 'a2']);
  });

  it.each(['5', '[1,2]', '"notes"', 'true'])('keeps a journal stored as %s aside at the first note', async (text) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    store.setItem(JOURNAL_KEY, text);
    await file(new JournalBook(), 'a1', 1);
    expect(store.getItem(`${JOURNAL_KEY}.corrupt`)).toBe(text);
    expect(storedIds()).toEqual(['a1']);
  });
});

describe('the journal operations', () => {
  const day = dayFrom(2026, 2, 9);
  const key = journalKey(day);
  const next = journalKey({ ...day, sunrise: day.nextSunrise });
  const s0 = day.sunrise.getTime();
  const n1 = note('e1', s0 + 1);
  const n2 = note('e2', s0 + 2);
  const theirs = note('e9', s0 + 9);
  const add = (n: JournalEntry): JournalOp => ({ op: 'add', day: key, note: n });
  const remove = (id: string) => (mine: JournalStore) => [removeNoteOp(mine, day, id)];
  const ops = (list: JournalOp[]) => () => list;
  // The next day's note of the same id (two windows filing in one millisecond under the ids of earlier versions).
  const tomorrows = { ...n1, at: day.nextSunrise.getTime() + 1 };
  // Each: the journal as this window read it, the operations made on it, and the journal another window stored meanwhile.
  it.each<[string, JournalStore, (mine: JournalStore) => JournalOp[], JournalStore, JournalStore]>([
    ['add to an empty day', {}, ops([add(n1)]), { [key]: [theirs] }, { [key]: [n1, theirs] }],
    ['add a note that is there', { [key]: [n1] }, ops([add(n1)]), { [key]: [n1, theirs] }, { [key]: [n1, theirs] }],
    [
      'add under an id another note took',
      {},
      ops([add(n1)]),
      { [key]: [{ ...theirs, id: 'e1' }] },
      {
        [key]: [
          { ...n1, id: 'e2' },
          { ...theirs, id: 'e1' },
        ],
      },
    ],
    ['remove a note', { [key]: [n1, n2] }, remove('e1'), { [key]: [n1, n2, theirs] }, { [key]: [n2, theirs] }],
    ['remove the last note of the day', { [key]: [n1] }, remove('e1'), { [key]: [n1, theirs] }, { [key]: [theirs] }],
    ['remove one that is gone', { [key]: [n1] }, remove('e1'), { [key]: [theirs] }, { [key]: [theirs] }],
    ['remove from the next day', { [next]: [n1] }, remove('e1'), { [next]: [n1], [key]: [theirs] }, { [key]: [theirs] }],
    [
      "remove a note whose id the next day's note holds too: that one stays",
      { [key]: [n1], [next]: [tomorrows] },
      remove('e1'),
      { [key]: [n1], [next]: [tomorrows] },
      { [next]: [tomorrows] },
    ],
    [
      'a removal as an earlier version stored it: from every day it names',
      {},
      ops([{ op: 'remove', id: 'e1', days: [key, next] }]),
      { [key]: [n1, theirs], [next]: [tomorrows] },
      { [key]: [theirs] },
    ],
  ])('%s', (_, mine, made, stored, want) => {
    const ops = made(mine);
    expect(ops.every(isJournalOpOf)).toBe(true);
    const once = applyJournalOps(stored, ops);
    expect(once).toEqual(want);
    // Applied twice: nothing more changes.
    expect(applyJournalOps(once, ops)).toEqual(want);
    // The window's own view is changed the same way, and neither input is.
    expect(applyJournalOps(mine, ops)).toEqual(applyJournalOps(applyJournalOps(mine, ops), ops));
    expect(stored).not.toBe(once);
  });

  it('folds a log again after a crash as it folded it: an add of a note since removed changes nothing', () => {
    // An id as notes are filed now (unique by its random part); the earlier versions' ids fall back on hora, time and text.
    const filed = newNoteOp({ day, horas: [] } as unknown as DayTimes, { slot: 3, text: 'first' }, false, s0 + 5);
    const id = filed.op === 'add' ? filed.note.id : '';
    const once = applyJournalOps({}, [filed]);
    expect(notesOfDay(applyJournalOps(once, [filed]), day).map((n) => n.text)).toEqual(['first']);
    const removed = applyJournalOps(once, [removeNoteOp(once, day, id)]);
    expect(applyJournalOps(removed, [filed, removeNoteOp(once, day, id)])).toEqual({});
  });

  it.each([
    ['no op', { day: '2026-03-09', note: note('e1', 1) }],
    ['a day that is no date', { op: 'add', day: '__proto__', note: note('e1', 1) }],
    ['a blank note', { op: 'add', day: '2026-03-09', note: { ...note('e1', 1), text: '  ' } }],
    ['an hora past 23', { op: 'add', day: '2026-03-09', note: { ...note('e1', 1), slot: 24 } }],
    ['a removal of no id', { op: 'remove', id: '', days: ['2026-03-09'] }],
    ['a removal of days that are not dates', { op: 'remove', id: 'e1', days: 'all' }],
    ['a removal on a day that is no date', { op: 'remove', id: 'e1', day: 'all' }],
    // no version lets a note be edited: an edit an earlier one logged is kept aside with its log (see the two windows)
    ['an edit of a text', { op: 'edit', id: 'e1', day: '2026-03-09', text: 'x' }],
    ['an edit as an earlier version stored it', { op: 'edit', id: 'e1', days: ['2026-03-09'], text: 'x' }],
  ])('takes %s for no operation of the journal', (_, value) => {
    expect(isJournalOpOf(value)).toBe(false);
  });
});
