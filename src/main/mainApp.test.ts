import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { mergeSyncRecords, type SyncMerge } from '../account/syncMerge';
import { syncListsOf, type SyncRecord } from '../account/syncRecords';
import type { CalendarMonth, NextChange } from '../engine';
import { stubLocalStorage } from '../storage/testing/localStorage';
import { writesSettled } from '../storage/storage';
import { MonthCache, NextChangesCache } from '../caches/searches';
import { wholeMonthSteps } from '../engine/testing/monthSteps';

const at = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m, d, h, min, 0, 0);

describe('the render context', () => {
  // Loading the application's module graph is slow on a busy machine: do it once, outside the tests' time.
  beforeAll(async () => {
    await import('./mainApp');
  }, 120_000);
  beforeEach(() => {
    stubLocalStorage({ 'korvan.settings.v1': JSON.stringify({ tab: 'journal' }) });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("holds the seven common fields on the Journal tab and adds each tab's own", async () => {
    const { MainApp } = await import('./mainApp');
    const app = new MainApp({} as Document);
    const fields = () => Object.keys(app.renderContext()).sort();
    expect(fields()).toEqual(['ayanamsa', 'dayTimes', 'live', 'now', 'present', 'snap', 'tz']);
    app.settings = { ...app.settings, tab: 'personal' };
    expect(fields()).toEqual([
      'ayanamsa',
      'changes',
      'clock',
      'dayTimes',
      'generic',
      'live',
      'now',
      'present',
      'reader',
      'reading',
      'snap',
      'tz',
    ]);
    app.settings = { ...app.settings, tab: 'kaala' };
    expect(fields()).toEqual(['ayanamsa', 'dayTimes', 'live', 'month', 'now', 'panchang', 'present', 'snap', 'tz']);
    // the status bar's ayanamsa is the sky's, without computing the sky (the library's nutation differs in the 12th digit)
    const ctx = app.renderContext();
    expect(ctx.ayanamsa).toBeCloseTo(ctx.snap.ayanamsa, 10);
  });

  it("reads another day at its local noon, with the vara of that day's sunrise, and the clock as the present", async () => {
    const { MainApp } = await import('./mainApp');
    const app = new MainApp({} as Document);
    app.settings = { ...app.settings, tab: 'kaala' };
    app.selected = at(2001, 6, 4, 3, 17);
    vi.spyOn(app, 'now').mockReturnValue(at(2026, 2, 9, 10, 10).getTime());
    const ctx = app.renderContext();
    expect(ctx.live).toBe(false);
    expect(ctx.now).toEqual(at(2001, 6, 4, 12));
    expect(ctx.present).toEqual(at(2026, 2, 9, 10, 10));
    expect(ctx.panchang!.vara.en).toBe(ctx.dayTimes.day.sunrise.toLocaleDateString('en-GB', { weekday: 'long' }));
    expect([ctx.month!.year, ctx.month!.month]).toEqual([2001, 6]);
  });
});

describe('the render context on a tab without a view yet', () => {
  beforeEach(() => {
    stubLocalStorage({ 'korvan.settings.v1': JSON.stringify({ tab: 'snapshot' }) });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('searches the coming sign changes only when a drawer reads them', async () => {
    const { MainApp } = await import('./mainApp');
    const app = new MainApp({} as Document);
    const compute = vi.fn(() => [] as NextChange[]);
    (app as unknown as { changes: NextChangesCache }).changes = new NextChangesCache(compute);
    const ctx = app.renderContext();
    expect(Object.keys(ctx)).toContain('changes');
    expect(compute).not.toHaveBeenCalled();
    expect(ctx.changes).toEqual([]);
    expect(ctx.changes).toEqual([]);
    expect(compute).toHaveBeenCalledTimes(1);
  });
});

describe('the save path', () => {
  const PROFILE = { id: 'p-1', name: 'A', lagnaSign: 1, moonSign: 2, updatedAt: 1 };
  beforeEach(() => {
    const settings = { tab: 'kaala', profiles: [PROFILE], activeProfile: PROFILE.id };
    stubLocalStorage({ 'korvan.settings.v1': JSON.stringify(settings) });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('keeps the months through a profile edit, drops them for a new place, and stores a sync merge without a sync', async () => {
    const { MainApp } = await import('./mainApp');
    const { patchProfile } = await import('../profiles/actions');
    const { profileHost } = await import('./profileWiring');
    const app = new MainApp({ getElementById: () => null, querySelectorAll: () => [] } as unknown as Document);
    const month = vi.fn((year: number, m: number) => wholeMonthSteps({ year, month: m } as CalendarMonth));
    (app as unknown as { months: MonthCache }).months = new MonthCache(month);
    app.render = () => void app.months.get(app.selected, app.place());
    const scheduled = vi.spyOn(app.account, 'scheduleSync').mockImplementation(() => undefined);
    app.render();
    patchProfile(profileHost(app), PROFILE.id, { name: 'B' });
    expect(app.settings.profiles?.[0].name).toBe('B');
    expect(month).toHaveBeenCalledTimes(1);
    expect(scheduled).toHaveBeenCalledTimes(1);
    const received: SyncRecord = { kind: 'profile', id: 'p-2', updatedAt: 5, payload: { name: 'Received', lagnaSign: 3, moonSign: 4 } };
    const merge = (app.account as unknown as { storeMerge(m: SyncMerge): Promise<boolean> }).storeMerge(
      mergeSyncRecords(syncListsOf(app.settings), [received]),
    );
    expect(await merge).toBe(true);
    expect(app.settings.profiles?.map((p) => p.id)).toEqual(['p-1', 'p-2']);
    expect(scheduled).toHaveBeenCalledTimes(1);
    expect(month).toHaveBeenCalledTimes(1);
    void app.save({ horaMode: 'unequal' });
    void app.save({ place: { name: 'Tokyo', lat: 35.6762, lon: 139.6503, tz: 'Asia/Tokyo' } });
    expect(month).toHaveBeenCalledTimes(3);
    await writesSettled();
  });

  it('drops the stored months when a record finds the storage full, and stores the record', async () => {
    const { MainApp } = await import('./mainApp');
    const { MONTHS_CACHE_KEY } = await import('../caches/storedMonths');
    const settings = localStorage.getItem('korvan.settings.v1')!;
    const store = stubLocalStorage({ 'korvan.settings.v1': settings, [MONTHS_CACHE_KEY]: 'x'.repeat(5_000) }, settings.length + 5_100);
    const app = new MainApp({ getElementById: () => null, querySelectorAll: () => [] } as unknown as Document);
    app.render = () => undefined;
    void app.save({ calOpen: false }, { render: false });
    await writesSettled();
    await vi.waitFor(() => expect((JSON.parse(store.getItem('korvan.settings.v1')!) as { calOpen?: boolean }).calOpen).toBe(false));
    expect(store.getItem(MONTHS_CACHE_KEY)).toBeNull();
  });
});
