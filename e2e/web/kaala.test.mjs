// The Kaala tab as the frame draws it on the built page: the kaal rows and the
// dial caption at three instants of one day, the month calendar stepping from
// 31 January, the settings its controls store, a day of polar night, and
// screenshots at both widths.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { animationsDone, screenshot, storedText } from '../lib/browser.mjs';
import { openTab, useBrowser } from '../lib/suite.mjs';
import { SETTINGS } from '../lib/fixtures.mjs';

// Monday 9 March 2026 in Hyderabad: Rahu Kaal 07:58–09:27, sunset 18:24
const INSIDE_RAHU = new Date('2026-03-09T03:00:00Z'); // 08:30
const AFTER_SUNSET = new Date('2026-03-09T14:30:00Z'); // 20:00
const BEFORE_FIRST = new Date('2026-03-09T01:30:00Z'); // 07:00

const web = useBrowser();

const openKaala = (at, { viewport, settings = {} } = {}) =>
  openTab(web.browser, web.server.url, { tab: 'kaala', settings: { dialMode: 'kaal', ...settings }, clockAt: at, viewport });

/** The kaal card's rows in order: a window row as its name and state, the clear row as its text. */
const kaalRows = (page) =>
  page.evaluate(() => {
    const card = [...document.querySelectorAll('#pane-kaala .card')].find(
      (c) => c.querySelector('.card-h .lbl')?.textContent === 'Kaal windows',
    );
    const rows = [...card.querySelectorAll('.per, .per-now')].map((r) =>
      r.classList.contains('per-now')
        ? `clear: ${r.querySelector('.pn-what').textContent}`
        : `${r.querySelector('.per-name').firstChild.textContent.trim()}${r.classList.contains('is-now') ? ' now' : ''}${r.classList.contains('is-past') ? ' past' : ''}`,
    );
    return { rows, caption: document.querySelector('#pane-kaala .hn-sub').textContent };
  });

