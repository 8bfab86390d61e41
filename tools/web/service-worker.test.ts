import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { cacheName, precacheList, serviceWorkerSource, worker } from './service-worker.mjs';

const ORIGIN = 'https://app.example';
const BASE = `${ORIGIN}/korvan/sw.js`;

/** Cache storage keyed by absolute address; relative addresses resolve against the worker. */
class FakeCache {
  readonly entries = new Map<string, Response>();
  private key(r: Request | string) {
    return new URL(typeof r === 'string' ? r : r.url, BASE).href;
  }
  async addAll(reqs: Request[]) {
    for (const r of reqs) this.entries.set(this.key(r), new Response(`file ${this.key(r)}`));
  }
  async put(r: Request, res: Response) {
    this.entries.set(this.key(r), res);
  }
  async match(r: Request | string, opts: { ignoreSearch?: boolean } = {}) {
    const want = new URL(this.key(r));
    for (const [k, v] of this.entries) {
      const u = new URL(k);
      if (opts.ignoreSearch) u.search = want.search;
      if (u.href === want.href) return v.clone();
    }
    return undefined;
  }
}

/** The worker's global scope: caches, clients, a network answering from `net`, and events to dispatch. */
function workerScope(net: Record<string, Response> = {}) {
  const stores = new Map<string, FakeCache>();
  const listeners = new Map<string, (e: unknown) => void>();
  const fetched: string[] = [];
  const scope = {
    location: new URL(BASE),
    skipped: 0,
    claimed: 0,
    caches: {
      open: async (n: string) => stores.get(n) ?? stores.set(n, new FakeCache()).get(n)!,
      keys: async () => [...stores.keys()],
      delete: async (n: string) => stores.delete(n),
    },
    clients: { claim: async () => void scope.claimed++ },
    skipWaiting: () => void scope.skipped++,
    fetch: async (r: Request) => {
      fetched.push(r.url);
      const a = net[r.url];
      if (!a) throw new TypeError('offline');
      const res = a.clone();
      // what the browser reports for an answer of the worker's own origin
      return Object.defineProperty(res, 'type', { value: 'basic' });
    },
    addEventListener: (t: string, l: (e: unknown) => void) => listeners.set(t, l),
  };
  /** Dispatches an event; answers what it waited on and what it answered (undefined: left to the browser). */
  async function dispatch(type: string, fields: Record<string, unknown> = {}) {
    const waits: Promise<unknown>[] = [];
    let answer: Promise<Response> | undefined;
    listeners.get(type)!({
      ...fields,
      waitUntil: (p: Promise<unknown>) => waits.push(p),
      respondWith: (p: Promise<Response>) => (answer = p),
    });
    const response = answer ? await answer : undefined;
    await Promise.all(waits);
    return response;
  }
  return { scope, stores, fetched, dispatch };
}

const PRECACHE = ['./', './index.html', './assets/index-a1.js'];
const CACHE = cacheName('1.6.0');

async function installed(net = {}) {
  const w = workerScope(net);
  worker(w.scope, CACHE, 'korvan-v', PRECACHE);
  await w.dispatch('install');
  return w;
}

const get = (url: string, init: RequestInit & { navigate?: boolean } = {}) => {
  const r = new Request(url, init);
  // Request() refuses mode "navigate"; the browser makes these itself.
  return init.navigate ? Object.defineProperty(r, 'mode', { value: 'navigate' }) : r;
};

