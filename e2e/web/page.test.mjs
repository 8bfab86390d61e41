// The built page and its stylesheet: the frame at the panel's and the full
// window's widths, the fonts and icons the build copies, and the rules that
// must hold whatever the page script does (hidden, touch, selection, motion).
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openPage, screenshot } from '../lib/browser.mjs';
import { openTab, useBrowser } from '../lib/suite.mjs';
import * as fontkit from 'fontkit';
import { loadHosts, pagePolicy } from '../../config/hosts.mjs';
import { START_FONTS } from '../../tools/web/page-files.mjs';
import { SYMBOL_FONTS } from '../../tools/web/symbol-fonts.mjs';

const dist = fileURLToPath(new URL('../../dist/', import.meta.url));
const PANEL = { width: 400, height: 640 };
const WINDOW = { width: 1080, height: 780 };

const IDS = [
  'hud-live',
  'btn-prev-day',
  'hud-date-input',
  'btn-next-day',
  'btn-today',
  'hud-clock',
  'hud-date',
  'hud-update',
  'btn-account',
  'btn-combine',
  'btn-setup',
  'btn-install',
  'btn-expand',
  'btn-close',
  'pane-snapshot',
  'pane-personal',
  'pane-kaala',
  'pane-journal',
  'pane-combine',
  'pane-settings',
  'st-place',
  'st-panch',
  'st-ayan',
];

const FACES = [
  ['Chakra Petch', '500'],
  ['Chakra Petch', '600'],
  ['Inter', '400'],
  ['Inter', '500'],
  ['Inter', '600'],
  ['Space Mono', '400'],
  ['Space Mono', '700'],
];

// The page script fills the live chips; this is the markup it writes, so the
// chip styles can be seen before it runs.
const SAMPLE_CHIPS =
  '<span class="hl-chip is-hora" data-learn="time:hora" style="--hc: var(--g-jupiter)"><i class="hl-glyph">♃</i>' +
  '<b class="hl-name">Guru</b><span class="hl-tag">hora</span><span class="hl-span">10:12–11:09</span>' +
  '<em class="hl-left" data-hora-end="0">34m 12s left</em></span>' +
  '<span class="hl-chip q-best" data-learn="time:choghadiya"><b class="hl-name">Amrit</b><span class="hl-tag">best</span>' +
  '<span class="hl-span">till 11:40</span></span>' +
  '<span class="hl-chip k-bad" data-learn="time:rahukaal"><b class="hl-name">Rahu Kaal</b><span class="hl-span">10:30–12:00</span></span>';

const DEVANAGARI_FILE = 'fonts/noto-sans-devanagari-400.woff2';
/** What users write in a Vedic journal: conjuncts, vowel signs, nukta, virama, the danda, figures, Om and the rupee. */
const DEVANAGARI_TEXT = 'आज पूर्णिमा है। श्री गणेशाय नमः ॐ क्षत्रिय ज्ञान ऋतु ड़ ज़ क्‍ष ॥ ०१२३४५६७८९ ₹१००';

const web = useBrowser();

/** Seeds the chips, shows both window buttons (as the panel does) and settles the fonts. */
async function asPanelWouldShow(page) {
  await page.evaluate((chips) => {
    document.getElementById('hud-live').innerHTML = chips;
    for (const id of ['btn-expand', 'btn-close']) document.getElementById(id).hidden = false;
    return document.fonts.ready;
  }, SAMPLE_CHIPS);
}

const boxes = (page, selectors) =>
  page.evaluate(
    (sels) =>
      Object.fromEntries(
        sels.map((s) => {
          const el = document.querySelector(s);
          const r = el.getBoundingClientRect();
          return [s, { top: r.top, bottom: r.bottom, left: r.left, right: r.right, display: getComputedStyle(el).display }];
        }),
      ),
    selectors,
  );

