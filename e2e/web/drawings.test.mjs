// The kundli and the sky wheel drawn on a small page of the dev server with
// the real stylesheet: cell geometry and label placement as laid out by the
// browser, the drishti hover with its event and caption, the touch two-tap,
// cell clicks and one listener over redraws; wheel bodies on their tracks and
// kept apart; screenshots of both at two sizes.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { newContext, newPage, screenshot } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';

const web = useBrowser({ server: false, dev: true });

const PAGE = `<!doctype html><html lang="en"><head><meta charset="utf-8">
<link rel="stylesheet" href="/styles/index.css"></head>
<body style="padding:16px"><div id="k" style="width:var(--kw,420px)"></div><p id="cap"></p><div id="w" style="width:var(--ww,560px)"></div></body></html>`;

/** The faces the drawings set their labels in. */
const FACES = [
  '500 14px "Chakra Petch"',
  '600 14px "Chakra Petch"',
  '400 11px "Space Mono"',
  '700 11px "Space Mono"',
  '400 14px Inter',
  '600 14px Inter',
  '14px "KORVAN Symbols 1"',
  '14px "KORVAN Symbols 2"',
  '14px "KORVAN Symbols 3"',
];

/**
 * Opens the harness page; `window.fx` holds the drawing modules and a helper
 * that builds twelve house rows from a lagna and a graha → sign map.
 */
