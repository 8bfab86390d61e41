// ESLint for the web application, its tests, benchmarks and build helpers.
// `make lint` runs it; formatting is Prettier's, so no style rules here.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import boundaries from 'eslint-plugin-boundaries';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// The service folders: small, each one concern, usable from every layer above analysis/.
const SERVICES = ['format', 'dom', 'storage', 'places', 'profiles', 'account', 'update', 'desktop', 'bridge', 'pwa', 'learn', 'config'];

// lib/: the small pure helpers at the bottom (English ordinals and lists, the
// plain-record test), which import nothing and every folder may import.
const BOTTOM = ['lib'];

// The tabs, one folder each under tabs/ (what the tab draws and, where it has one, its record):
// each is a layer of its own, so that no tab imports another.
const TABS = ['snapshot', 'personal', 'kaala', 'settings', 'journal', 'combine'].map((tab) => `tabs/${tab}`);

// What each folder of src/ may import, besides itself and lib/. This is the README's "Layout":
// lib ← engine ← analysis ← drawings ← tabs ← caches ← main, and the service folders import
// only each other and engine/. Type-only imports count like any other.
const LAYERS = {
  engine: [],
  analysis: ['engine'],
  drawings: ['engine', 'analysis', ...SERVICES],
  ...Object.fromEntries(TABS.map((tab) => [tab, ['engine', 'analysis', 'drawings', ...SERVICES]])),
  // the frame's caches of computed days, in memory and kept across loads, in the tabs' table types
  caches: ['engine', 'analysis', ...TABS, ...SERVICES],
  main: ['engine', 'analysis', 'drawings', ...TABS, 'caches', ...SERVICES],
  ...Object.fromEntries(SERVICES.map((s) => [s, ['engine', ...SERVICES]])),
  // the learning panel's generated topics read the chart analysis' tables
  learn: ['engine', 'analysis', ...SERVICES],
  // the profile editor's status line reads a profile's running dasha
  profiles: ['engine', 'analysis', ...SERVICES],
};
const MAY_IMPORT = {
  lib: [],
  ...Object.fromEntries(Object.entries(LAYERS).map(([type, allowed]) => [type, [...BOTTOM, ...allowed]])),
};

const layerElements = Object.keys(MAY_IMPORT).map((type) => ({ type, pattern: `src/${type}`, partialMatch: false }));
// The files of the folders in the table: a file elsewhere in src/ has no category, so that
// no-unknown-files reports it (a file pattern alone would count as recognising it).
const PLACED = `src/{${Object.keys(MAY_IMPORT).join(',')}}/**`;

const layerPolicies = [
  ...Object.entries(MAY_IMPORT).map(([type, allowed]) => ({
    from: { element: { type } },
    allow: { to: { element: { types: { anyOf: [type, ...allowed] } } } },
  })),
  // src/main.ts, the page's entry, only starts the frame.
  { from: { file: { categories: 'entry' } }, allow: { to: { element: { type: 'main' } } } },
];

// raw() takes only constant markup (see the rule for src/ below).
const RAW_TAKES_CONSTANTS = {
  selector:
    'CallExpression[callee.name="raw"]:not([arguments.0.type="Literal"]):not([arguments.0.type="TemplateLiteral"][arguments.0.expressions.length=0])',
  message: 'raw() takes only constant markup: build markup with html`` (it escapes every value) and return SafeHtml.',
};

// The folders below main/ that never read the clock, and the reads they may not make.
const TIMELESS = ['lib', 'engine', 'analysis', 'drawings', 'tabs', 'caches'];
const CLOCK_MESSAGE = 'no clock read below main/: the instant is an argument (a Date) that the frame passes.';
const NO_CLOCK_READS = [
  { selector: 'CallExpression[callee.object.name="Date"][callee.property.name="now"]', message: CLOCK_MESSAGE },
  { selector: 'NewExpression[callee.name="Date"][arguments.length=0]', message: CLOCK_MESSAGE },
];

const TS_FILES = ['**/*.ts', '**/*.mts'];
const JS_FILES = ['**/*.mjs', '**/*.js'];

