import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  applyWorkerUpdate,
  canUseServiceWorker,
  captureInstallPrompt,
  installHint,
  isInstalled,
  registerServiceWorker,
  type InstallFunction,
  type InstallHost,
  type WorkerHost,
} from '.';

const inDesktop = () => ((globalThis as { window?: unknown }).window = { __KORVAN__: {} });
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

/** A worker that can be moved through its states. */
class FakeWorker extends EventTarget {
  state = 'installing';
  posted: unknown[] = [];
  postMessage(m: unknown) {
    this.posted.push(m);
  }
  to(state: string) {
    this.state = state;
    this.dispatchEvent(new Event('statechange'));
  }
}

/** A page with a service worker container; `controlled` gives it a controller from the start. */
function fakePage({ secure = true, hostname = 'example.org', controlled = false, waiting = false, fails = false } = {}) {
  const reg = Object.assign(new EventTarget(), {
    waiting: waiting ? new FakeWorker() : null,
    installing: null as FakeWorker | null,
  });
  const container = Object.assign(new EventTarget(), {
    controller: controlled ? new FakeWorker() : null,
    register: vi.fn(async () => {
      if (fails) throw new Error('refused');
      return reg;
    }),
  });
  const reload = vi.fn();
  const win = {
    navigator: { serviceWorker: container },
    isSecureContext: secure,
    location: { hostname, reload },
    document: { baseURI: `https://${hostname}/app/index.html?tab=kaala` },
  } as unknown as WorkerHost;
  /** A new worker is found and installs. */
  const found = () => {
    const w = new FakeWorker();
    reg.installing = w;
    reg.dispatchEvent(new Event('updatefound'));
    w.to('installed');
    reg.installing = null;
    reg.waiting = w;
    return w;
  };
  return { win, reg: reg as unknown as ServiceWorkerRegistration, container, reload, found };
}

describe('where a service worker may run', () => {
  it.each([
    ['a secure page', { secure: true }, true],
    ['plain web on localhost', { secure: false, hostname: 'localhost' }, true],
    ['plain web elsewhere', { secure: false, hostname: '192.168.1.5' }, false],
  ])('%s: %s', (_name, opts, want) => {
    expect(canUseServiceWorker(fakePage(opts).win)).toBe(want);
  });

  it('never without service workers or inside the desktop program', async () => {
    const bare = { ...fakePage().win, navigator: {} } as WorkerHost;
    expect(canUseServiceWorker(bare)).toBe(false);
    const page = fakePage();
    inDesktop();
    expect(canUseServiceWorker(page.win)).toBe(false);
    expect(await registerServiceWorker({ onUpdate: vi.fn() }, page.win)).toBeNull();
    expect(page.container.register).not.toHaveBeenCalled();
  });
});

describe('registerServiceWorker', () => {
  it('registers sw.js at the app root with its scope, from a deep path too', async () => {
    const page = fakePage();
    expect(await registerServiceWorker({ onUpdate: vi.fn() }, page.win)).toBe(page.reg);
    expect(page.container.register).toHaveBeenCalledWith('https://example.org/sw.js', { scope: '/' });
  });

  it('answers null when registration fails, or on plain web away from localhost', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await registerServiceWorker({ onUpdate: vi.fn() }, fakePage({ fails: true }).win)).toBeNull();
    const plain = fakePage({ secure: false, hostname: 'korvan.lan' });
    expect(await registerServiceWorker({ onUpdate: vi.fn() }, plain.win)).toBeNull();
    expect(plain.container.register).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledOnce();
    warn.mockRestore();
  });

  it('a first install is no update; a later version found under a controller is', async () => {
    const page = fakePage();
    const onUpdate = vi.fn();
    await registerServiceWorker({ onUpdate }, page.win);
    page.found();
    expect(onUpdate).not.toHaveBeenCalled();
    page.container.controller = new FakeWorker();
    page.found();
    expect(onUpdate).toHaveBeenCalledExactlyOnceWith(page.reg);
  });

  it('reports a worker already waiting at registration while another controls the page', async () => {
    const onUpdate = vi.fn();
    await registerServiceWorker({ onUpdate }, fakePage({ controlled: true, waiting: true }).win);
    expect(onUpdate).toHaveBeenCalledOnce();
    const unc = vi.fn();
    await registerServiceWorker({ onUpdate: unc }, fakePage({ controlled: false, waiting: true }).win);
    expect(unc).not.toHaveBeenCalled();
  });
});

