// Build step for the offline web app's service worker: sw.js is written from
// the build's own file list, so its cache always holds exactly the files of
// this build, under a cache name that changes with the version.

/** Every cache this application makes starts with this; activation leaves other names alone. */
export const CACHE_PREFIX = 'korvan-v';

/** The cache name of one version: "korvan-v" and the version text. */
export function cacheName(version) {
  return CACHE_PREFIX + version;
}

/** The file the worker is written to; it never lists itself. */
export const WORKER_FILE = 'sw.js';

// Precache order: the page, its stylesheet, its entry script, the other
// scripts, the fonts, the manifest, the icons; anything else last.
function rank(file, entry) {
  if (file === 'index.html') return 0;
  if (file.startsWith('assets/') && file.endsWith('.css')) return 1;
  if (file === entry) return 2;
  if (file.startsWith('assets/')) return 3;
  if (file.startsWith('fonts/')) return 4;
  if (file === 'manifest.webmanifest') return 5;
  if (file.startsWith('icons/')) return 6;
  return 7;
}

/**
 * Files left out of the precache: the zone boundaries' chunks, some MB in all
 * of which one lookup needs one. Fetched when online, the fetch handler keeps
 * each in the cache; their index is precached.
 */
export const ON_DEMAND = /^zones\/[^/]+\/\d+\.bin$/;

/**
 * The precache list of a build: "./" first, then every built file (paths
 * under the output folder) except the worker itself and the ON_DEMAND ones,
 * each as "./" + path.
 * @param files built file paths, "/"-separated, relative to the output folder
 * @param entry the page's entry script among them
 */
export function precacheList(files, entry) {
  const own = [...new Set(files)].filter((f) => f !== WORKER_FILE && !f.endsWith('.map') && !ON_DEMAND.test(f));
  own.sort((a, b) => rank(a, entry) - rank(b, entry) || (a < b ? -1 : a > b ? 1 : 0));
  return ['./', ...own.map((f) => './' + f)];
}

/**
 * The worker itself, run in the service worker's global scope. It is written
 * into sw.js as source text, so it may use nothing from this module.
 * @param scope the worker's global scope (self)
 * @param CACHE this version's cache name
 * @param PREFIX the prefix of every cache name of this application
 * @param PRECACHE the paths stored at install, relative to the worker
 */
export function worker(scope, CACHE, PREFIX, PRECACHE) {
  scope.addEventListener('install', (event) => {
    // Fetched past the HTTP cache: a stale page or manifest must not enter a new version's cache.
    event.waitUntil(
      scope.caches
        .open(CACHE)
        .then((cache) => cache.addAll(PRECACHE.map((p) => new Request(new URL(p, scope.location.href), { cache: 'reload' })))),
    );
    // No skipWaiting here: a worker taking over at once would swap the files
    // under a page whose script is already running. The page asks for it.
  });

  scope.addEventListener('message', (event) => {
    if (event.data === 'skip-waiting') scope.skipWaiting();
  });

  scope.addEventListener('activate', (event) => {
    event.waitUntil(
      scope.caches
        .keys()
        .then((names) => Promise.all(names.filter((n) => n !== CACHE && n.startsWith(PREFIX)).map((n) => scope.caches.delete(n))))
        .then(() => scope.clients.claim()),
    );
  });

  scope.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET') return;
    if (new URL(request.url).origin !== scope.location.origin) return;
    if (request.mode === 'navigate') {
      // Every route is the same document: the cached page, whatever the query.
      event.respondWith(
        scope.caches
          .open(CACHE)
          .then((cache) => cache.match('./', { ignoreSearch: true }))
          .then((hit) => hit || scope.fetch(request)),
      );
      return;
    }
    event.respondWith(
      scope.caches.open(CACHE).then((cache) =>
        cache.match(request).then((hit) => {
          if (hit) return hit;
          return scope.fetch(request).then((response) => {
            if (response.ok && response.type === 'basic') event.waitUntil(cache.put(request, response.clone()));
            return response;
          });
        }),
      ),
    );
  });
}

/** The text of sw.js for one cache name and precache list. */
export function serviceWorkerSource(cache, precache) {
  return (
    '// Generated at build time: the offline cache of this build.\n' +
    `(${worker.toString()})(self, ${JSON.stringify(cache)}, ${JSON.stringify(CACHE_PREFIX)}, ${JSON.stringify(precache, null, 1)});\n`
  );
}

/**
 * Vite plugin: writes sw.js into the build from the files the build emits
 * (and the public folder's copies), cache named after `version`.
 * @param options version: the application's version text
 */
export function serviceWorkerPlugin({ version }) {
  let publicFiles = [];
  return {
    name: 'korvan-service-worker',
    apply: 'build',
    async configResolved(config) {
      publicFiles = config.publicDir && config.build.copyPublicDir ? await listFiles(config.publicDir) : [];
    },
    generateBundle: {
      // after every other plugin has emitted its files
      order: 'post',
      handler(_options, bundle) {
        const entry = Object.values(bundle).find((f) => f.type === 'chunk' && f.isEntry)?.fileName;
        const files = [...Object.keys(bundle), ...publicFiles];
        this.emitFile({
          type: 'asset',
          fileName: WORKER_FILE,
          source: serviceWorkerSource(cacheName(version), precacheList(files, entry)),
        });
      },
    },
  };
}

async function listFiles(dir) {
  const { readdir } = await import('node:fs/promises');
  const { join, relative, sep } = await import('node:path');
  try {
    const entries = await readdir(dir, { recursive: true, withFileTypes: true });
    return entries
      .filter((e) => e.isFile())
      .map((e) =>
        relative(dir, join(e.parentPath ?? e.path, e.name))
          .split(sep)
          .join('/'),
      );
  } catch {
    return [];
  }
}
