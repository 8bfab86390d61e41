// The setup card in Chromium on its development stub of the bridge: each
// state's texts and buttons, the figures, the 420 ms pause, reduced motion,
// and screenshots of the four states.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { animationsDone, openPage, screenshot } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';

// The repository folder, served whole: the card's stub reads ../package.json.
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const VERSION = JSON.parse(readFileSync(resolve(root, 'package.json'), 'utf8')).version;
const web = useBrowser({ server: root });

/** The card at 560 x 360 with the stub's case in the query; waits for the probe to land. */
async function card(query = '', opts = {}) {
  const opened = await openPage(web.browser, `${web.server.url}ui/index.html${query}`, { viewport: { width: 560, height: 360 }, ...opts });
  await opened.page.waitForFunction(() => document.getElementById('ver').textContent !== '—');
  return opened;
}

/** What a user sees: the state shown, the texts and the two foot buttons. */
function view(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const visible = (el) => !el.hidden && el.offsetParent !== null;
    const on = [...document.querySelectorAll('.state.is-on')].map((s) => s.id);
    const button = (el) => (visible(el) ? { text: el.textContent, danger: el.classList.contains('danger') } : null);
    return {
      on,
      working: document.body.classList.contains('is-working'),
      ver: $('ver').textContent,
      tagline: $('tagline').textContent,
      readyLede: $('ready-lede').textContent,
      dir: $('dir').value,
      sizeNote: $('size-note').textContent,
      options: visible($('row-desktop')) && visible($('row-launch')),
      change: visible($('btn-dir')),
      doneLede: $('done-lede').textContent,
      doneWhere: $('done-where').textContent,
      err: $('err').textContent,
      go: button($('btn-go')),
      cancel: button($('btn-cancel')),
      calls: window.__KORVAN_STUB__.calls,
    };
  });
}

const click = (page, id) => page.click(`#${id}`);

test('install mode without an installation: ready, work, done, and Open KORVAN launches then quits', async () => {
  const { page, errors, cspViolations, context } = await card('?manual=1');
  let v = await view(page);
  assert.deepEqual(v.on, ['s-ready']);
  assert.equal(v.ver, `v${VERSION}`);
  assert.equal(v.tagline, 'Sidereal Vedic sky and time console');
  assert.equal(v.readyLede, 'Install KORVAN for your account. No administrator rights needed.');
  assert.equal(v.dir, '/home/you/.local/share/KORVAN');
  assert.equal(v.sizeNote, '3.5 MB on disk · per-user install');
  assert.ok(v.options && v.change);
  assert.deepEqual(v.go, { text: 'Install', danger: false });
  assert.deepEqual(v.cancel, { text: 'Cancel', danger: false });
  assert.equal(await page.evaluate(() => window.fmtMB(3705344)), '3.5 MB');
  await screenshot(page, 'setup-card-ready');

  await click(page, 'opt-desktop');
  await click(page, 'btn-go');
  v = await view(page);
  assert.deepEqual(v.on, ['s-work']);
  assert.ok(v.working);
  assert.equal(v.go, null);
  assert.equal(v.cancel, null);
  assert.equal(await page.textContent('#step'), 'Preparing');
  assert.deepEqual(v.calls.at(-1), { cmd: 'install', args: { dir: '/home/you/.local/share/KORVAN', desktop: true } });

  await page.evaluate(() => window.__KORVAN_STUB__.emit('setup:progress', { pct: 11.02, step: 'Writing KORVAN' }));
  assert.equal(await page.textContent('#pct'), '11%');
  assert.equal(await page.evaluate(() => document.getElementById('fill').style.width), '11.02%');
  assert.equal(await page.textContent('#step'), 'Writing KORVAN');
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('step')).textTransform), 'uppercase');
  await page.evaluate(() => window.__KORVAN_STUB__.emit('setup:progress', { pct: 56, step: 'Writing KORVAN' }));
  await animationsDone(page);
  await screenshot(page, 'setup-card-work');

  // Read in the same task as the event: on a loaded machine a later round trip can come after the pause.
  const landed = await page.evaluate(() => {
    window.__KORVAN_STUB__.emit('setup:done', '/home/you/Apps/KORVAN');
    const on = [...document.querySelectorAll('.state.is-on')].map((s) => s.id);
    return { t0: performance.now(), pct: document.getElementById('pct').textContent, on };
  });
  const { t0 } = landed;
  assert.equal(landed.pct, '100%');
  assert.deepEqual(landed.on, ['s-work'], 'the bar lands first');
  await page.waitForFunction(() => document.getElementById('s-done').classList.contains('is-on'));
  const waited = (await page.evaluate(() => performance.now())) - t0;
  // the pause is at least its 420 ms; a loaded machine may run its timer late, so the ceiling is loose
  assert.ok(waited >= 400 && waited < 5000, `done after ${waited} ms`);
  v = await view(page);
  assert.equal(v.doneLede, 'KORVAN is installed.');
  assert.equal(v.doneWhere, '/home/you/Apps/KORVAN');
  assert.deepEqual(v.go, { text: 'Open KORVAN', danger: false });
  assert.deepEqual(v.cancel, { text: 'Close', danger: false });
  assert.equal(v.working, false);
  await animationsDone(page);
  await screenshot(page, 'setup-card-done');

  await click(page, 'btn-go');
  v = await view(page);
  assert.deepEqual(v.calls.slice(-2), [
    { cmd: 'launch', args: { dir: '/home/you/Apps/KORVAN' } },
    { cmd: 'quit', args: {} },
  ]);
  assert.deepEqual(errors, []);
  assert.deepEqual(cspViolations, []);
  await context.close();
});