describe('the built files', () => {
  it('dist holds exactly the page, its hashed assets, seven fonts, the Devanagari face and the symbol fonts, five icons, the manifest and the zone boundaries', () => {
    const files = [];
    const walk = (dir) => {
      for (const name of readdirSync(dir)) {
        const p = join(dir, name);
        if (statSync(p).isDirectory()) walk(p);
        else files.push(relative(dist, p));
      }
    };
    walk(dist);
    const fixed = [
      'index.html',
      'manifest.webmanifest',
      ...FACES.map(([f, w]) => `fonts/${f.toLowerCase().replace(' ', '-')}-${w}.woff2`),
      DEVANAGARI_FILE,
      ...SYMBOL_FONTS.map((f) => f.file),
      'icons/icon-192.png',
      'icons/icon-512.png',
      'icons/icon-maskable-192.png',
      'icons/icon-maskable-512.png',
      'icons/apple-touch-icon.png',
    ];
    for (const f of fixed) assert.ok(files.includes(f), `missing ${f}`);
    const rest = files.filter((f) => !fixed.includes(f));
    const zones = rest.filter((f) => /^zones\/[0-9a-f]+\/(\d+|index)\.bin$/.test(f));
    assert.ok(zones.some((f) => f.endsWith('/index.bin')) && zones.length > 1, 'the zone index and its chunks');
    const stray = rest.filter((f) => !/^assets\/[\w-]+-[\w-]{8}\.(js|css)$/.test(f) && f !== 'sw.js' && !zones.includes(f));
    assert.deepEqual(stray, [], 'files that the page does not use');
    assert.equal(rest.filter((f) => f.endsWith('.css')).length, 1, 'one stylesheet');
  });
});

describe('the glyphs', () => {
  // Default-ignorable marks (variation selectors, joiners) are never drawn.
  const ignorable = (cp) => (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0xfe00 && cp <= 0xfe0f);

  it('every character the built page can write has a glyph in the page’s own fonts', () => {
    const texts = [readFileSync(join(dist, 'index.html'), 'utf8')];
    for (const f of readdirSync(join(dist, 'assets'))) if (/\.(js|css)$/.test(f)) texts.push(readFileSync(join(dist, 'assets', f), 'utf8'));
    const chars = new Set();
    for (const text of texts) {
      // the scripts' tables write some signs as escapes
      const plain = text
        .replace(/\\u\{([0-9a-f]+)\}/gi, (_, h) => String.fromCodePoint(parseInt(h, 16)))
        .replace(/\\u([0-9a-f]{4})/gi, (_, h) => String.fromCharCode(parseInt(h, 16)));
      for (const ch of plain) if (ch.codePointAt(0) > 0x7e && !ignorable(ch.codePointAt(0))) chars.add(ch);
    }
    assert.ok(chars.size > 40, `the scan found the page's signs (${chars.size})`);
    // and what a user writes in Devanagari
    for (const ch of DEVANAGARI_TEXT) if (ch.codePointAt(0) > 0x7e && !ignorable(ch.codePointAt(0))) chars.add(ch);
    const fonts = readdirSync(join(dist, 'fonts')).map((f) => fontkit.create(readFileSync(join(dist, 'fonts', f))));
    const missing = [...chars].filter((ch) => !fonts.some((f) => f.hasGlyphForCodePoint(ch.codePointAt(0))));
    assert.deepEqual(
      missing.map((ch) => `${ch} U+${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`),
      [],
      'characters with no glyph in dist/fonts',
    );
  });
});

describe('the symbol faces', () => {
  /** The code points of a unicode-range value. */
  const codePoints = (range) =>
    range.split(',').flatMap((part) => {
      const [a, b = a] = part.trim().replace(/^U\+/i, '').split('-');
      const [lo, hi] = [parseInt(a, 16), parseInt(b, 16)];
      return Array.from({ length: hi - lo + 1 }, (_, i) => lo + i);
    });

  it('each names in its unicode-range exactly the signs its subset draws', () => {
    const css = readdirSync(join(dist, 'assets'))
      .filter((f) => f.endsWith('.css'))
      .map((f) => readFileSync(join(dist, 'assets', f), 'utf8'))
      .join('\n');
    for (const { file, family } of SYMBOL_FONTS) {
      const face = [...css.matchAll(/@font-face\s*{([^}]*)}/g)].map((m) => m[1]).find((body) => body.includes(family));
      const range = /unicode-range:\s*([^;}]+)/.exec(face ?? '')?.[1];
      assert.ok(range, `${family} has a unicode-range`);
      const drawn = fontkit
        .create(readFileSync(join(dist, file)))
        .characterSet.filter((cp) => cp > 0x7e && cp !== 0xffff) // 0xFFFF: the character map's end mark
        .sort((a, b) => a - b);
      assert.deepEqual(
        codePoints(range).sort((a, b) => a - b),
        drawn,
        family,
      );
    }
  });
});