describe('the Kaala tab', () => {
  it('inside Rahu Kaal: its row is current, no clear row, the caption names it', async () => {
    const { context, page, errors } = await openKaala(INSIDE_RAHU);
    const { rows, caption } = await kaalRows(page);
    assert.deepEqual(rows, ['Rahu Kaal now', 'Yamaganda', 'Abhijit Muhurta', 'Gulika Kaal']);
    assert.equal(caption, '07:58–09:27 · Rahu Kaal');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('after sunset: every window past, the clear row last for the rest of the day', async () => {
    const { context, page } = await openKaala(AFTER_SUNSET);
    const { rows, caption } = await kaalRows(page);
    assert.deepEqual(rows, [
      'Rahu Kaal past',
      'Yamaganda past',
      'Abhijit Muhurta past',
      'Gulika Kaal past',
      'clear: clear for the rest of this Vedic day',
    ]);
    assert.equal(caption, 'No kaal window open for the rest of this Vedic day');
    await context.close();
  });

  it('before the first window: the clear row first, naming it', async () => {
    const { context, page } = await openKaala(BEFORE_FIRST);
    const { rows, caption } = await kaalRows(page);
    assert.match(rows[0], /^clear: clear for 58m \d\ds — then Rahu Kaal$/);
    assert.deepEqual(rows.slice(1), ['Rahu Kaal', 'Yamaganda', 'Abhijit Muhurta', 'Gulika Kaal']);
    assert.equal(caption, 'No kaal window open · next is Rahu Kaal at 07:58');
    await context.close();
  });

  it('in polar night: the Sun and Moon card shows no sunrise or sunset and says why', async () => {
    const longyearbyen = { name: 'Longyearbyen', lat: 78.2232, lon: 15.6267, tz: 'Arctic/Longyearbyen' };
    const { context, page, errors } = await openTab(web.browser, web.server.url, {
      tab: 'kaala',
      zone: 'Arctic/Longyearbyen',
      settings: { place: longyearbyen },
      clockAt: new Date('2026-12-16T10:45:00Z'),
    });
    const card = await page.evaluate(() => {
      const sunMoon = [...document.querySelectorAll('#pane-kaala .card')].find(
        (c) => c.querySelector('.card-h .lbl')?.textContent === 'Sun & Moon',
      );
      return {
        cells: [...sunMoon.querySelectorAll('.kv-cell')]
          .slice(0, 2)
          .map((c) => [c.querySelector('.kv-k').textContent, c.querySelector('.kv-v').textContent]),
        hint: sunMoon.querySelector('.hint').textContent,
      };
    });
    assert.deepEqual(card.cells, [
      ['Sunrise', '—'],
      ['Sunset', '—'],
    ]);
    assert.equal(card.hint, 'The Sun does not rise today (polar night); the hours are counted from 06:00.');
    assert.deepEqual(errors, []);
    await context.close();
  });

  // Mon 15 Feb 2027, 12:00 at Longyearbyen: the Sun last rose on 26 Oct 2026 and rises again on Tuesday
  // (the Vedic day found begins then); Tromsø, 27 Nov 2026 12:00: it rises at 11:20 and sets at 11:42, and
  // the next sunrise is in January (a 06:00 stand-in day with a sunrise and a sunset of its own).
  const LONGYEARBYEN = { name: 'Longyearbyen', lat: 78.2232, lon: 15.6267, tz: 'Arctic/Longyearbyen' };
  const TROMSO = { name: 'Tromsø', lat: 69.6492, lon: 18.9553, tz: 'Europe/Oslo' };
  const sunMoonCard = (page) =>
    page.evaluate(() => {
      const card = (title) =>
        [...document.querySelectorAll('#pane-kaala .card')].find((c) => c.querySelector('.card-h .lbl')?.textContent === title);
      const cells = (c) =>
        [...c.querySelectorAll('.kv-cell')].map((k) => [
          k.querySelector('.kv-k').textContent,
          k.querySelector('.kv-v').textContent,
          k.querySelector('.kv-t')?.textContent ?? null,
        ]);
      return {
        sun: cells(card('Sun & Moon'))
          .slice(0, 2)
          .map((c) => c.slice(0, 2)),
        hint: card('Sun & Moon').querySelector('.hint').textContent,
        vara: cells(card('Panchang')).find((c) => c[0] === 'Vara'),
        dialSpan: document.querySelector('#pane-kaala .dial-card .card-h .lbl.mono').textContent,
        detail: document.querySelector('#pane-kaala .cal-date')?.textContent ?? null,
        days: Object.fromEntries(
          ['2027-02-15', '2027-02-16'].map((d) => [d, document.querySelector(`#pane-kaala .cal-day[data-day="${d}"]`)?.title ?? null]),
        ),
        sunBands: [...document.querySelectorAll('#pane-kaala .dial path[fill="var(--g-sun)"][opacity="0.5"]:not([data-seg])')].length,
      };
    });

  it("on a day the Sun has not risen since October: Tuesday's sunrise with its weekday, and the calendar reads Monday", async () => {
    const { context, page, errors } = await openTab(web.browser, web.server.url, {
      tab: 'kaala',
      zone: 'Arctic/Longyearbyen',
      settings: { place: LONGYEARBYEN, calOpen: true },
      clockAt: new Date('2027-02-15T11:00:00Z'),
    });
    const card = await sunMoonCard(page);
    assert.deepEqual(
      card.sun.map(([k, v]) => [k, v.replace(/\d\d$/, 'mm')]),
      [
        ['Sunrise', 'Tue 11:mm'],
        ['Sunset', 'Tue 13:mm'],
      ],
    );
    assert.match(card.hint, /^The Sun has not risen since Mon 26 Oct 2026; the next sunrise is on Tue 16 Feb at 11:\d\d\.$/);
    assert.match(card.vara.join(' · '), /^Vara · Mangalavara · Tuesday, from its sunrise Tue 11:\d\d$/);
    assert.match(card.dialSpan, /^Tue 11:\d\d → Wed 10:\d\d$/);
    if (card.detail !== null) assert.match(card.detail, /^Mon 15 Feb · Somavara/);
    assert.notEqual(card.days['2027-02-15'], card.days['2027-02-16']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('on a day the Sun rises and sets though the next sunrise is months away: both are shown, with why the hours count from 06:00', async () => {
    const { context, page, errors } = await openTab(web.browser, web.server.url, {
      tab: 'kaala',
      zone: 'Europe/Oslo',
      settings: { place: TROMSO, dialMode: 'hora' },
      clockAt: new Date('2026-11-27T11:00:00Z'),
    });
    const card = await sunMoonCard(page);
    assert.deepEqual(card.sun, [
      ['Sunrise', '11:20'],
      ['Sunset', '11:42'],
    ]);
    assert.equal(card.hint, 'The next sunrise is more than three days away; the hours are counted from 06:00.');
    assert.equal(card.sunBands, 1, 'the dial shows the Sun up between its rise and set');
    assert.deepEqual(errors, []);
    await context.close();
  });

  /**
   * The dial and the pane as drawn, measured in the page: each hora segment's label inside its
   * own fill; the segment that holds the page's clock is the one lit, the needle's tip lies in it
   * and the face names it (with none, the needle rests at the top); nothing runs past the viewport.
   */
  const drawnKaala = (page) =>
    page.evaluate(() => {
      const svg = document.querySelector('#pane-kaala .dial');
      const segs = [...svg.querySelectorAll('path.dial-seg')];
      const labels = [...svg.querySelectorAll('text[pointer-events="none"]')];
      const point = (el, x, y) => new DOMPoint(Number(el.getAttribute(x)), Number(el.getAttribute(y)));
      const times = segs.map((s) => JSON.parse(s.dataset.seg));
      const now = Date.now();
      const tip = point(svg.querySelector('[data-part-body="needle"] circle'), 'cx', 'cy');
      const wide = [...document.querySelectorAll('#pane-kaala .card, #pane-kaala svg')].filter((el) => {
        const r = el.getBoundingClientRect();
        return r.width > 0 && (r.left < -0.5 || r.right > innerWidth + 0.5);
      });
      return {
        segments: segs.length,
        labelsInOwnSegment: labels.filter((t, i) => segs[i]?.isPointInFill(point(t, 'x', 'y'))).length,
        labelsInOtherSegments: labels.filter((t, i) => segs.some((s, j) => j !== i && s.isPointInFill(point(t, 'x', 'y')))).length,
        unbroken: times.every((t, i) => i === 0 || t.start === times[i - 1].end),
        holding: times.flatMap((t, i) => (t.start <= now && now < t.end ? [i] : [])),
        lit: segs.flatMap((s, i) => (s.getAttribute('opacity') === '0.95' ? [i] : [])),
        tipIn: segs.flatMap((s, i) => (s.isPointInFill(tip) ? [i] : [])),
        tip: [tip.x, tip.y],
        face: [...svg.querySelectorAll('[data-part-body="face"] text')].map((t) => t.textContent),
        names: times.map((t) => t.name),
        pageOverflow: document.documentElement.scrollWidth - innerWidth,
        wide: wide.map((el) => el.getAttribute('class')),
      };
    });

  for (const width of [400, 1080]) {
    it(`draws the dial and fits the pane at the polar turnings at ${width} px`, async () => {
      for (const [name, place, zone, at] of [
        ['longyearbyen', LONGYEARBYEN, 'Arctic/Longyearbyen', '2027-02-15T11:00:00Z'],
        ['tromso', TROMSO, 'Europe/Oslo', '2026-11-27T11:00:00Z'],
      ]) {
        const { context, page, errors } = await openTab(web.browser, web.server.url, {
          tab: 'kaala',
          zone,
          settings: { place, dialMode: 'hora', calOpen: true },
          clockAt: new Date(at),
          viewport: { width, height: 1400 },
        });
        await page.waitForSelector('#pane-kaala .dial');
        const d = await drawnKaala(page);
        const where = `${name} at ${width} px`;
        assert.equal(d.segments, 24, where);
        assert.equal(d.labelsInOwnSegment, 24, `${where}: every label sits in its own segment`);
        assert.equal(d.labelsInOtherSegments, 0, where);
        assert.ok(d.unbroken, `${where}: the horas run on without a gap`);
        assert.deepEqual(d.lit, d.holding, `${where}: the lit segment is the one holding the clock`);
        if (d.holding.length) {
          // at a segment's first instant the tip sits on its boundary with the one before
          assert.ok(d.tipIn.includes(d.holding[0]) && d.tipIn.length <= 2, `${where}: the needle points at it (${d.tipIn.join(', ')})`);
          assert.ok(d.face.includes(d.names[d.holding[0]]), `${where}: the face names it (${d.face.join(' · ')})`);
        } else {
          assert.deepEqual(d.tip, [120, 10], `${where}: with no segment running the needle rests at sunrise`);
        }
        assert.equal(d.pageOverflow, 0, `${where}: the page does not scroll sideways`);
        assert.deepEqual(d.wide, [], `${where}: no card or drawing runs past the viewport`);
        assert.deepEqual(errors, []);
        await screenshot(page, `kaala-polar-${name}-${width}`);
        await context.close();
      }
    });
  }

  it('reads another day at noon with "at"; its dial does not tick', async () => {
    const { context, page } = await openKaala(INSIDE_RAHU, { settings: { dialMode: 'hora' } });
    await page.click('#btn-prev-day');
    const head = () =>
      page.evaluate(() => ({
        panchang: [...document.querySelectorAll('#pane-kaala .card-h')].find(
          (h) => h.textContent.includes('Panchang') && !h.textContent.includes('calendar'),
        ).textContent,
        remain: document.querySelector('#pane-kaala [data-dial-remain]')?.textContent ?? null,
      }));
    const first = await head();
    assert.match(first.panchang, /at 12:00/);
    await page.clock.runFor(61_000);
    assert.deepEqual(await head(), first);
    await context.close();
  });

  it('the calendar steps from 31 January to 1 February and picks a day; dial mode and the grid toggle are stored', async () => {
    const { context, page, errors } = await openKaala(INSIDE_RAHU, { viewport: { width: 400, height: 720 } });
    await page.evaluate(() => {
      const input = document.getElementById('hud-date-input');
      input.value = '2026-01-31';
      input.dispatchEvent(new Event('change', { bubbles: true }));
    });
    assert.equal(await page.textContent('#pane-kaala .cal-label'), 'January 2026');
    await page.click('#pane-kaala [data-month="1"]');
    const state = () =>
      Promise.all([
        page.evaluate(() => ({
          input: document.getElementById('hud-date-input').value,
          label: document.querySelector('#pane-kaala .cal-label').textContent,
          sel: document.querySelector('#pane-kaala .cal-day.is-sel')?.dataset.day ?? null,
        })),
        storedText(page, SETTINGS),
      ]).then(([shown, text]) => ({ ...shown, stored: (({ dialMode, calOpen }) => ({ dialMode, calOpen }))(JSON.parse(text)) }));
    assert.deepEqual(await state(), {
      input: '2026-02-01',
      label: 'February 2026',
      sel: '2026-02-01',
      stored: { dialMode: 'kaal', calOpen: false },
    });
    await page.click('#pane-kaala .cal-toggle');
    await page.click('#pane-kaala .cal-day[data-day="2026-02-14"]');
    await page.click('#pane-kaala [data-dial="choghadiya"]');
    assert.deepEqual(await state(), {
      input: '2026-02-14',
      label: 'February 2026',
      sel: '2026-02-14',
      stored: { dialMode: 'choghadiya', calOpen: true },
    });
    await page.click('#pane-kaala [data-month="-1"]');
    assert.equal((await state()).input, '2026-01-01');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('screenshots at the panel and full-window widths', async () => {
    for (const width of [400, 1080]) {
      const { context, page, errors } = await openKaala(INSIDE_RAHU, {
        viewport: { width, height: width === 400 ? 720 : 780 },
        settings: { dialMode: 'hora' },
      });
      await page.evaluate(() => document.fonts.ready);
      // lets the tab row's colour transitions finish
      await page.clock.runFor(500);
      await animationsDone(page);
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(overflow <= 0, `nothing wider than ${width} px`);
      await screenshot(page, `kaala-${width}`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });
});