test('an existing installation: its folder, its version and Reinstall', async () => {
  const { page, context } = await card('?installed=1.5.2');
  const v = await view(page);
  assert.equal(v.readyLede, 'Version 1.5.2 is already installed here. Continuing replaces it.');
  assert.equal(v.dir, '/home/you/.local/share/KORVAN');
  assert.deepEqual(v.go, { text: 'Reinstall', danger: false });
  await context.close();
});

test('uninstall mode: red Uninstall, no options, and the removed text with only Close', async () => {
  // manual: the test drives the run, so the first step is still shown when it is read
  const { page, context } = await card('?mode=uninstall&manual=1');
  let v = await view(page);
  assert.equal(v.tagline, 'Remove from this computer');
  assert.equal(v.readyLede, 'This removes KORVAN, its shortcuts and its Windows entry. Your profiles and journal stay where they are.');
  assert.equal(v.sizeNote, '');
  assert.equal(v.options, false);
  assert.equal(v.change, false);
  assert.deepEqual(v.go, { text: 'Uninstall', danger: true });
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('btn-go')).backgroundColor), 'rgb(212, 112, 92)');
  await click(page, 'btn-go');
  assert.equal(await page.textContent('#step'), 'Starting');
  assert.deepEqual((await view(page)).calls.at(-1), { cmd: 'uninstall', args: {} });
  await page.evaluate(() => window.__KORVAN_STUB__.emit('setup:done', ''));
  await page.waitForFunction(() => document.getElementById('s-done').classList.contains('is-on'));
  v = await view(page);
  assert.equal(v.doneLede, 'KORVAN has been removed.');
  assert.equal(v.doneWhere, '');
  assert.equal(v.go, null);
  assert.deepEqual(v.cancel, { text: 'Close', danger: false });
  await context.close();

  // A folder that stays (files of the user's own in it) is said, never "removed".
  const stays = await card('?mode=uninstall&manual=1');
  await click(stays.page, 'btn-go');
  const said = "KORVAN is uninstalled, but its folder /home/you/KORVAN stays: it holds files that are not KORVAN's (notes.txt).";
  await stays.page.evaluate((text) => window.__KORVAN_STUB__.emit('setup:done', text), said);
  await stays.page.waitForFunction(() => document.getElementById('s-done').classList.contains('is-on'));
  assert.equal((await view(stays.page)).doneLede, said);
  await stays.context.close();
});

