import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NextChange } from '../engine';
import { memoryStorage } from '../storage/memoryStorage';
import { NextChangesCache } from './caches';

const at = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m, d, h, min, 0, 0);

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

  it("holds the five common fields on the Journal tab and adds each tab's own", async () => {
    const { MainApp } = await import('./mainApp');
    const app = new MainApp({} as Document);
    const fields = () => Object.keys(app.renderContext()).sort();
    expect(fields()).toEqual(['d', 'live', 'now', 'snap', 'tz']);
    app.settings = { ...app.settings, tab: 'personal' };
    expect(fields()).toEqual(['changes', 'clock', 'd', 'generic', 'live', 'now', 'p', 'snap', 'tz']);
    app.settings = { ...app.settings, tab: 'kaala' };
    expect(fields()).toEqual(['d', 'live', 'month', 'now', 'panchang', 'snap', 'tz']);
  });

  it("reads another day at its local noon, with the vara of that day's sunrise", async () => {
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

describe('the render context on a tab without a view yet', () => {
  beforeEach(() => {
    vi.stubGlobal('localStorage', memoryStorage({ 'korvan.settings.v1': JSON.stringify({ tab: 'snapshot' }) }));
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