describe('applyWorkerUpdate', () => {
  it('asks the waiting worker to skip waiting and reloads once on the change of controller', () => {
    const page = fakePage({ controlled: true, waiting: true });
    const waiting = page.reg.waiting as unknown as FakeWorker;
    expect(applyWorkerUpdate(page.reg, page.win)).toBe(true);
    expect(waiting.posted).toEqual(['skip-waiting']);
    expect(page.reload).not.toHaveBeenCalled();
    page.container.dispatchEvent(new Event('controllerchange'));
    page.container.dispatchEvent(new Event('controllerchange'));
    expect(page.reload).toHaveBeenCalledOnce();
  });

  it('does nothing without a waiting worker', () => {
    const page = fakePage({ controlled: true });
    expect(applyWorkerUpdate(page.reg, page.win)).toBe(false);
    page.container.dispatchEvent(new Event('controllerchange'));
    expect(page.reload).not.toHaveBeenCalled();
  });
});

describe('isInstalled and installHint', () => {
  const host = (modes: string[], standalone?: boolean): InstallHost => ({
    navigator: { userAgent: '', maxTouchPoints: 0, standalone },
    matchMedia: (q) => ({ matches: modes.some((m) => q === `(display-mode: ${m})`) }),
    addEventListener: () => {},
  });

  it.each([
    [['standalone'], undefined, true],
    [['window-controls-overlay'], undefined, true],
    [['minimal-ui'], undefined, false],
    [['browser'], true, true],
    [[], undefined, false],
  ])('display modes %j, home-screen flag %s: %s', (modes, standalone, want) => {
    expect(isInstalled(host(modes, standalone))).toBe(want);
  });

  it.each([
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148', 0, 'Share → Add to Home Screen'],
    ['Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X) FxiOS/120.0', 5, 'Share → Add to Home Screen'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15', 5, 'Share → Add to Home Screen'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15', 0, null],
    ['Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0', 0, 'Menu → Install'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/126.0 Safari/537.36', 0, null],
  ])('%s with %i touch points: %s', (userAgent, maxTouchPoints, want) => {
    expect(installHint({ userAgent, maxTouchPoints })).toBe(want);
  });
});

describe('captureInstallPrompt', () => {
  function offerPage() {
    const target = new EventTarget();
    const win: InstallHost = {
      navigator: { userAgent: '', maxTouchPoints: 0 },
      addEventListener: (t, l) => target.addEventListener(t, l),
    };
    const offer = (outcome = 'accepted') => {
      const e = Object.assign(new Event('beforeinstallprompt', { cancelable: true }), {
        prompt: vi.fn(async () => {}),
        userChoice: Promise.resolve({ outcome }),
      });
      target.dispatchEvent(e);
      return e;
    };
    return { win, offer, installed: () => target.dispatchEvent(new Event('appinstalled')) };
  }

  it('keeps the offer, suppressing the browser prompt, and answers the outcome once', async () => {
    const p = offerPage();
    const seen: (InstallFunction | null)[] = [];
    captureInstallPrompt((f) => seen.push(f), p.win);
    const e = p.offer('dismissed');
    expect(e.defaultPrevented).toBe(true);
    expect(seen).toHaveLength(1);
    const install = seen[0] as InstallFunction;
    expect(await install()).toBe('dismissed');
    expect(e.prompt).toHaveBeenCalledOnce();
    expect(seen.at(-1)).toBeNull();
    expect(await install()).toBe('unavailable');
    expect(e.prompt).toHaveBeenCalledOnce();
  });

  it('forgets the offer when the app is installed some other way', async () => {
    const p = offerPage();
    const seen: (InstallFunction | null)[] = [];
    captureInstallPrompt((f) => seen.push(f), p.win);
    p.offer();
    p.installed();
    expect(seen.at(-1)).toBeNull();
    expect(await (seen[0] as InstallFunction)()).toBe('unavailable');
  });

  it('captures nothing inside the desktop program', () => {
    const p = offerPage();
    const cb = vi.fn();
    inDesktop();
    captureInstallPrompt(cb, p.win);
    expect(p.offer().defaultPrevented).toBe(false);
    expect(cb).not.toHaveBeenCalled();
  });
});