test('a failed install shows the message verbatim with only Close, and a long one scrolls in its note', async () => {
  const { page, context } = await card('?fail=1');
  await click(page, 'btn-go');
  await page.waitForFunction(() => document.getElementById('s-error').classList.contains('is-on'));
  let v = await view(page);
  assert.equal(v.err, 'cannot write /home/you/.local/share/KORVAN/korvan.exe: Text file busy (os error 26)');
  assert.equal(v.go, null);
  assert.deepEqual(v.cancel, { text: 'Close', danger: false });
  await animationsDone(page);
  await screenshot(page, 'setup-card-error');
  await page.evaluate(() => window.__KORVAN_STUB__.emit('setup:error', 'cannot write: '.repeat(80)));
  const box = await page.evaluate(() => {
    const el = document.getElementById('err');
    return { height: el.clientHeight, scroll: el.scrollHeight, overflow: getComputedStyle(el).overflowY };
  });
  assert.ok(box.height <= 84 && box.scroll > box.height && box.overflow === 'auto', JSON.stringify(box));
  await click(page, 'btn-cancel');
  v = await view(page);
  assert.deepEqual(v.calls.at(-1), { cmd: 'quit', args: {} });
  await context.close();
});

test('unticked Open KORVAN offers only Close; Change takes a chosen folder and keeps it on cancel; title bar buttons', async () => {
  const { page, context } = await card('?manual=1');
  await click(page, 'btn-dir');
  await page.waitForFunction(() => document.getElementById('dir').value.endsWith('-chosen'));
  assert.deepEqual(
    (await view(page)).calls.find((c) => c.cmd === 'pick_dir'),
    {
      cmd: 'pick_dir',
      args: { current: '/home/you/.local/share/KORVAN' },
    },
  );
  await click(page, 'opt-launch');
  await click(page, 'btn-go');
  assert.equal((await view(page)).calls.at(-1).args.dir, '/home/you/.local/share/KORVAN-chosen');
  await page.evaluate(() => window.__KORVAN_STUB__.emit('setup:done', ''));
  await page.waitForFunction(() => document.getElementById('s-done').classList.contains('is-on'));
  const v = await view(page);
  assert.equal(v.go, null);
  assert.equal(v.doneWhere, '/home/you/.local/share/KORVAN', 'an empty done keeps the probed folder');
  await click(page, 'btn-min');
  await click(page, 'btn-close');
  assert.deepEqual((await view(page)).calls.slice(-2), [{ window: 'minimize' }, { cmd: 'quit', args: {} }]);
  await context.close();

  const cancelled = await card('?pick=cancel');
  await click(cancelled.page, 'btn-dir');
  // the chooser asked and answered (the stub answers at once): the card has handled its cancel
  await cancelled.page.waitForFunction(() => window.__KORVAN_STUB__.calls.some((c) => c.cmd === 'pick_dir'));
  assert.equal((await view(cancelled.page)).dir, '/home/you/.local/share/KORVAN');
  await cancelled.context.close();
});

test('the dial: twelve ticks at one decimal, still at rest, turning while working, and still under reduced motion', async () => {
  const { page, context } = await card('?manual=1');
  const ticks = await page.evaluate(() =>
    [...document.querySelectorAll('.d-ticks line')].map((l) => ['x1', 'y1', 'x2', 'y2'].map((a) => l.getAttribute(a))),
  );
  assert.equal(ticks.length, 12);
  assert.deepEqual(ticks[0], ['50.0', '9.0', '50.0', '4.0']);
  assert.deepEqual(ticks[3], ['91.0', '50.0', '96.0', '50.0']);
  const anim = () => page.evaluate(() => getComputedStyle(document.querySelector('.d-hand')).animationName);
  assert.equal(await anim(), 'none');
  await click(page, 'btn-go');
  assert.equal(await anim(), 'hand-turn');
  await context.close();

  const still = await card('?manual=1', { reducedMotion: true });
  await click(still.page, 'btn-go');
  const motion = await still.page.evaluate(() => ({
    hand: getComputedStyle(document.querySelector('.d-hand')).animationName,
    scan: getComputedStyle(document.querySelector('.scan')).animationName,
    state: getComputedStyle(document.getElementById('s-work')).animationName,
  }));
  assert.deepEqual(motion, { hand: 'none', scan: 'none', state: 'none' });
  await still.context.close();
});