describe('the page in a browser', () => {
  it('asks first for the faces every tab draws with from its start, and only those', async () => {
    const css = readdirSync(join(dist, 'assets'))
      .filter((f) => f.endsWith('.css'))
      .map((f) => readFileSync(join(dist, 'assets', f), 'utf8'))
      .join('\n');
    // each font file's face as the page names it: "family weight"
    const faceOf = new Map(
      [...css.matchAll(/@font-face\s*{([^}]*)}/g)].map(([, body]) => [
        /url\(["']?\.\.\/(fonts\/[^"')]+)/.exec(body)[1],
        `${/font-family:\s*"?([^";]+)"?/.exec(body)[1]} ${/font-weight:\s*(\d+)/.exec(body)[1]}`,
      ]),
    );
    const preloaded = START_FONTS.map((file) => faceOf.get(file));
    assert.ok(preloaded.every(Boolean), 'every preloaded file is a face of the stylesheet');
    for (const tab of ['kaala', 'journal', 'snapshot', 'personal', 'combine', 'settings']) {
      const { context, page } = await openTab(web.browser, web.server.url, { tab });
      await page.waitForSelector(`#pane-${tab}.is-active > *`);
      const found = await page.evaluate(() => ({
        links: [...document.head.querySelectorAll('link[rel=preload]')].map((l) => `${l.getAttribute('href')} ${l.as} ${l.crossOrigin}`),
        used: [...document.fonts].filter((f) => f.status !== 'unloaded').map((f) => `${f.family.replace(/"/g, '')} ${f.weight}`),
      }));
      assert.deepEqual(
        found.links,
        START_FONTS.map((file) => `/${file} font anonymous`),
        tab,
      );
      assert.deepEqual(
        preloaded.filter((face) => !found.used.includes(face)),
        [],
        `${tab}: preloaded faces the tab does not use`,
      );
      await context.close();
    }
  });

  it('has the head in order, with the policy from the host record and both assets hashed', async () => {
    const { context, page } = await openPage(web.browser, web.server.url);
    const head = await page.evaluate(() =>
      [...document.head.children].map((e) => {
        const a = (n) => e.getAttribute(n);
        if (e.localName === 'meta')
          return `meta ${a('charset') ? 'charset=' + a('charset') : (a('name') ?? a('http-equiv')) + '=' + a('content')}`;
        if (e.localName === 'link') return `link ${a('rel')}=${a('href')}`;
        if (e.localName === 'script') return `script ${a('type')}=${a('src')}`;
        return `${e.localName} ${e.textContent}`;
      }),
    );
    const asset = (kind) => head.find((h) => h.startsWith(kind))?.split('=')[1] ?? '';
    // absolute, so the page draws at any path the server answers it at
    assert.match(asset('script module'), /^\/assets\/index-[\w-]{8}\.js$/);
    assert.match(asset('link stylesheet'), /^\/assets\/index-[\w-]{8}\.css$/);
    const expected = [
      'meta charset=UTF-8',
      'meta viewport=width=device-width, initial-scale=1.0',
      `meta Content-Security-Policy=${pagePolicy(loadHosts())}`,
      'title KORVAN',
      'link manifest=/manifest.webmanifest',
      'meta theme-color=#0b0d08',
      'meta description=A sidereal Vedic sky, time and journal console. Positions, panchang, transit kundli and dasha, computed on your device.',
      'meta color-scheme=dark',
      'link apple-touch-icon=/icons/apple-touch-icon.png',
      'meta apple-mobile-web-app-capable=yes',
      'meta apple-mobile-web-app-status-bar-style=black-translucent',
      'meta apple-mobile-web-app-title=KORVAN',
      'link icon=/icons/icon-192.png',
    ];
    // The build may add module preloads for later chunks and font preloads; the listed order must hold.
    assert.deepEqual(
      head.filter((h) => !h.startsWith('script') && !h.startsWith('link stylesheet') && !/^link (modulepreload|preload)=/.test(h)),
      expected,
    );
    assert.ok(head.indexOf(`script module=${asset('script module')}`) < head.indexOf(`link stylesheet=${asset('link stylesheet')}`));
    await context.close();
  });

  it('draws at a deep link and a nested path the local server answers with the page', async () => {
    for (const path of ['journal/2026-01-01', 'a/b/', 'a/b/c?tab=kaala']) {
      const { context, page, errors } = await openPage(web.browser, web.server.url + path);
      await page.waitForSelector('#hud-live .chip, #hud-live [data-learn]', { timeout: 60_000 });
      assert.ok(await page.locator('.pane.is-active').first().isVisible(), path);
      assert.equal(
        await page.evaluate(() => getComputedStyle(document.body).fontFamily.includes('Inter')),
        true,
        `${path}: the stylesheet`,
      );
      assert.deepEqual(errors, [], path);
      await context.close();
    }
  });

  it('has every id of the frame, the drag regions and the drawn icons', async () => {
    const { context, page } = await openPage(web.browser, web.server.url);
    const found = await page.evaluate((ids) => ids.filter((id) => document.getElementById(id)), IDS);
    assert.deepEqual(found, IDS);
    const facts = await page.evaluate(() => ({
      drag: [...document.querySelectorAll('[data-drag-region]')].map((e) => e.className),
      name: document.querySelector('.hud-name').innerHTML,
      tabs: [...document.querySelectorAll('.tabs .tab')].map(
        (t) => `${t.dataset.tab}:${t.textContent}:${t.classList.contains('is-active')}`,
      ),
      activePanes: [...document.querySelectorAll('.pane.is-active')].map((p) => p.id),
      icons: [...document.querySelectorAll('svg.ico')].map((s) => `${s.closest('button').id}:${s.getAttribute('aria-hidden')}`),
      update: ['target', 'rel'].map((a) => document.getElementById('hud-update').getAttribute(a)),
    }));
    assert.deepEqual(facts.drag, ['hud', 'hud-brand']);
    assert.equal(facts.name, 'KO<b>RVAN</b>');
    assert.deepEqual(facts.tabs, ['snapshot:Snapshot:true', 'personal:Personal:false', 'kaala:Kaala:false', 'journal:Journal:false']);
    assert.deepEqual(facts.activePanes, ['pane-snapshot']);
    assert.deepEqual(facts.icons, ['btn-combine:true', 'btn-setup:true', 'btn-install:true']);
    assert.deepEqual(facts.update, ['_blank', 'noreferrer noopener']);
    await context.close();
  });

  it('at 400 px: brand, date, clock and actions on one row, the chips below, no day buttons, nothing wider than the window', async () => {
    const { context, page, errors, cspViolations } = await openPage(web.browser, web.server.url, { viewport: PANEL });
    await asPanelWouldShow(page);
    const b = await boxes(page, [
      '.hud-brand',
      '#hud-date-input',
      '#hud-clock',
      '.hud-actions',
      '#btn-close',
      '#hud-live',
      '#btn-prev-day',
      '#btn-next-day',
      '#btn-today',
    ]);
    for (const s of ['#hud-date-input', '#hud-clock', '.hud-actions']) {
      assert.ok(b[s].top < b['.hud-brand'].bottom && b[s].bottom > b['.hud-brand'].top, `${s} is on the brand's row`);
    }
    assert.ok(b['#btn-close'].right <= PANEL.width, 'the close button stays inside the window');
    assert.ok(b['#hud-live'].top >= b['.hud-actions'].bottom, 'the chips sit under the first row');
    for (const s of ['#btn-prev-day', '#btn-next-day', '#btn-today']) assert.equal(b[s].display, 'none', s);
    const widths = await page.evaluate(() => [
      document.documentElement.scrollWidth,
      document.body.scrollWidth,
      document.querySelector('.hud').scrollWidth,
    ]);
    assert.ok(
      widths.every((w) => w <= 400),
      `scroll widths ${widths}`,
    );
    await screenshot(page, 'page-400');
    assert.deepEqual(errors, []);
    assert.deepEqual(cspViolations, []);
    await context.close();
  });

  it('at 1080 px: one header row with the chips inline and the day buttons shown', async () => {
    const { context, page, errors, cspViolations } = await openPage(web.browser, web.server.url, { viewport: WINDOW });
    await asPanelWouldShow(page);
    const b = await boxes(page, ['.hud-brand', '#hud-live', '#btn-prev-day', '#btn-today', '#hud-clock', '.hud-actions', '.hud']);
    for (const s of ['#hud-live', '#btn-prev-day', '#btn-today', '#hud-clock', '.hud-actions']) {
      assert.ok(b[s].top < b['.hud-brand'].bottom && b[s].bottom > b['.hud-brand'].top, `${s} is on the brand's row`);
    }
    assert.ok(
      b['#hud-live'].left > b['.hud-brand'].right && b['#hud-live'].right < b['#btn-prev-day'].left,
      'chips between brand and date',
    );
    assert.ok(b['.hud'].bottom - b['.hud'].top < 60, 'a single row');
    await screenshot(page, 'page-1080');
    assert.deepEqual(errors, []);
    assert.deepEqual(cspViolations, []);
    await context.close();
  });

  it('loads all seven font faces from fonts/', async () => {
    const { context, page } = await openPage(web.browser, web.server.url);
    const loaded = await page.evaluate(async (faces) => {
      await Promise.all(faces.map(([family, weight]) => document.fonts.load(`${weight} 16px "${family}"`)));
      return [...document.fonts]
        .filter((f) => f.status === 'loaded')
        .map((f) => `${f.family.replace(/"/g, '')} ${f.weight} ${f.style} ${f.display}`);
    }, FACES);
    const symbol = (face) => face.startsWith('KORVAN Symbols');
    assert.deepEqual(loaded.filter((f) => !symbol(f)).sort(), FACES.map(([f, w]) => `${f} ${w} normal swap`).sort());
    // the symbol faces load when a sign of theirs is on the page
    for (const face of loaded.filter(symbol))
      assert.ok(
        SYMBOL_FONTS.some((s) => face === `${s.family} 400 normal swap`),
        face,
      );
    // asked for by the stylesheet, or by the page's head for the faces of its start
    const fonts = await page.evaluate(() => [
      ...new Set(
        performance
          .getEntriesByType('resource')
          .filter((r) => r.initiatorType === 'css' || r.initiatorType === 'link')
          .map((r) => new URL(r.name).pathname),
      ),
    ]);
    assert.equal(fonts.filter((p) => /^\/fonts\/[a-z-]+-\d00\.woff2$/.test(p)).length, 7, fonts.join(' '));
    await context.close();
  });

  it('fetches the Devanagari face only for Devanagari text, and draws a note of it from that face', async () => {
    const { context, page } = await openTab(web.browser, web.server.url, { tab: 'journal' });
    await page.waitForSelector('#pane-journal .jr');
    const fetched = () =>
      page.evaluate(
        (file) => performance.getEntriesByType('resource').some((r) => new URL(r.name).pathname === `/${file}`),
        DEVANAGARI_FILE,
      );
    await page.evaluate(() => document.fonts.ready);
    assert.equal(await fetched(), false, 'a page without such text does not fetch it');
    const box = page.locator('#pane-journal .jr.is-now textarea.jr-input');
    await box.fill(DEVANAGARI_TEXT);
    await box.press('Enter');
    const drawn = await page.evaluate(async (text) => {
      await document.fonts.ready;
      const face = [...document.fonts].find((f) => f.family.replace(/"/g, '') === 'Noto Sans Devanagari');
      const note = document.querySelector('#pane-journal .jr-text');
      return { status: face?.status, note: note?.textContent, covered: document.fonts.check(`400 12.5px "Noto Sans Devanagari"`, text) };
    }, DEVANAGARI_TEXT);
    assert.deepEqual(drawn, { status: 'loaded', note: DEVANAGARI_TEXT, covered: true });
    assert.equal(await fetched(), true);
    await screenshot(page, 'journal-devanagari-1080');
    await context.close();
  });

  it('serves every icon the page and the manifest name, as PNGs of their stated sizes', async () => {
    const { context, page } = await openPage(web.browser, web.server.url);
    const manifest = await (await fetch(new URL('manifest.webmanifest', web.server.url))).json();
    const wanted = [
      ...manifest.icons.map((i) => [i.src, i.sizes]),
      ...manifest.shortcuts.flatMap((s) => s.icons.map((i) => [i.src, i.sizes])),
      ['icons/apple-touch-icon.png', '180x180'],
    ];
    const sizes = await page.evaluate(
      (list) =>
        Promise.all(
          list.map(
            ([src]) =>
              new Promise((ok) => {
                const img = new Image();
                img.onload = () => ok(`${img.naturalWidth}x${img.naturalHeight}`);
                img.onerror = () => ok('unreadable');
                img.src = src;
              }),
          ),
        ),
      wanted,
    );
    assert.deepEqual(
      sizes,
      wanted.map(([, s]) => s),
    );
    await context.close();
  });

  it('keeps [hidden] elements hidden whatever their class', async () => {
    const { context, page } = await openPage(web.browser, web.server.url);
    const shown = await page.evaluate(() => {
      const host = document.getElementById('pane-snapshot');
      host.insertAdjacentHTML(
        'beforeend',
        '<div class="card" hidden></div><div class="cols" hidden></div><button class="btn" hidden></button>' +
          '<span class="hl-chip" hidden></span><div class="modal is-open" hidden></div><div class="empty" hidden></div>',
      );
      const els = [...host.querySelectorAll('[hidden]'), document.getElementById('btn-install'), document.getElementById('hud-update')];
      const pane = document.getElementById('pane-personal');
      pane.classList.add('is-active');
      pane.hidden = true;
      els.push(pane);
      return els.filter((e) => getComputedStyle(e).display !== 'none').map((e) => e.id || e.className);
    });
    assert.deepEqual(shown, []);
    await context.close();
  });

  it('on a touch screen gives tabs, buttons, toggles and choosers 44 px and icon buttons 32 px', async () => {
    const { context, page } = await openPage(web.browser, web.server.url, { viewport: PANEL, coarse: true });
    const h = await page.evaluate(() => {
      document
        .getElementById('pane-snapshot')
        .insertAdjacentHTML(
          'beforeend',
          '<button class="btn">Save</button><button class="tgl" role="switch"><span class="tgl-track"><span class="tgl-knob"></span></span><span class="tgl-lbl">All aspects</span></button>' +
            '<div class="seg"><button class="seg-btn is-on">Birth</button></div>',
        );
      const height = (sel) => Math.min(...[...document.querySelectorAll(sel)].map((e) => e.getBoundingClientRect().height));
      return {
        tab: height('.tab'),
        btn: height('.btn'),
        tgl: height('.tgl'),
        seg: height('.seg-btn'),
        icon: height('.hud-actions .icon-btn:not([hidden])'),
      };
    });
    for (const k of ['tab', 'btn', 'tgl', 'seg']) assert.ok(h[k] >= 44, `${k} is ${h[k]} px high`);
    assert.equal(h.icon, 32);
    await context.close();
  });

  it('lets text in an input be selected while the rest of the page cannot be', async () => {
    const { context, page } = await openPage(web.browser, web.server.url);
    await page.evaluate(() => {
      document
        .getElementById('pane-snapshot')
        .insertAdjacentHTML(
          'beforeend',
          '<p class="hint" id="t-prose">Plain words of the page that no drag may select.</p><div class="field"><label for="t-in">Name</label><input id="t-in" value="Asha Verma"></div>',
        );
    });
    const prose = await page.locator('#t-prose').boundingBox();
    await page.mouse.move(prose.x + 2, prose.y + prose.height / 2);
    await page.mouse.down();
    await page.mouse.move(prose.x + prose.width - 2, prose.y + prose.height / 2, { steps: 5 });
    await page.mouse.up();
    assert.equal(await page.evaluate(() => String(getSelection())), '');
    await page.locator('#t-in').dblclick();
    const picked = await page.evaluate(() => {
      const i = document.getElementById('t-in');
      return i.value.slice(i.selectionStart, i.selectionEnd);
    });
    assert.match(picked, /^(Asha|Verma) ?$/, 'a double-click selects a word of the value');
    // Chromium selects inside inputs even under user-select: none; WebKit, the
    // desktop's web view, does not, so the input's own rule must say text.
    const rules = await page.evaluate(() => [document.body, document.getElementById('t-in')].map((e) => getComputedStyle(e).userSelect));
    assert.deepEqual(rules, ['none', 'text']);
    await context.close();
  });

  it('with reduced motion a drawer opens at once', async () => {
    for (const [reducedMotion, atOnce] of [
      ['reduce', true],
      ['no-preference', false],
    ]) {
      const { context, page } = await openPage(web.browser, web.server.url, { reducedMotion });
      const left = await page.evaluate(async () => {
        document.body.insertAdjacentHTML('beforeend', '<aside class="learn-drawer"></aside>');
        const d = document.querySelector('.learn-drawer');
        d.getBoundingClientRect();
        d.classList.add('is-open');
        await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
        return [d.getBoundingClientRect().right, innerWidth];
      });
      assert.equal(left[0] === left[1], atOnce, `${reducedMotion}: drawer edge ${left[0]} of ${left[1]}`);
      await context.close();
    }
  });
});
