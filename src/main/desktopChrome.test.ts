import { afterEach, describe, expect, it, vi } from 'vitest';
import { setupDesktopChrome, setupDesktopWidget, type DesktopHost } from './desktopChrome';
import { SETTINGS_DEFAULTS, SETTINGS_KEY, type PageState } from './settings';
import { stubLocalStorage } from '../storage/testing/localStorage';

/** A stand-in for the object the desktop program injects, in the window labelled `label`. */
function installDesktop(label: string, answers: Record<string, unknown> = {}) {
  const invoked: [string, unknown][] = [];
  const ops: [string, string | null | undefined][] = [];
  const handlers: Record<string, (p: unknown) => void> = {};
  const bridge = {
    label,
    invoke: async (cmd: string, args: unknown) => {
      invoked.push([cmd, args]);
      const a = answers[cmd];
      // eslint-disable-next-line @typescript-eslint/only-throw-error -- a fake host rejects with text, as the real one does
      if (a instanceof Error) throw a.message;
      return a ?? null;
    },
    emit: async () => null,
    window: async (op: string, l?: string | null) => (ops.push([op, l]), null),
    listen: () => () => true,
    onWindow: (what: string, h: (p: unknown) => void) => ((handlers[what] = h), () => true),
  };
  vi.stubGlobal('window', { __KORVAN__: bridge });
  return { invoked, ops, fire: (what: string, p: unknown) => handlers[what]?.(p), listening: (what: string) => what in handlers };
}

function fakeHost(settings: Partial<PageState> = {}) {
  const host = {
    settings: { ...structuredClone(SETTINGS_DEFAULTS), ...settings },
    stored: [] as unknown[],
    clock: [] as string[],
    autostart: null as boolean | null,
    save(change: unknown) {
      host.stored.push(change);
      return Promise.resolve(null);
    },
    startClock: () => host.clock.push('start'),
    stopClock: () => host.clock.push('stop'),
    setAutostartState(on: boolean) {
      host.autostart = on;
    },
  };
  return host satisfies DesktopHost;
}

/** Just enough of a document: elements by id with click listeners and `hidden`. */
function fakeDoc(win: unknown) {
  const els = new Map<string, { hidden: boolean; click?: () => void; addEventListener(t: string, f: () => void): void }>();
  for (const id of ['btn-close', 'btn-expand']) {
    const el = {
      hidden: false,
      click: undefined as (() => void) | undefined,
      addEventListener: (_t: string, f: () => void) => (el.click = f),
    };
    els.set(id, el);
  }
  return { defaultView: win, getElementById: (id: string) => els.get(id) ?? null, els } as unknown as Document & { els: typeof els };
}

/** Waits until the bridge chunks have loaded (a first import can take seconds on a busy machine) and the close button is wired. */
const wired = (doc: ReturnType<typeof fakeDoc>) =>
  vi.waitFor(() => expect(doc.els.get('btn-close')!.click).toBeTypeOf('function'), { timeout: 45_000 });

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('window buttons', () => {
  it('are hidden in a browser', () => {
    const doc = fakeDoc({});
    expect(setupDesktopChrome(fakeHost(), doc)).toBe(false);
    expect([doc.els.get('btn-close')!.hidden, doc.els.get('btn-expand')!.hidden]).toEqual([true, true]);
  });

  it('hide this window and, in the panel, open the main window', async () => {
    const d = installDesktop('panel');
    const doc = fakeDoc(window);
    expect(setupDesktopChrome(fakeHost(), doc)).toBe(true);
    await wired(doc);
    await vi.waitFor(() => expect(doc.els.get('btn-expand')!.click).toBeTypeOf('function'));
    doc.els.get('btn-close')!.click!();
    doc.els.get('btn-expand')!.click!();
    await vi.waitFor(() => expect(d.ops).toEqual([['hide', 'panel']]));
    await vi.waitFor(() => expect(d.invoked).toEqual([['open_main_window', {}]]));
    expect(doc.els.get('btn-expand')!.hidden).toBe(false);
  });

  it('leave only close in the main window, where the focus does not drive the clock', async () => {
    const d = installDesktop('main');
    const host = fakeHost();
    const doc = fakeDoc(window);
    setupDesktopChrome(host, doc);
    await vi.waitFor(() => expect(doc.els.get('btn-expand')!.hidden).toBe(true));
    d.fire('focus', false);
    expect(host.clock).toEqual([]);
  });
});

describe('the panel clock and its focus', () => {
  it('stops without the focus, except while pinned as a widget', async () => {
    const d = installDesktop('panel');
    const store = stubLocalStorage();
    const host = fakeHost();
    setupDesktopChrome(host, fakeDoc(window));
    await vi.waitFor(() => expect(d.listening('focus')).toBe(true), { timeout: 45_000 });
    d.fire('focus', true);
    d.fire('focus', false);
    // pinned by another window meanwhile: this page's copy still says false
    store.setItem(SETTINGS_KEY, JSON.stringify({ widget: true }));
    d.fire('focus', false);
    expect(host.clock).toEqual(['start', 'stop']);
  });
});

describe('widget at start', () => {
  it('pins the panel again at its stored position and stores its settled moves', async () => {
    vi.useFakeTimers();
    const d = installDesktop('panel', { autostart_enabled: true });
    const host = fakeHost({ widget: true, widgetPos: { x: 100, y: 200 } });
    await setupDesktopWidget(host);
    expect(host.autostart).toBe(true);
    expect(d.invoked.map((c) => c[0])).toEqual(['autostart_enabled', 'set_widget_mode', 'set_widget_position']);
    expect(host.stored).toEqual([]);
    d.fire('moved', { x: 5, y: 6 });
    vi.advanceTimersByTime(400);
    d.fire('moved', { x: 99999, y: 6 });
    vi.advanceTimersByTime(400);
    expect(host.stored).toEqual([{ widgetPos: { x: 5, y: 6 } }]);
  });

  it('stores the refused mode, and does nothing of the widget outside the panel', async () => {
    const refused = installDesktop('panel', { set_widget_mode: new Error('no panel') });
    const host = fakeHost({ widget: true });
    await setupDesktopWidget(host);
    expect(host.stored).toEqual([{ widget: false }]);
    expect(refused.invoked.map((c) => c[0])).not.toContain('set_widget_position');

    const main = installDesktop('main');
    await setupDesktopWidget(fakeHost({ widget: true }));
    expect(main.invoked.map((c) => c[0])).toEqual(['autostart_enabled']);
  });
});
