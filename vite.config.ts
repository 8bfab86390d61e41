import { defineConfig, type Plugin } from 'vite';
import { loadHosts, pagePolicy } from './config/hosts.mjs';

const hosts = loadHosts();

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
  base: './',
  define: { __KORVAN_HOSTS__: JSON.stringify(hosts) },
  plugins: [pagePolicyPlugin()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
  test: {
    include: ['src/**/*.test.ts', 'tools/**/*.test.ts', 'config/**/*.test.ts'],
  },
});
