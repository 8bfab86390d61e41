// The learning panel in a browser: the drawer opened by a marked term, redrawn
// in place by a second one and closed by an outside click or its button; every
// key the built views write resolves to a topic; the Moon's transits topic;
// the learn window's own page; the desktop road with a stand-in bridge; and
// screenshots of the drawer at the panel's and the full window's widths.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { handled, newContext, newPage, openPage, screenshot } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';
import { ASHA, MORNING, SETTINGS } from '../lib/fixtures.mjs';

const KOLKATA = { timezoneId: 'Asia/Kolkata', clockAt: MORNING };
const TAB_BUTTONS = { combine: '#btn-combine', settings: '#btn-setup' };

const web = useBrowser({ dev: true });

const drawer = (page) =>
  page.evaluate(() => {
    const d = document.querySelectorAll('.learn-drawer');
    return {
      count: d.length,
      open: d[0]?.classList.contains('is-open') ?? false,
      bodyClass: document.body.classList.contains('has-drawer'),
      title: d[0]?.querySelector('.lp-topic h1')?.textContent ?? null,
    };
  });

const waitTitle = (page, title) =>
  page.waitForFunction((t) => document.querySelector('.learn-drawer.is-open .lp-topic h1')?.textContent === t, title);

describe('the learn drawer', () => {
  it('opens on a marked term, redraws in place for a second, closes on an outside click and by its button', async () => {
    const { context, page, errors } = await openPage(web.browser, web.server.url, KOLKATA);
    assert.equal((await drawer(page)).count, 0, 'the drawer is made on first use');
    await page.locator('#hud-live [data-learn="time:hora"]').click();
    await waitTitle(page, 'Hora');
    assert.deepEqual(await drawer(page), { count: 1, open: true, bodyClass: true, title: 'Hora' });
    assert.deepEqual(await page.$$eval('.learn-drawer .lp-facts dt', (d) => d.map((e) => e.textContent)), ['Count', 'Starts', 'Order']);

    await page.locator('#hud-live [data-learn="time:choghadiya"]').click();
    await waitTitle(page, 'Choghadiya');
    assert.deepEqual(await drawer(page), { count: 1, open: true, bodyClass: true, title: 'Choghadiya' });

    // a click inside the drawer keeps it
    await page.locator('.learn-drawer .lp-body p').first().click();
    assert.equal((await drawer(page)).open, true);

    // a term that names nothing leaves the panel as it was
    await page.evaluate(() =>
      document.getElementById('hud-live').insertAdjacentHTML('beforeend', '<span id="t-none" data-learn="graha:pluto">x</span>'),
    );
    await handled(page, 'click', () => page.locator('#t-none').click());
    assert.deepEqual(await drawer(page), { count: 1, open: true, bodyClass: true, title: 'Choghadiya' });

    await page.locator('#st-place').click();
    assert.deepEqual(await drawer(page), { count: 1, open: false, bodyClass: false, title: 'Choghadiya' });

    await page.locator('#hud-live [data-learn="time:hora"]').click();
    await waitTitle(page, 'Hora');
    await page.locator('.learn-drawer .lp-close').click();
    assert.deepEqual(await drawer(page), { count: 1, open: false, bodyClass: false, title: 'Hora' });
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('resolves every key the header and the Kaala, Journal, Combine and Settings tabs write, and opens each', async () => {
    const combine = {
      grahas: ['sun', 'saturn'],
      relation: 'conjunct',
      house: 10,
      nakshatra: 12,
      kind: 'transit',
      dasha: { maha: 'mercury' },
      cond: {},
      apart: null,
    };
    const { context, page, errors } = await openPage(web.browser, web.server.url, {
      ...KOLKATA,
      storage: {
        [SETTINGS]: JSON.stringify({ tab: 'kaala', dialMode: 'hora', calOpen: true, profiles: [ASHA], activeProfile: ASHA.id, combine }),
      },
    });
    // every element that opens a topic: data-learn, and the dial's segments with their topic
    const collect = () =>
      page.evaluate(() => {
        const out = {};
        for (const el of document.querySelectorAll('.pane.is-active [data-learn], #hud-live [data-learn]'))
          out[el.getAttribute('data-learn')] ??= 1;
        for (const el of document.querySelectorAll('.pane.is-active .dial-seg')) {
          const seg = JSON.parse(el.getAttribute('data-seg') ?? 'null');
          if (seg?.topic) out[seg.topic] ??= 1;
        }
        return Object.keys(out);
      });
    // Combine and Settings have header buttons rather than tabs
    const open = (tab) => page.locator(TAB_BUTTONS[tab] ?? `.tab[data-tab="${tab}"]`).click();
    const keys = new Set();
    const views = [
      ['kaala', 'hora'],
      ['kaala', 'choghadiya'],
      ['kaala', 'kaal'],
      ['journal', null],
      ['combine', null],
      ['settings', null],
    ];
    for (const [tab, dial] of views) {
      await open(tab);
      if (dial) await page.locator(`#pane-kaala [data-dial="${dial}"]`).click();
      for (const k of await collect()) keys.add(k);
    }
    // the Combine reading under each way two grahas are linked
    await open('combine');
    const relations = await page.$$eval('#cb-rel option', (o) => o.map((e) => e.value));
    for (const rel of relations) {
      await page.selectOption('#cb-rel', rel);
      await page.waitForSelector(`#pane-combine [data-learn="relation:${rel}"]`);
      for (const k of await collect()) keys.add(k);
    }
    await page.selectOption('#cb-rel', 'conjunct');
    await page.waitForSelector('#pane-combine [data-learn="relation:conjunct"]');
    assert.ok(keys.size >= 20, `keys found: ${[...keys].join(' ')}`);
    for (const kind of ['time', 'graha', 'hora', 'chogh', 'house', 'rashi', 'nakshatra', 'concept'])
      assert.ok(
        [...keys].some((k) => k.startsWith(`${kind}:`)),
        kind,
      );
    assert.deepEqual([...keys].filter((k) => k.startsWith('relation:')).sort(), relations.map((r) => `relation:${r}`).sort());

    // each key opens its topic in the drawer, from the element that carries it
    for (const tab of ['kaala', 'journal', 'combine', 'settings']) {
      // the open drawer covers the right-hand tabs, as it covers anything beneath it
      if (await page.locator('.learn-drawer.is-open').count()) await page.locator('.learn-drawer .lp-close').click();
      await open(tab);
      const here = await collect();
      for (const key of here) {
        await page.evaluate(() => {
          const s = document.querySelector('.learn-drawer .lp-scroll');
          if (s) s.replaceChildren();
        });
        await page.evaluate((k) => {
          const el =
            document.querySelector(`.pane.is-active [data-learn="${k}"], #hud-live [data-learn="${k}"]`) ??
            [...document.querySelectorAll('.pane.is-active .dial-seg')].find((e) => JSON.parse(e.getAttribute('data-seg')).topic === k);
          el.dispatchEvent(new MouseEvent('click', { bubbles: true }));
        }, key);
        await page
          .waitForFunction(() => !!document.querySelector('.learn-drawer.is-open .lp-topic h1'), null, { timeout: 30_000 })
          .catch(() => assert.fail(`${tab}: ${key} opened no topic`));
      }
    }
    assert.deepEqual(errors, []);
    await context.close();

    // and the lookup itself agrees for every collected key
    const devPage = await openPage(web.browser, web.dev.url, KOLKATA);
    const missing = await devPage.page.evaluate(
      async (all) => {
        const { resolveTopic } = await import('/src/learn/resolve.ts');
        return all.filter((k) => {
          const at = k.indexOf(':');
          return !resolveTopic(k.slice(0, at), k.slice(at + 1));
        });
      },
      [...keys],
    );
    assert.deepEqual(missing, []);
    await devPage.context.close();
  });

  it('shows the Moon’s transits as 13 rows, the present one marked, and screenshots topics at 400 and 1080 px', async () => {
    for (const width of [400, 1080]) {
      const { context, page, errors } = await openPage(web.browser, web.dev.url, { ...KOLKATA, viewport: { width, height: 780 } });
      await page.evaluate(async () => (await import('/src/main/openTopic.ts')).openTopic('transits', 'moon'));
      await waitTitle(page, 'Moon · what comes next');
      const rows = await page.$$eval('.learn-drawer .lp-tl-row', (r) =>
        r.map((e) => [e.classList.contains('is-now'), e.cells[0].textContent]),
      );
      assert.equal(rows.length, 13);
      assert.deepEqual(rows[0], [true, 'now']);
      assert.ok(rows.slice(1).every(([now]) => !now));
      // the drawer slides in: its box once it stands at the right edge
      await page.waitForFunction(() => Math.round(document.querySelector('.learn-drawer').getBoundingClientRect().right) === innerWidth);
      const box = await page.locator('.learn-drawer').boundingBox();
      assert.equal(Math.round(box.width), Math.min(340, Math.round(width * 0.88)));
      assert.equal(Math.round(box.x + box.width), width);
      await screenshot(page, `learn-drawer-transits-${width}`);
      await page.evaluate(async () => (await import('/src/main/openTopic.ts')).openTopic('concept', 'vargas'));
      await waitTitle(page, 'Vargas · the divisional charts');
      await screenshot(page, `learn-drawer-vargas-${width}`);
      for (const [kind, id, title] of [
        ['yoga', 'gajakesari', 'Gajakesari Yoga'],
        ['area', 'bonds', 'Bonds'],
      ]) {
        await page.evaluate(async ([k, i]) => (await import('/src/main/openTopic.ts')).openTopic(k, i), [kind, id]);
        await waitTitle(page, title);
        await screenshot(page, `learn-drawer-${kind}-${width}`);
      }
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  it('the learn window’s page alone shows the shell with the empty text', async () => {
    const { context, page, errors } = await openPage(web.browser, `${web.server.url}#learn`, { viewport: { width: 360, height: 640 } });
    await page.waitForSelector('.lp-shell .lp-empty');
    const shell = await page.evaluate(() => ({
      body: document.body.className,
      bar: document.querySelector('.lp-bar').hasAttribute('data-drag-region'),
      title: document.querySelector('.lp-title').textContent,
      close: document.getElementById('lp-close').getAttribute('aria-label'),
      empty: document.querySelector('#lp-scroll .lp-empty p').textContent,
      app: !!document.querySelector('.app'),
    }));
    assert.deepEqual(shell, {
      body: 'learn-window',
      bar: true,
      title: 'LEARN',
      close: 'Close',
      empty: 'Click any graha, house, rashi or reading in the app and it will be explained here.',
      app: false,
    });
    await screenshot(page, 'learn-window-empty');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

/**
 * A stand-in for the desktop program's bridge: records every call; windows
 * from `labels`; the command or window operation named in `fail` rejects.
 */
function fakeBridge({ labels, fail, label }) {
  const calls = [];
  const listeners = new Map();
  const answer = (key, value = null) => (key === fail ? Promise.reject(`${key} failed`) : Promise.resolve(value));
  window.__calls = calls;
  window.__fire = (event, payload) => (listeners.get(event) ?? []).forEach((fn) => fn({ event, payload }));
  window.__listens = (event) => listeners.has(event);
  Object.defineProperty(window, '__KORVAN__', {
    value: {
      label,
      invoke: (cmd) => (calls.push(['invoke', cmd]), answer(cmd, cmd === 'autostart_enabled' ? false : null)),
      emit: (event, payload, target) => (calls.push(['emit', event, target, payload]), answer(`emit`)),
      window: (op, l) => (calls.push(['window', op, l ?? null]), answer(op, op === 'list' ? labels : op === 'is_visible' ? false : null)),
      listen: (event, fn) => {
        if (!listeners.has(event)) listeners.set(event, []);
        listeners.get(event).push(fn);
        return () => true;
      },
      onWindow: () => () => true,
    },
  });
}

describe('the learn window road with a stand-in desktop bridge', () => {
  const openDesktop = async (opts, url = web.server.url) => {
    const context = await newContext(web.browser, KOLKATA);
    await context.addInitScript(fakeBridge, { label: 'main', labels: ['main', 'panel', 'learn', 'profiles'], fail: null, ...opts });
    const { page, errors } = await newPage(context, url);
    return { context, page, errors };
  };
  const learnCalls = (page) =>
    page.evaluate(() =>
      window.__calls.filter(
        ([kind, what]) =>
          what === 'dock_learn' || what === 'learn:topic' || (kind === 'window' && what !== 'list' && what !== 'is_visible'),
      ),
    );

  it('docks, shows, sends the key and gives the focus back; an outside click hides it, another term does not', async () => {
    const { context, page, errors } = await openDesktop({});
    await page.evaluate(() => (window.__calls.length = 0));
    await page.locator('#hud-live [data-learn="time:hora"]').click();
    await page.waitForFunction(() => window.__calls.some(([, op]) => op === 'set_focus'));
    assert.deepEqual(await learnCalls(page), [
      ['invoke', 'dock_learn'],
      ['window', 'show', 'learn'],
      ['emit', 'learn:topic', 'learn', { kind: 'time', id: 'hora', ctx: null }],
      ['window', 'set_focus', 'main'],
    ]);
    assert.equal(await page.locator('.learn-drawer').count(), 0, 'no drawer on the desktop');

    await page.evaluate(() => (window.__calls.length = 0));
    await page.locator('#hud-live [data-learn="time:choghadiya"]').click();
    await page.waitForFunction(() => window.__calls.some(([, op]) => op === 'set_focus'));
    assert.ok(!(await learnCalls(page)).some(([, op]) => op === 'hide'), 'another term replaces the content without hiding');

    await page.evaluate(() => (window.__calls.length = 0));
    await page.locator('#st-place').click();
    await page.waitForFunction(() => window.__calls.length > 0);
    assert.deepEqual(await learnCalls(page), [['window', 'hide', 'learn']]);
    // closed: the next outside click does nothing
    await page.evaluate(() => (window.__calls.length = 0));
    await handled(page, 'click', () => page.locator('#st-place').click());
    assert.deepEqual(await learnCalls(page), []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('opens nothing without a learn window, and stops at a failing step with no drawer', async () => {
    for (const [opts, expected] of [
      [{ labels: ['main', 'panel'] }, []],
      [{ fail: 'dock_learn' }, [['invoke', 'dock_learn']]],
      [
        { fail: 'show' },
        [
          ['invoke', 'dock_learn'],
          ['window', 'show', 'learn'],
        ],
      ],
    ]) {
      const { context, page } = await openDesktop(opts);
      await page.evaluate(() => (window.__calls.length = 0));
      // handled: the missing window looked up, or the failing step's warning given
      const warned = opts.fail && page.waitForEvent('console', (m) => m.type() === 'warning' && m.text().includes('could not be opened'));
      await page.locator('#hud-live [data-learn="time:hora"]').click();
      if (opts.fail) await warned;
      else await page.waitForFunction(() => window.__calls.some(([kind, op]) => kind === 'window' && op === 'list'));
      assert.deepEqual(await learnCalls(page), expected, JSON.stringify(opts));
      assert.equal(await page.locator('.learn-drawer').count(), 0);
      await context.close();
    }
  });

  it('the learn window draws each topic it is sent from the top, the empty panel for a key that names nothing, and hides by its button', async () => {
    const { context, page, errors } = await openDesktop({ label: 'learn' }, `${web.server.url}#learn`);
    await page.waitForSelector('.lp-empty');
    // the page listens once its chunks have loaded
    await page.waitForFunction(() => window.__listens('learn:topic'));
    await page.evaluate(() =>
      window.__fire('learn:topic', { kind: 'transits', id: 'sun', ctx: { lagnaSign: 0, from: '2026-03-09T05:10:00Z' } }),
    );
    await page.waitForSelector('#lp-scroll .lp-topic');
    const houses = await page.$$eval('.lp-tl-row em', (e) => e.map((x) => x.textContent));
    assert.equal(houses.length, 13);
    assert.ok(houses.every((h) => /^H([1-9]|1[0-2])$/.test(h)));
    assert.equal(await page.$eval('.lp-facts dd', (d) => d.textContent), 'Kumbha · Aquarius · house 11');
    await page.evaluate(() => (document.getElementById('lp-scroll').scrollTop = 400));
    await page.evaluate(() => window.__fire('learn:topic', { kind: 'graha', id: 'moon', ctx: null }));
    await page.waitForFunction(() => document.querySelector('#lp-scroll h1')?.textContent === 'Chandra · the Moon');
    assert.equal(await page.$eval('#lp-scroll', (s) => s.scrollTop), 0);
    await screenshot(page, 'learn-window-moon');
    for (const payload of [{ kind: 'graha', id: '__proto__' }, null, 'graha:sun']) {
      await page.evaluate((p) => window.__fire('learn:topic', p), payload);
      assert.equal(await page.locator('#lp-scroll .lp-empty').count(), 1, JSON.stringify(payload));
    }
    await page.evaluate(() => (window.__calls.length = 0));
    await page.locator('#lp-close').click();
    await page.waitForFunction(() => window.__calls.length > 0);
    assert.deepEqual(await page.evaluate(() => window.__calls), [['window', 'hide', 'learn']]);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