export default defineConfig(
  {
    ignores: ['dist/', 'build/', 'build-*/', 'node_modules/', 'e2e/out/', 'tools/tests/fixture/', 'public/'],
  },
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
  },
  js.configs.recommended,

  // TypeScript, type-aware: every .ts file is checked against its tsconfig.
  {
    files: TS_FILES,
    extends: [tseslint.configs.recommendedTypeChecked],
    languageOptions: {
      parserOptions: {
        // The page's code, and what runs in node (benchmarks, build-helper tests, the .d.mts beside the .mjs helpers).
        project: ['./tsconfig.json', './tsconfig.node.json'],
        tsconfigRootDir: import.meta.dirname,
      },
    },
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' }],
      '@typescript-eslint/consistent-type-imports': ['error', { fixStyle: 'inline-type-imports' }],
      // An async function that never awaits is the plain way to meet a promise-returning
      // contract (fakes of the host, listener registrations); floating and misused promises are still caught.
      '@typescript-eslint/require-await': 'off',
    },
  },

  // Node's scripts: e2e tests and their harness, build helpers, config readers, the local server.
  {
    files: JS_FILES,
    languageOptions: { globals: { ...globals.node } },
    rules: {
      'no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' }],
    },
  },
  // End-to-end tests hand functions to the browser to run in the page (page.evaluate).
  {
    files: ['e2e/**/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  // The page benchmarks and the peer day, like them, hand functions to the browser.
  {
    files: ['bench/page.bench.mjs', 'bench/store.bench.mjs', 'bench/syncHeap.bench.mjs', 'bench/pageTiming.mjs', 'bench/peerDay.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  // The setup card's scripts: plain scripts in the card's page.
  {
    files: ['ui/**/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser } },
  },
  // Script that the e2e driver injects into its pages runs in the page.
  {
    files: ['e2e/desktop/driver/pages/**/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser } },
  },

  // Markup is escaped by default: every builder composes html`` templates, and
  // raw() takes only constant markup written in the call itself (a string or a
  // template without values). A call of raw under another name is not seen, so
  // html.ts's raw is imported by that name only (a plain rename is a review matter).
  {
    files: ['src/**/*.ts'],
    ignores: ['src/**/*.test.ts', 'src/format/html.ts'],
    rules: { 'no-restricted-syntax': ['error', RAW_TAKES_CONSTANTS] },
  },
  // Below the frame the instant is an argument: nothing reads the clock, so every
  // computed day, reading and drawing is a function of what main/ hands it. Flat
  // config replaces a rule's options per file, so the raw() restriction is repeated.
  {
    files: TIMELESS.map((folder) => `src/${folder}/**/*.ts`),
    ignores: ['src/**/*.test.ts'],
    rules: { 'no-restricted-syntax': ['error', RAW_TAKES_CONSTANTS, ...NO_CLOCK_READS] },
  },

  // The layers of src/.
  {
    files: ['src/**/*.ts'],
    plugins: { boundaries },
    settings: {
      'boundaries/elements': layerElements,
      // Each file takes the first category that matches.
      'boundaries/files-single-match': true,
      'boundaries/files': [
        { category: 'entry', pattern: 'src/main.ts' },
        { category: 'test', pattern: [`${PLACED}/*.test.ts`, `${PLACED}/testing/**`] },
        { category: 'code', pattern: PLACED },
      ],
      'import/resolver': { node: { extensions: ['.ts', '.mjs', '.js'] } },
    },
    rules: {
      'boundaries/dependencies': [
        'error',
        {
          default: 'disallow',
          message:
            '{{from.file.path}} may not import {{to.file.path}} (a {{dependency.kind}} import against the layers of src/: the table in eslint.config.mjs, Layout in README.md)',
          // Within a folder too, so that its code never reaches into its own test fixtures.
          checkInternals: true,
          policies: [
            ...layerPolicies,
            // Fixtures and reference data serve tests only.
            {
              from: { file: { categories: 'code' } },
              disallow: { to: { file: { categories: 'test' } } },
              message: 'only tests may import {{to.file.path}}',
            },
          ],
        },
      ],
      // A file of src/ that no row of the table covers is a new folder to place in it.
      'boundaries/no-unknown-files': 'error',
    },
  },
);