describe('the built worker', () => {
  it('lists every built file once, the page first, never itself, source maps or the zone chunks', () => {
    const files = [
      'icons/icon-192.png',
      'sw.js',
      'fonts/inter-400.woff2',
      'assets/core-x.js',
      'manifest.webmanifest',
      'assets/index-y.js',
      'assets/index-z.css',
      'index.html',
      'assets/index-y.js.map',
      'icons/icon-192.png',
      'zones/k1/index.bin',
      'zones/k1/0.bin',
      'zones/k1/17.bin',
    ];
    expect(precacheList(files, 'assets/index-y.js')).toEqual([
      './',
      './index.html',
      './assets/index-z.css',
      './assets/index-y.js',
      './assets/core-x.js',
      './fonts/inter-400.woff2',
      './manifest.webmanifest',
      './icons/icon-192.png',
      './zones/k1/index.bin',
    ]);
  });

  it('is plain script text that names its cache and files', () => {
    const src = serviceWorkerSource('korvan-v2.0.0', ['./', './index.html']);
    expect(src).toContain('(self, "korvan-v2.0.0", "korvan-v", [');
    // eslint-disable-next-line @typescript-eslint/no-implied-eval -- compiles the generated worker (never runs it) to prove it is valid script
    expect(() => new Function('self', src)).not.toThrow();
  });

  it('stores every precache path at install and waits to be told before taking over', async () => {
    const w = await installed();
    expect([...w.stores.keys()]).toEqual([CACHE]);
    expect([...w.stores.get(CACHE)!.entries.keys()]).toEqual([
      `${ORIGIN}/korvan/`,
      `${ORIGIN}/korvan/index.html`,
      `${ORIGIN}/korvan/assets/index-a1.js`,
    ]);
    expect(w.scope.skipped).toBe(0);
    await w.dispatch('message', { data: 'something else' });
    expect(w.scope.skipped).toBe(0);
    await w.dispatch('message', { data: 'skip-waiting' });
    expect(w.scope.skipped).toBe(1);
  });

  it('activation deletes only this application’s older caches, then claims the pages', async () => {
    const w = await installed();
    for (const n of ['korvan-v1.5.2', 'korvan-v1.6.0-rc.1', 'someone-else']) await w.scope.caches.open(n);
    await w.dispatch('activate');
    expect([...w.stores.keys()]).toEqual([CACHE, 'someone-else']);
    expect(w.scope.claimed).toBe(1);
  });

  it('answers every navigation with the cached page, whatever the query', async () => {
    const w = await installed();
    for (const url of [`${ORIGIN}/korvan/?tab=journal`, `${ORIGIN}/korvan/`, `${ORIGIN}/korvan/anything`]) {
      const res = await w.dispatch('fetch', { request: get(url, { navigate: true }) });
      expect(await res!.text()).toBe(`file ${ORIGIN}/korvan/`);
    }
    expect(w.fetched).toEqual([]);
  });

  it('serves built files from the cache and stores same-origin successes of the network only', async () => {
    const w = await installed({
      [`${ORIGIN}/korvan/late.js`]: new Response('late'),
      [`${ORIGIN}/korvan/missing.js`]: new Response('no', { status: 404 }),
    });
    const hit = await w.dispatch('fetch', { request: get(`${ORIGIN}/korvan/assets/index-a1.js`) });
    expect(await hit!.text()).toBe(`file ${ORIGIN}/korvan/assets/index-a1.js`);
    expect(w.fetched).toEqual([]);
    expect(await (await w.dispatch('fetch', { request: get(`${ORIGIN}/korvan/late.js`) }))!.text()).toBe('late');
    expect((await w.dispatch('fetch', { request: get(`${ORIGIN}/korvan/missing.js`) }))!.status).toBe(404);
    const kept = [...w.stores.get(CACHE)!.entries.keys()];
    expect(kept).toContain(`${ORIGIN}/korvan/late.js`);
    expect(kept).not.toContain(`${ORIGIN}/korvan/missing.js`);
  });

  it('leaves other origins and non-GET requests to the network, never answered from the cache', async () => {
    const w = await installed();
    const cache = await w.scope.caches.open(CACHE);
    await cache.put(new Request('https://photon.example/api?q=Pune'), new Response('stale'));
    expect(await w.dispatch('fetch', { request: get('https://photon.example/api?q=Pune') })).toBeUndefined();
    expect(await w.dispatch('fetch', { request: get(`${ORIGIN}/korvan/index.html`, { method: 'POST', body: 'x' }) })).toBeUndefined();
    expect(w.fetched).toEqual([]);
  });
});

describe('the web app manifest', () => {
  const manifest = JSON.parse(readFileSync(new URL('../../public/manifest.webmanifest', import.meta.url), 'utf8')) as Record<
    string,
    unknown
  >;
  const icon = (src: string, sizes: string, purpose: string) => ({ src, sizes, type: 'image/png', purpose });
  const shortcutIcon = [{ src: 'icons/icon-192.png', sizes: '192x192', type: 'image/png' }];

  it('holds every field of the table, in its order', () => {
    expect(Object.entries(manifest)).toEqual(
      Object.entries({
        name: 'KORVAN — Vedic sky & time',
        short_name: 'KORVAN',
        description:
          'A sidereal Vedic sky, time and journal console. Positions, panchang, transit kundli and dasha, computed on the device.',
        id: '/',
        start_url: './',
        scope: './',
        display: 'standalone',
        display_override: ['window-controls-overlay', 'standalone', 'minimal-ui'],
        orientation: 'any',
        background_color: '#0b0d08',
        theme_color: '#0b0d08',
        categories: ['utilities', 'lifestyle', 'education'],
        lang: 'en',
        dir: 'ltr',
        icons: [
          icon('icons/icon-192.png', '192x192', 'any'),
          icon('icons/icon-512.png', '512x512', 'any'),
          icon('icons/icon-maskable-192.png', '192x192', 'maskable'),
          icon('icons/icon-maskable-512.png', '512x512', 'maskable'),
        ],
        shortcuts: [
          { name: 'Kaala — panchang and the day dial', short_name: 'Kaala', url: './?tab=kaala', icons: shortcutIcon },
          { name: 'Journal', short_name: 'Journal', url: './?tab=journal', icons: shortcutIcon },
        ],
      }),
    );
  });
});