async function openHarness(viewport = { width: 1000, height: 1100 }) {
  const context = await newContext(web.browser, { viewport });
  const url = `${web.dev.url}drawings-harness.html`;
  await context.route(url, (route) => route.fulfill({ body: PAGE, contentType: 'text/html' }));
  const { page, errors } = await newPage(context, url);
  await page.evaluate(async () => {
    const kundli = await import('/src/drawings/kundli.ts');
    const wheel = await import('/src/drawings/skyWheel.ts');
    const { html } = await import('/src/format/html.ts');
    // The wheel takes its place and caption as markup: escaped here, as the views do.
    const drawWheel = (host, opts) => wheel.drawSkyWheel(host, { ...opts, place: html`${opts.place}`, caption: html`${opts.caption}` });
    const rows = (lagna, place, retro = []) => {
      const out = Array.from({ length: 12 }, (_, i) => ({ house: i + 1, signIndex: (lagna + i) % 12, grahas: [] }));
      for (const [key, sign] of Object.entries(place)) {
        out[(sign - lagna + 12) % 12].grahas.push({ key, retrograde: retro.includes(key), rashi: { index: sign } });
      }
      return out;
    };
    window.fx = { kundli, wheel, drawWheel, rows, events: [], selected: [] };
  });
  // Loaded before anything is drawn: a face arriving later changes the labels' boxes under a drawn ring.
  await page.evaluate((faces) => Promise.all(faces.map((f) => document.fonts.load(f, 'SuMo℞▲'))), FACES);
  const viewErrors = () => errors.filter((e) => !/WebSocket|ws:\/\//.test(e));
  return { context, page, errors: viewErrors };
}

/** Draws the kundli on #k, recording hover events and selections; redraws `times` times. */
const drawK = (page, opts, times = 1) =>
  page.evaluate(
    ({ opts, times }) => {
      const { kundli, rows, events, selected } = window.fx;
      const host = document.getElementById('k');
      if (!host.dataset.wired) {
        host.dataset.wired = '1';
        host.addEventListener('graha-hover', (e) => {
          events.push(e.detail && { key: e.detail.key, castsOn: e.detail.rel.castsOn });
          document.getElementById('cap').textContent = e.detail ? kundli.drishtiCaption(e.detail.key, window.fx.drawn.houses) : '';
        });
      }
      const options = {
        ...opts,
        houses: rows(opts.lagna, opts.place, opts.retro),
        natalHouses: opts.natal ? rows(opts.lagna, opts.natal) : null,
        onSelect: (kind, id) => selected.push([kind, id]),
      };
      for (let i = 0; i < times; i++) window.fx.drawn = kundli.drawKundli(host, options);
      return window.fx.drawn.mode;
    },
    { opts, times },
  );

const state = (page) =>
  page.evaluate(() => {
    const q = (s) => [...document.querySelectorAll(s)];
    const of = (s) => q(`#k ${s}`).map((e) => e.getAttribute('data-graha') ?? e.getAttribute('data-house'));
    return {
      srcCell: of('.ch-cell.is-src'),
      aspectedCells: of('.ch-cell.is-aspected'),
      rays: q('#k .ch-rays line').length,
      src: of('.ch-graha.is-src'),
      aspected: of('.ch-graha.is-aspected'),
      conjunct: of('.ch-graha.is-conjunct'),
      mutual: of('.ch-graha.is-mutual'),
      dim: of('.ch-graha.is-dim'),
      caption: document.getElementById('cap').textContent,
      events: window.fx.events.splice(0),
      selected: window.fx.selected.splice(0),
    };
  });

// Lagna Vrishchika; Mars and the Sun in Simha, Saturn in Kumbha, Jupiter in Mesha, the Moon in Karka.
const HOVER_CHART = { lagna: 7, place: { mars: 4, sun: 4, saturn: 10, jupiter: 0, moon: 3 } };

describe('kundli in the browser', () => {
  it('draws the exact cells, and every label inside the cell of its house, whatever the crowding', async () => {
    const { context, page, errors } = await openHarness();
    try {
      const charts = [
        {
          lagna: 7,
          place: { sun: 4, moon: 9, mars: 4, mercury: 5, jupiter: 11, venus: 3, saturn: 10, rahu: 0, ketu: 6 },
          natal: { sun: 1, moon: 1, mars: 2, saturn: 7 },
        },
        // A D2-like chart: everything in Karka and Simha, retrograde marks widening the labels.
        {
          lagna: 3,
          place: { sun: 4, moon: 3, mars: 4, mercury: 4, jupiter: 3, venus: 4, saturn: 4, rahu: 4, ketu: 3 },
          retro: ['mars', 'saturn', 'mercury'],
        },
        {
          lagna: 0,
          place: { sun: 5, moon: 5, mars: 5, mercury: 5, jupiter: 5, venus: 5, saturn: 5, rahu: 5, ketu: 5 },
          natal: { sun: 5, moon: 5, mars: 5 },
          retro: ['jupiter'],
        },
      ];
      for (let lagna = 0; lagna < 12; lagna++)
        charts.push({
          lagna,
          place: { sun: 2, moon: 2, mars: 2, mercury: 2, jupiter: 2, venus: 2, saturn: 2, rahu: 8, ketu: 2 },
          natal: { moon: 8 },
        });
      // Seven grahas in the narrow house 3, in each layer: over a birth chart as crowded, and over five birth grahas there.
      const seven = { sun: 3, moon: 3, mars: 3, mercury: 3, jupiter: 3, venus: 3, saturn: 3, rahu: 8, ketu: 2 };
      for (const layer of ['transit', 'natal', 'both']) charts.push({ lagna: 1, layer, place: seven, natal: seven, retro: ['saturn'] });
      charts.push({
        lagna: 1,
        place: { sun: 3, moon: 3, mars: 3, mercury: 3, jupiter: 3, venus: 3, saturn: 3, rahu: 9, ketu: 3 },
        natal: { sun: 3, moon: 3, mercury: 3, venus: 3, saturn: 3, mars: 2, rahu: 1, ketu: 7, jupiter: 6 },
        retro: ['mercury', 'jupiter'],
      });
      for (const chart of charts) {
        await drawK(page, chart);
        const r = await page.evaluate(({ lagna, place }) => {
          const svg = document.querySelector('#k svg');
          const cells = [...svg.querySelectorAll('.ch-cell')];
          const points = cells.map((c) => c.getAttribute('points'));
          const bad = [];
          const inCell = (cell, x, y) => cell.isPointInFill(new DOMPoint(x, y));
          for (const t of svg.querySelectorAll('.ch-graha, .ch-sign, .ch-natal')) {
            const house = Number(t.getAttribute('data-house') ?? t.getAttribute('data-natal-house'));
            const key = t.getAttribute('data-graha');
            if (key && house !== ((place[key] - lagna + 12) % 12) + 1) bad.push(`${key} in house ${house}`);
            const b = t.getBBox();
            const cell = cells[house - 1];
            // the ink of a label sits within the lower three quarters of its line box, a little inside its advance
            const corners = [
              [b.x + 2, b.y + b.height * 0.3],
              [b.x + b.width - 2, b.y + b.height * 0.3],
              [b.x + 2, b.y + b.height * 0.8],
              [b.x + b.width - 2, b.y + b.height * 0.8],
            ];
            if (!corners.every(([x, y]) => inCell(cell, x, y))) bad.push(`${key ?? t.textContent} outside house ${house}`);
          }
          // no two texts of one cell overlap
          const texts = [...svg.querySelectorAll('.ch-graha, .ch-sign, .ch-natal')].map((t) => ({
            t,
            b: t.getBBox(),
            h: t.getAttribute('data-house') ?? t.getAttribute('data-natal-house'),
          }));
          for (let i = 0; i < texts.length; i++) {
            for (let j = i + 1; j < texts.length; j++) {
              const a = texts[i].b;
              const c = texts[j].b;
              const ox = Math.min(a.x + a.width, c.x + c.width) - Math.max(a.x, c.x);
              const oy = Math.min(a.y + a.height * 0.85, c.y + c.height * 0.85) - Math.max(a.y + a.height * 0.25, c.y + c.height * 0.25);
              if (ox > 0.5 && oy > 0.5) bad.push(`${texts[i].t.textContent} over ${texts[j].t.textContent} in ${texts[i].h}`);
            }
          }
          const centre = (c) => {
            const b = c.getBBox();
            return b.x + b.width / 2;
          };
          return { points, bad, house2Left: centre(cells[1]) < centre(cells[0]) };
        }, chart);
        assert.deepEqual(r.bad, [], `lagna ${chart.lagna}`);
        assert.equal(r.house2Left, true);
        assert.deepEqual(r.points.slice(0, 3), ['200,0 300,100 200,200 100,100', '0,0 200,0 100,100', '0,0 100,100 0,200']);
      }
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('lays a crowded cell out from the drawn sizes: a transit graha over seven or more birth grahas, in every house', async () => {
    const { context, page, errors } = await openHarness();
    try {
      const found = await page.evaluate(async () => {
        const { kundli, rows } = window.fx;
        const host = document.getElementById('k');
        const canvas = document.createElement('canvas').getContext('2d');
        /** Ink above and below the baseline of a text as the page's face draws it. */
        const ink = (el, text, scale = 1) => {
          const cs = getComputedStyle(el);
          canvas.font = `${cs.fontWeight} ${parseFloat(cs.fontSize) * scale}px ${cs.fontFamily}`;
          const m = canvas.measureText(text);
          return [m.actualBoundingBoxAscent, m.actualBoundingBoxDescent];
        };
        const bad = [];
        const keys = ['sun', 'moon', 'mars', 'mercury', 'jupiter', 'venus', 'saturn', 'rahu', 'ketu'];
        for (const [transit, retro] of [
          ['sun', true],
          ['mercury', false],
        ])
          for (const n of [7, 8])
            for (let h = 1; h <= 12; h++) {
              // lagna Mesha: house h holds sign h − 1; the birth grahas other than the transit one's fill it first
              const birth = keys.filter((k) => k !== transit);
              const natal = Object.fromEntries(birth.map((k, i) => [k, i < n ? h - 1 : (h + 5) % 12]));
              kundli.drawKundli(host, {
                houses: rows(0, { [transit]: h - 1 }, retro ? [transit] : []),
                natalHouses: rows(0, natal),
                layer: 'both',
              });
              const svg = host.querySelector('svg');
              const cell = svg.querySelector(`.ch-cell[data-house="${h}"]`);
              const texts = [
                ...svg.querySelectorAll(`[data-house="${h}"]:is(.ch-sign, .ch-graha), .ch-natal[data-natal-house="${h}"]`),
              ].map((el) => {
                const b = el.getBBox();
                const y = Number(el.getAttribute('y'));
                let [up, down] = ink(el, el.firstChild.nodeType === Node.TEXT_NODE ? el.firstChild.data : el.textContent);
                if (el.querySelector('.ch-retro')) {
                  const [u, d] = ink(el, '℞', 0.72);
                  [up, down] = [Math.max(up, u), Math.max(down, d)];
                }
                return { what: el.textContent, x0: b.x, x1: b.x + b.width, y0: y - up, y1: y + down };
              });
              const where = `${transit}${retro ? ' ℞' : ''} over ${n} in house ${h}`;
              for (const t of texts) {
                const corners = [
                  [t.x0, t.y0],
                  [t.x1, t.y0],
                  [t.x0, t.y1],
                  [t.x1, t.y1],
                ];
                if (!corners.every(([x, y]) => cell.isPointInFill(new DOMPoint(x, y)))) bad.push(`${where}: ${t.what} outside`);
              }
              for (let i = 0; i < texts.length; i++)
                for (let j = i + 1; j < texts.length; j++) {
                  const [p, q] = [texts[i], texts[j]];
                  // at least a unit of room between two texts, across or down
                  if (Math.max(p.x0 - q.x1, q.x0 - p.x1) < 1 && Math.max(p.y0 - q.y1, q.y0 - p.y1) < 1)
                    bad.push(`${where}: ${p.what} touches ${q.what}`);
                }
            }
        // the widths laid out are the widths drawn
        const { labelEm, ghostEm } = await import('/src/drawings/kundliLayout.ts');
        const { GRAHA_BY_KEY } = await import('/src/engine/index.ts');
        for (const el of host.querySelectorAll('.ch-graha, .ch-natal')) {
          const px = parseFloat(getComputedStyle(el).fontSize);
          const key = el.getAttribute('data-graha');
          const laid = key ? labelEm(GRAHA_BY_KEY[key].abbr, !!el.querySelector('.ch-retro')) : ghostEm(el.textContent);
          const drawn = el.getBBox().width;
          if (Math.abs(drawn - laid * px) > 0.5)
            bad.push(`${el.textContent} drawn ${drawn.toFixed(1)} wide, laid out ${(laid * px).toFixed(1)}`);
        }
        return bad;
      });
      assert.deepEqual(found, []);
      await drawK(page, {
        lagna: 0,
        place: { sun: 1, moon: 11, saturn: 6 },
        natal: { moon: 1, mars: 1, mercury: 1, jupiter: 1, venus: 1, saturn: 1, rahu: 1, sun: 11, ketu: 7 },
        retro: ['sun', 'saturn'],
      });
      await page.locator('#k').screenshot({ path: await screenshot(page, 'kundli-crowded-birth') });
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('hovering Mars in Simha for a Vrishchika lagna lights houses 1, 4 and 5 with three rays; leaving clears it', async () => {
    const { context, page, errors } = await openHarness();
    try {
      await drawK(page, { ...HOVER_CHART, showAspects: true });
      await page.hover('#k .ch-graha[data-graha="mars"]');
      const lit = await state(page);
      assert.deepEqual(lit, {
        srcCell: ['10'],
        aspectedCells: ['1', '4', '5'],
        rays: 3,
        src: ['mars'],
        aspected: ['saturn'],
        conjunct: ['sun'],
        mutual: ['saturn'],
        dim: ['jupiter', 'moon'],
        caption: 'Mangala · drishti on the 4, 7, 8 — with Surya · aspects Shani · aspected by Shani, Guru',
        events: [{ key: 'mars', castsOn: [7, 10, 11] }],
        selected: [],
      });
      assert.equal(await page.locator('#k .ch-all-rays').getAttribute('class'), 'ch-all-rays is-muted');
      await page.mouse.move(990, 1090);
      const cleared = await state(page);
      assert.deepEqual(
        [cleared.srcCell, cleared.aspectedCells, cleared.rays, cleared.src, cleared.dim, cleared.caption, cleared.events],
        [[], [], 0, [], [], '', [null]],
      );
      assert.equal(await page.locator('#k .ch-all-rays').getAttribute('class'), 'ch-all-rays');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('clicks select a graha or a house once however often it was drawn; touch takes two taps', async () => {
    const { context, page, errors } = await openHarness();
    try {
      await drawK(page, HOVER_CHART, 5);
      await page.click('#k .ch-graha[data-graha="sun"]');
      // house 3 of a Vrishchika lagna is Makara, empty: click inside its cell
      await page.locator('#k .ch-cell[data-house="3"]').click({ position: { x: 20, y: 40 } });
      assert.deepEqual((await state(page)).selected, [
        ['graha', 'sun'],
        ['house', '3'],
      ]);

      await page.evaluate(() => {
        const real = window.matchMedia.bind(window);
        window.matchMedia = (q) => (q === '(hover: none)' ? { matches: true, media: q } : real(q));
      });
      await drawK(page, HOVER_CHART);
      await page.locator('#k .ch-graha[data-graha="mars"]').dispatchEvent('click');
      let s = await state(page);
      assert.deepEqual([s.src, s.selected, s.events.map((e) => e.key)], [['mars'], [], ['mars']]);
      await page.locator('#k .ch-graha[data-graha="saturn"]').dispatchEvent('click');
      s = await state(page);
      assert.deepEqual([s.src, s.aspectedCells, s.selected], [['saturn'], ['1', '6', '10'], []]);
      await page.locator('#k .ch-graha[data-graha="saturn"]').dispatchEvent('click');
      assert.deepEqual((await state(page)).selected, [['graha', 'saturn']]);
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('rings the house or graha under the keyboard, over the frame lines and through a redraw; a click shows none', async () => {
    const { context, page, errors } = await openHarness();
    try {
      const chart = { lagna: 0, place: { jupiter: 0, moon: 1 } };
      await drawK(page, chart);
      const ring = () =>
        page.evaluate(() => {
          const r = document.querySelector('#k .ch-focus');
          const shown = getComputedStyle(r).display !== 'none' && r.getAttribute('d') !== '';
          const b = r.getBBox();
          const el = document.activeElement;
          const t = el.getBBox();
          // The ring lies inside a focused cell, or round a focused label.
          const corners = [...r.getAttribute('d').matchAll(/(-?[\d.]+) (-?[\d.]+)/g)].map((m) => new DOMPoint(Number(m[1]), Number(m[2])));
          const around = el.classList.contains('ch-cell')
            ? corners.length === el.points.length && corners.every((p) => el.isPointInFill(p) && !el.isPointInStroke(p))
            : b.x < t.x && b.y < t.y && b.x + b.width > t.x + t.width && b.y + b.height > t.y + t.height;
          return {
            shown,
            around,
            last: r === r.parentNode.lastElementChild,
            on: el.getAttribute('data-graha') ?? el.getAttribute('data-house'),
          };
        });
      await page.keyboard.press('Tab');
      assert.deepEqual(await ring(), { shown: true, around: true, last: true, on: '1' });
      await page.keyboard.press('ArrowRight');
      assert.deepEqual(await ring(), { shown: true, around: true, last: true, on: 'jupiter' });
      await drawK(page, chart);
      assert.deepEqual(await ring(), { shown: true, around: true, last: true, on: 'jupiter' });
      await page.keyboard.press('ArrowRight');
      assert.deepEqual(await ring(), { shown: true, around: true, last: true, on: '2' });
      await page.locator('#k .ch-cell[data-house="3"]').click({ position: { x: 20, y: 40 } });
      assert.deepEqual(await ring(), { shown: false, around: true, last: true, on: '3' });
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });
});

describe('sky wheel in the browser', () => {
  // Nine transit grahas in Mithuna, and a natal chart with its lagna and three contact lines.
  const crowded = {
    transit: [
      ['sun', 61],
      ['moon', 62],
      ['mars', 64],
      ['mercury', 66.5],
      ['jupiter', 70],
      ['venus', 74],
      ['saturn', 79],
      ['rahu', 85],
      ['ketu', 89],
    ].map(([key, lon]) => ({ key, lon })),
    natal: [
      ['sun', 10],
      ['moon', 200],
      ['mars', 12],
      ['mercury', 15],
      ['jupiter', 150],
      ['venus', 330],
      ['saturn', 314.6],
      ['rahu', 95],
      ['ketu', 275],
    ].map(([key, lon]) => ({ key, lon })),
    lagna: 215.5,
    links: [
      { id: 'jupiter-trine-sun', transit: 'jupiter', natal: 'sun', impact: 92, lean: 'best', applying: true },
      { id: 'saturn-opp-lagna', transit: 'saturn', natal: 'lagna', impact: 40, lean: 'bad', applying: false },
      { id: 'mars-sq-venus', transit: 'mars', natal: 'venus', impact: 12, lean: 'mixed', applying: true },
    ],
    place: 'Hyderabad & Secunderabad',
    caption: 'no predictions · positions, motion, clocks',
  };

  it('keeps nine bodies of one sign on their tracks, apart and near their longitude', async () => {
    const { context, page, errors } = await openHarness();
    try {
      const r = await page.evaluate((opts) => {
        window.fx.drawWheel(document.getElementById('w'), opts);
        const bodies = [...document.querySelectorAll('#w .ob-body.is-transit')].map((g) => {
          const c = g.querySelector('circle');
          const x = Number(c.getAttribute('cx')) - 400;
          const y = Number(c.getAttribute('cy')) - 400;
          const lon = opts.transit.find((b) => `graha:${b.key}` === g.getAttribute('data-learn')).lon;
          const at = ((((Math.atan2(y, x) * 180) / Math.PI + 90) % 360) + 360) % 360;
          return { lon, r: Math.hypot(x, y), off: Math.abs(((at - lon + 540) % 360) - 180), leader: !!g.querySelector('.ob-leader'), x, y };
        });
        let min = Infinity;
        for (let i = 0; i < bodies.length; i++)
          for (let j = i + 1; j < bodies.length; j++) min = Math.min(min, Math.hypot(bodies[i].x - bodies[j].x, bodies[i].y - bodies[j].y));
        return {
          bodies,
          min,
          links: document.querySelectorAll('#w .ob-link').length,
          cap: document.querySelector('#w .ob-cap')?.textContent,
          hub: document.querySelector('#w .ob-hub-v').textContent,
        };
      }, crowded);
      assert.equal(r.bodies.length, 9);
      for (const b of r.bodies) {
        assert.ok(
          [268, 228].some((t) => Math.abs(b.r - t) < 0.01),
          `radius ${b.r}`,
        );
        assert.ok(b.leader ? b.off <= 20.0001 : b.off < 0.01, `${b.lon}: off by ${b.off}`);
      }
      assert.ok(r.min >= 38 - 0.01, `closest pair ${r.min}`);
      assert.deepEqual([r.links, r.cap, r.hub], [3, crowded.caption, 'Hyderabad & Secunderabad']);
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('screenshots: the kundli in "both" mode with crowded cells and the crowded wheel, at two sizes', async () => {
    for (const [size, kw, ww] of [
      ['large', '420px', '560px'],
      ['small', '260px', '340px'],
    ]) {
      const { context, page, errors } = await openHarness({ width: size === 'large' ? 1000 : 400, height: 1100 });
      try {
        await page.evaluate(
          ([kw, ww]) => {
            document.body.style.setProperty('--kw', kw);
            document.body.style.setProperty('--ww', ww);
          },
          [kw, ww],
        );
        await drawK(page, {
          lagna: 7,
          place: { sun: 4, moon: 4, mars: 4, mercury: 4, jupiter: 4, venus: 4, saturn: 4, rahu: 1, ketu: 7 },
          natal: { sun: 7, moon: 7, mars: 8, mercury: 7, jupiter: 3, venus: 6, saturn: 10, rahu: 1, ketu: 7 },
          retro: ['saturn', 'mercury'],
          showAspects: true,
        });
        await page.locator('#k').screenshot({ path: await screenshot(page, `kundli-${size}`) });
        await page.hover('#k .ch-graha[data-graha="ketu"]');
        await page.locator('#k').screenshot({ path: await screenshot(page, `kundli-${size}-hover`) });
        // a D2-like chart: every graha in Karka or Simha
        await drawK(page, {
          lagna: 3,
          place: { sun: 4, moon: 3, mars: 4, mercury: 4, jupiter: 3, venus: 4, saturn: 4, rahu: 4, ketu: 4 },
          retro: ['mars', 'saturn'],
        });
        await page.locator('#k').screenshot({ path: await screenshot(page, `kundli-${size}-d2`) });
        await page.evaluate((opts) => window.fx.drawWheel(document.getElementById('w'), opts), crowded);
        await page.locator('#w').screenshot({ path: await screenshot(page, `wheel-${size}`) });
        assert.deepEqual(errors(), []);
      } finally {
        await context.close();
      }
    }
  });
});
