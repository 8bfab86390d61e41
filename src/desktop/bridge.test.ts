import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  isAutostartEnabled,
  isPanelWindow,
  isSaneWidgetPos,
  onPanelMoved,
  setAutostart,
  setWidgetMode,
  switchAutostart,
  type BridgeChunks,
  type WidgetPos,
} from './bridge';

type Call = [string, Record<string, unknown> | undefined];

/** Fake chunks: records the commands sent; `refuse` lists the commands that reject. */
function fakeDesktop(label: string, refuse: string[] = [], answers: Record<string, unknown> = {}) {
  const calls: Call[] = [];
  let moved: ((p: WidgetPos) => void) | null = null;
  const settles = new Set<() => Promise<unknown>>();
  let stopped = 0;
  const chunks: BridgeChunks = {
    invoke: async () => async (cmd, args) => {
      calls.push([cmd, args]);
      // eslint-disable-next-line @typescript-eslint/only-throw-error -- a fake host rejects with text, as the real one does
      if (refuse.includes(cmd)) throw `refused ${cmd}`;
      return answers[cmd] ?? null;
    },
    currentWindow: async () => ({
      label,
      onMoved: async (h) => {
        moved = h;
        return () => void stopped++;
      },
    }),
    onSettle: (wait) => {
      settles.add(wait);
      return () => void settles.delete(wait);
    },
  };
  (globalThis as { window?: unknown }).window = { __KORVAN__: {} };
  const settle = () => Promise.all([...settles].map((wait) => wait()));
  return { calls, chunks, move: (p: WidgetPos) => moved?.(p), settle, stopped: () => stopped };
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.useRealTimers();
});

describe('outside the desktop', () => {
  it('answers false everywhere and loads nothing', async () => {
    const load = vi.fn();
    const chunks = { invoke: load, currentWindow: load } as unknown as BridgeChunks;
    expect(await setWidgetMode(true, { x: 1, y: 2 }, chunks)).toBe(false);
    expect(await isAutostartEnabled(chunks)).toBe(false);
    expect(await setAutostart(true, chunks)).toBe(false);
    expect(await isPanelWindow(chunks)).toBe(false);
    const stop = await onPanelMoved(() => {}, chunks);
    stop();
    expect(load).not.toHaveBeenCalled();
  });
});

describe('isSaneWidgetPos', () => {
  it.each([
    [{ x: 10, y: -20 }, true],
    [{ x: 31999, y: -31999 }, true],
    [{ x: 32000, y: 0 }, false],
    [{ x: 0, y: -32000 }, false],
    [{ x: NaN, y: 0 }, false],
    [{ x: Infinity, y: 0 }, false],
    [{ x: '5', y: 0 }, false],
    [null, false],
    [undefined, false],
  ])('%j → %s', (pos, sane) => expect(isSaneWidgetPos(pos)).toBe(sane));
});

describe('setWidgetMode', () => {
  it('pins and moves to a usable position', async () => {
    const d = fakeDesktop('panel');
    expect(await setWidgetMode(true, { x: 40, y: 50 }, d.chunks)).toBe(true);
    expect(d.calls).toEqual([
      ['set_widget_mode', { on: true }],
      ['set_widget_position', { x: 40, y: 50 }],
    ]);
  });

  it('only switches the mode without a position, with an unusable one, or when releasing', async () => {
    for (const [on, pos] of [
      [true, null],
      [true, { x: 40000, y: 0 }],
      [false, { x: 1, y: 2 }],
    ] as const) {
      const d = fakeDesktop('panel');
      expect(await setWidgetMode(on, pos, d.chunks)).toBe(on);
      expect(d.calls.map((c) => c[0])).toEqual(['set_widget_mode']);
    }
  });

  it('answers true when the position is refused, false when the mode is', async () => {
    const offScreen = fakeDesktop('panel', ['set_widget_position']);
    expect(await setWidgetMode(true, { x: 9000, y: 9000 }, offScreen.chunks)).toBe(true);
    const noPanel = fakeDesktop('main', ['set_widget_mode']);
    expect(await setWidgetMode(true, { x: 1, y: 1 }, noPanel.chunks)).toBe(false);
    expect(noPanel.calls).toHaveLength(1);
  });
});

describe('autostart', () => {
  it('reads the state back after a change, also after a refused write', async () => {
    const ok = fakeDesktop('main', [], { autostart_enabled: true });
    expect(await setAutostart(true, ok.chunks)).toBe(true);
    expect(ok.calls.map((c) => c[0])).toEqual(['set_autostart', 'autostart_enabled']);
    const refused = fakeDesktop('main', ['set_autostart'], { autostart_enabled: false });
    expect(await setAutostart(true, refused.chunks)).toBe(false);
    const told = await switchAutostart(true, fakeDesktop('main', ['set_autostart'], { autostart_enabled: false }).chunks);
    expect(told.on).toBe(false);
    expect(told.refused).toBe('refused set_autostart');
    expect(await switchAutostart(true, ok.chunks)).toEqual({ on: true, refused: null });
    const unreadable = fakeDesktop('main', ['autostart_enabled']);
    expect(await isAutostartEnabled(unreadable.chunks)).toBe(false);
  });
});

describe('panel window and its moves', () => {
  beforeEach(() => vi.useFakeTimers());

  it('knows the panel by its label', async () => {
    expect(await isPanelWindow(fakeDesktop('panel').chunks)).toBe(true);
    expect(await isPanelWindow(fakeDesktop('main').chunks)).toBe(false);
  });

  it('reports a drag once, 400 ms after the last move, and stops cleanly', async () => {
    const d = fakeDesktop('panel');
    const seen: WidgetPos[] = [];
    const stop = await onPanelMoved((p) => seen.push(p), d.chunks);
    d.move({ x: 1, y: 1 });
    vi.advanceTimersByTime(300);
    d.move({ x: 5, y: 6 });
    vi.advanceTimersByTime(399);
    expect(seen).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(seen).toEqual([{ x: 5, y: 6 }]);
    d.move({ x: 7, y: 8 });
    stop();
    vi.advanceTimersByTime(1000);
    expect(seen).toHaveLength(1);
    expect(d.stopped()).toBe(1);
  });

  it('reports a move still settling at once when the program ends, and only once', async () => {
    const d = fakeDesktop('panel');
    const seen: WidgetPos[] = [];
    const stop = await onPanelMoved((p) => seen.push(p), d.chunks);
    await d.settle();
    expect(seen).toEqual([]);
    d.move({ x: 3, y: 4 });
    vi.advanceTimersByTime(100);
    await d.settle();
    expect(seen).toEqual([{ x: 3, y: 4 }]);
    vi.advanceTimersByTime(1000);
    await d.settle();
    expect(seen).toHaveLength(1);
    stop();
    d.move({ x: 9, y: 9 });
    await d.settle();
    expect(seen).toHaveLength(1);
  });
});