test('the card opens with the focus on its first action, so Enter starts the run', async () => {
  const cases = [
    { query: '?manual=1', go: 'Install', cmd: 'install' },
    { query: '?installed=1.5.2&manual=1', go: 'Reinstall', cmd: 'install' },
    { query: '?mode=uninstall&manual=1', go: 'Uninstall', cmd: 'uninstall' },
  ];
  for (const c of cases) {
    const { page, context } = await card(c.query);
    await page.waitForFunction(() => document.activeElement?.id === 'btn-go');
    assert.equal(await page.textContent('#btn-go'), c.go, c.query);
    await page.keyboard.press('Enter');
    assert.equal((await view(page)).calls.at(-1).cmd, c.cmd, c.query);
    await context.close();
  }
});

/** Presses Tab until the element `id` has the focus; fails after a round of the page. */
async function tabTo(page, id) {
  for (let i = 0; i < 12; i++) {
    if ((await page.evaluate(() => document.activeElement?.id)) === id) return;
    await page.keyboard.press('Tab');
  }
  assert.fail(`Tab never reached #${id}`);
}

test('every end of a run is finished by keyboard alone: the focus moves to the button that takes the hidden one’s place', async () => {
  const cases = [
    { what: 'installed', query: '?manual=1', end: ['setup:done', '/home/you/KORVAN'], focus: 'btn-go', calls: ['launch', 'quit'] },
    {
      what: 'installed, not to be opened',
      query: '?manual=1',
      untick: true,
      end: ['setup:done', ''],
      focus: 'btn-cancel',
      calls: ['quit'],
    },
    { what: 'removed', query: '?mode=uninstall&manual=1', end: ['setup:done', ''], focus: 'btn-cancel', calls: ['quit'] },
    { what: 'failed', query: '?manual=1', end: ['setup:error', 'cannot write: Text file busy'], focus: 'btn-cancel', calls: ['quit'] },
  ];
  for (const c of cases) {
    const { page, context } = await card(c.query);
    if (c.untick) {
      await tabTo(page, 'opt-launch');
      await page.keyboard.press('Space');
    }
    await tabTo(page, 'btn-go');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('s-work').classList.contains('is-on'));
    const [event, payload] = c.end;
    await page.evaluate(([e, p]) => window.__KORVAN_STUB__.emit(e, p), [event, payload]);
    await page.waitForFunction(() => !document.getElementById('s-work').classList.contains('is-on'));
    assert.equal(await page.evaluate(() => document.activeElement?.id), c.focus, c.what);
    const before = (await view(page)).calls.length;
    await page.keyboard.press('Enter');
    const calls = (await view(page)).calls.slice(before).map((x) => x.cmd);
    assert.deepEqual(calls, c.calls, c.what);
    // Tab still goes round the card to the focused button's neighbours and back.
    await page.keyboard.press('Tab');
    await tabTo(page, c.focus);
    await context.close();
  }
});

test('Tab and Shift+Tab go round the card’s controls with no stop where nothing has the focus', async () => {
  const rounds = {
    '?manual=1': ['btn-go', 'btn-min', 'btn-close', 'dir', 'btn-dir', 'opt-desktop', 'opt-launch', 'btn-cancel'],
    '?mode=uninstall&manual=1': ['btn-go', 'btn-min', 'btn-close', 'dir', 'btn-cancel'],
  };
  for (const [query, round] of Object.entries(rounds)) {
    const { page, context } = await card(query);
    await page.waitForFunction(() => document.activeElement?.id === 'btn-go');
    const walk = async (key) => {
      const seen = [];
      for (let i = 0; i < round.length; i++) {
        await page.keyboard.press(key);
        seen.push(await page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName || null));
      }
      return seen;
    };
    assert.deepEqual(await walk('Tab'), [...round.slice(1), 'btn-go'], `${query}: forward`);
    assert.deepEqual(await walk('Shift+Tab'), [...round.slice(1).reverse(), 'btn-go'], `${query}: back`);
    await context.close();
  }
});
