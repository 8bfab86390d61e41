import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import { loadHosts, pagePolicy } from './config/hosts.mjs';
import { appVersion } from './config/version.mjs';
import { FONT_URL, pageFilesPlugin } from './tools/web/page-files.mjs';
import { serviceWorkerPlugin } from './tools/web/service-worker.mjs';
import { zoneFilesPlugin, zonePrefix } from './tools/web/zone-pack.mjs';

const hosts = loadHosts();
const version = appVersion();

/** Writes the page's content security policy into index.html from the host record. */
function pagePolicyPlugin(): Plugin {
  return {
    name: 'korvan-page-policy',
    transformIndexHtml(html) {
      return html.replace('%KORVAN_CSP%', pagePolicy(hosts));
    },
  };
}

export default defineConfig({
  // Absolute addresses: the servers answer the page at any path (a deep link),
  // where relative ones would miss. A build for a sub-folder passes --base=/folder/.
  base: '/',
  define: {
    __KORVAN_HOSTS__: JSON.stringify(hosts),
    __KORVAN_VERSION__: JSON.stringify(version),
    __KORVAN_ZONES__: JSON.stringify(zonePrefix()),
  },
  plugins: [pagePolicyPlugin(), pageFilesPlugin(), zoneFilesPlugin(), serviceWorkerPlugin({ version })],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // The stylesheet's font addresses point at the fixed-name copies in fonts/.
    rolldownOptions: { external: [FONT_URL] },
  },
  test: {
    include: ['src/**/*.test.ts', 'tools/**/*.test.ts', 'config/**/*.test.ts'],
    // Several tests work through thousands of charts or days: on a loaded or a
    // two-core machine one takes many times what it takes on an idle one.
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
