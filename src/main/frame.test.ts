import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { dayTimes, isoDate, type CalendarMonth, type NextChange } from '../engine';
import { memoryStorage } from '../storage/memoryStorage';
import { MonthCache, NextChangesCache } from './caches';
import { liveChipsHtml } from './chrome';
import { dayOffset, firstOfMonthStep, isLive, readingInstant, shiftDays } from './dates';
import { entriesOfDay, entryTime, JournalBook, withEntry, withoutEntry, type JournalEntry } from './journal';
import { JOURNAL_KEY } from './settings';

const at = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m, d, h, min, 0, 0);

describe('the selected date', () => {
  it('is read at local noon unless it is today', () => {
    const now = at(2026, 2, 9, 21, 15);
    expect(readingInstant(at(2026, 2, 9, 3), now)).toEqual(now);
    expect(isLive(at(2026, 2, 8, 23, 59), now)).toBe(false);
    expect(readingInstant(at(2026, 2, 8, 23, 59), now)).toEqual(at(2026, 2, 8, 12));
  });

  it('moves by days keeping its time of day, and by months onto day 1', () => {
    expect(shiftDays(at(2026, 2, 1, 7, 30), -1)).toEqual(at(2026, 1, 28, 7, 30));
    expect(firstOfMonthStep(at(2026, 0, 31, 9), 1)).toEqual(at(2026, 1, 1, 9));
    expect(firstOfMonthStep(at(2026, 2, 31, 9), -1)).toEqual(at(2026, 1, 1, 9));
    expect(firstOfMonthStep(at(2026, 11, 31, 9), 1)).toEqual(at(2027, 0, 1, 9));
  });

  it('is a whole number of days from today whatever its time of day', () => {
    const now = at(2026, 2, 9, 0, 5);
    expect(dayOffset(at(2026, 2, 8, 23, 59), now)).toBe(-1);
    expect(dayOffset(at(2026, 2, 9, 23, 59), now)).toBe(0);
    expect(dayOffset(at(2026, 3, 9, 1), now)).toBe(31);
  });
});

describe('the frame caches', () => {
  it('reuse the coming changes for 15 minutes within one reading day', () => {
    const compute = vi.fn((t: Date): NextChange[] => [{ days: t.getTime() } as unknown as NextChange]);
    const cache = new NextChangesCache(compute);
    const t0 = at(2026, 2, 9, 10).getTime();
    const first = cache.get(new Date(t0), t0);
    expect(cache.get(new Date(t0 + 60_000), t0 + 900_000)).toBe(first);
    expect(cache.get(new Date(t0 + 60_000), t0 + 900_001)).not.toBe(first);
    expect(compute).toHaveBeenCalledTimes(2);
    cache.get(at(2026, 2, 10), t0 + 900_002);
    expect(compute).toHaveBeenCalledTimes(3);
    cache.clear();
    cache.get(at(2026, 2, 10), t0 + 900_003);
    expect(compute).toHaveBeenCalledTimes(4);
  });

  it('keep the month per year, month and place', () => {
    const compute = vi.fn((year: number, month: number) => ({ year, month }) as CalendarMonth);
    const cache = new MonthCache(compute);
    const here = { lat: 17.385, lon: 78.4867 };
    cache.get(at(2026, 0, 1), here);
    cache.get(at(2026, 0, 31, 23), here);
    expect(compute).toHaveBeenCalledTimes(1);
    expect(cache.get(at(2026, 1, 1), here)).toEqual({ year: 2026, month: 1 });
    cache.get(at(2026, 1, 2), { lat: 17.385, lon: 78.5 });
    expect(compute).toHaveBeenCalledTimes(3);
  });
});

describe('the live chips', () => {
  const hyderabad = { lat: 17.385, lon: 78.4867 };
  const morning = dayTimes(new Date('2026-03-09T05:10:00Z'), hyderabad);
  const t = new Date(morning.kaal.rahu.start.getTime() + 60_000);
  const d = dayTimes(t, hyderabad);

  it('show the hora with its countdown, the choghadiya and the kaal window, in that order', () => {
    expect(d.activeKaal?.key).toBe('rahu');
    const markup = liveChipsHtml(d, t, 'Asia/Kolkata', true).text;
    const chips = [...markup.matchAll(/<span class="hl-chip ([^"]+)" data-learn="([^"]+)"/g)].map((m) => `${m[1]} ${m[2]}`);
    expect(chips).toEqual(['is-hora time:hora', `q-${d.chogh!.quality} time:choghadiya`, 'k-bad time:rahukaal']);
    expect(markup).toContain(`style="--hc:var(--g-${d.hora!.lord})"`);
    expect(markup).toMatch(new RegExp(`<em class="hl-left" data-hora-end="${d.hora!.end.getTime()}">[^<]+ left</em>`));
    expect(markup).toContain(`till ${new Intl.DateTimeFormat('en-GB', { timeZone: 'Asia/Kolkata', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(d.chogh!.end)}`);
  });

  it('show no countdown on another day, and Abhijit opens its own topic', () => {
    expect(liveChipsHtml(d, t, 'Asia/Kolkata', false).text).not.toContain('hl-left');
    const cases = [
      ['yamaganda', 'k-bad', 'time:rahukaal'],
      ['gulika', 'k-bad', 'time:rahukaal'],
      ['abhijit', 'k-good', 'time:abhijit'],
    ] as const;
    let seen = 0;
    for (const [key, cls, topic] of cases) {
      const w = d.kaal[key];
      const inside = new Date(w.start.getTime() + 1000);
      const there = dayTimes(inside, hyderabad);
      // a bad window overlapping Abhijit wins; the topic follows the window shown
      if (there.activeKaal?.key !== key) continue;
      expect(liveChipsHtml(there, inside, 'Asia/Kolkata', true).text, key).toContain(`class="hl-chip ${cls}" data-learn="${topic}"`);
      seen += 1;
    }
    expect(seen).toBeGreaterThanOrEqual(2);
  });
});

describe('the journal', () => {
  const day = at(2026, 2, 9);
  const key = isoDate(day);
  const note = (id: string, at: number, slot = 0): JournalEntry => ({ id, slot, at, text: id });

  it('files notes sorted by time and drops a day with its last note', () => {
    let store = withEntry({}, day, note('e2', 200));
    store = withEntry(store, day, note('e1', 100));
    expect(store[key].map((e) => e.id)).toEqual(['e1', 'e2']);
    store = withoutEntry(withoutEntry(store, day, 'e1'), day, 'e2');
    expect(store).toEqual({});
  });

  it('reads a malformed day as no notes, or only its valid notes', () => {
    expect(entriesOfDay({ [key]: 'oops' } as never, day)).toEqual([]);
    const mixed = { [key]: [null, { id: 'x' }, note('e1', 100), { ...note('e2', 5), at: 'soon' }] } as never;
    expect(entriesOfDay(mixed, day).map((e) => e.id)).toEqual(['e1']);
    expect(withEntry({ [key]: { not: 'a list' } } as never, day, note('e3', 1))[key].map((e) => e.id)).toEqual(['e3']);
  });

  it('dates a note now on today, else at the start of its hora', () => {
    const d = dayTimes(day, { lat: 17.385, lon: 78.4867 });
    expect(entryTime(d, 5, true, 42)).toBe(42);
    expect(entryTime(d, 5, false, 42)).toBe(d.horas[5].start.getTime());
    expect(entryTime(d, 99, false, 42)).toBe(42);
  });

  describe('in two windows on one storage', () => {
    let store: ReturnType<typeof memoryStorage>;
    beforeEach(() => {
      store = memoryStorage();
      vi.stubGlobal('localStorage', store);
    });
    afterEach(() => {
      vi.unstubAllGlobals();
    });

    it('keeps both windows\' notes, and keeps a note in the page while storage is full', () => {
      const a = new JournalBook();
      const b = new JournalBook();
      a.apply((s) => withEntry(s, day, note('ea', 1)));
      b.apply((s) => withEntry(s, day, note('eb', 2)));
      expect(JSON.parse(store.getItem(JOURNAL_KEY)!)[key].map((e: JournalEntry) => e.id)).toEqual(['ea', 'eb']);
      store.failWrites = true;
      a.apply((s) => withEntry(s, day, note('ec', 3)));
      a.apply((s) => withEntry(s, day, note('ed', 4)));
      expect(entriesOfDay(a.current, day).map((e) => e.id)).toEqual(['ea', 'eb', 'ec', 'ed']);
    });
  });
});

describe('the render context', () => {
  // Loading the application's module graph is slow on a busy machine: do it once, outside the tests' time.
  beforeAll(async () => {
    await import('./mainApp');
  }, 30_000);
  beforeEach(() => {
    vi.stubGlobal('localStorage', memoryStorage({ 'korvan.settings.v1': JSON.stringify({ tab: 'journal' }) }));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('holds the five common fields on the Journal tab and adds each tab\'s own', async () => {
    const { MainApp } = await import('./mainApp');
    const app = new MainApp({} as Document);
    const fields = () => Object.keys(app.renderContext()).sort();
    expect(fields()).toEqual(['d', 'live', 'now', 'snap', 'tz']);
    app.settings = { ...app.settings, tab: 'personal' };
    expect(fields()).toEqual(['changes', 'clock', 'd', 'generic', 'live', 'now', 'p', 'snap', 'tz']);
    app.settings = { ...app.settings, tab: 'kaala' };
    expect(fields()).toEqual(['d', 'live', 'month', 'now', 'panchang', 'snap', 'tz']);
  });

  it('reads another day at its local noon, with the vara of that day\'s sunrise', async () => {
    const { MainApp } = await import('./mainApp');
    const app = new MainApp({} as Document);
    app.settings = { ...app.settings, tab: 'kaala' };
    app.selected = at(2001, 6, 4, 3, 17);
    const ctx = app.renderContext();
    expect(ctx.live).toBe(false);
    expect(ctx.now).toEqual(at(2001, 6, 4, 12));
    expect(ctx.panchang!.vara.en).toBe(ctx.d.day.sunrise.toLocaleDateString('en-GB', { weekday: 'long' }));
    expect([ctx.month!.year, ctx.month!.month]).toEqual([2001, 6]);
  });
});
