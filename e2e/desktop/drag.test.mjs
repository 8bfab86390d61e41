// Frameless windows move when the user drags their marked header with the
// real pointer (xdotool under openbox); presses on the header's buttons do not.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor, sleep, xdotool, windowGeometry } from '../lib/desktop.mjs';
import { closeDesktop, openDesktop } from '../lib/desktopFixture.mjs';

const START = { x: 300, y: 200 };
const STEP = { x: 15, y: 10 };
const STEPS = 10;

let display;
let home;
let driver;
let panelId;

const xdo = (...args) => xdotool(display, ...args);

async function geometry(id) {
  const { x, y } = await windowGeometry(display, id);
  return { x, y };
}

const near = (a, b, slack = 3) => Math.abs(a.x - b.x) <= slack && Math.abs(a.y - b.y) <= slack;

/** Screen point a few pixels inside the top-left corner of the panel element `selector`. */
async function pointOn(selector) {
  const [left, top, width, height] = await driver.eval(
    'panel',
    `const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return [r.left, r.top, r.width, r.height];`,
  );
  assert.ok(width > 4 && height > 4, `${selector} has room to press on`);
  const at = await geometry(panelId);
  return { x: at.x + Math.round(left + Math.min(4, width / 2)), y: at.y + Math.round(top + height / 2) };
}

/** Presses at `from`, waits until the page has seen the press, then moves the pointer by STEPS steps. */
async function pressAndMove(from) {
  await driver.eval('panel', `window.__e2ePress = null; return null;`);
  await xdo('mousemove', from.x, from.y);
  await xdo('mousedown', 1);
  await waitFor(() => driver.eval('panel', 'return window.__e2ePress === "down"'), { what: 'the press in the page' });
  for (let i = 1; i <= STEPS; i++) {
    await xdo('mousemove', from.x + i * STEP.x, from.y + i * STEP.y);
    await sleep(30);
  }
  return { x: from.x + STEPS * STEP.x, y: from.y + STEPS * STEP.y };
}

before(async () => {
  ({ display, home, driver } = await openDesktop({ windows: ['panel'] }));
  await driver.eval(
    'main',
    `const b = window.__KORVAN__;
     await b.window('set_position', 'panel', ${JSON.stringify(START)});
     await b.window('show', 'panel');
     await b.window('set_focus', 'panel');
     return null;`,
  );
  panelId = await waitFor(
    async () => (await xdo('search', '--onlyvisible', '--pid', driver.pid, '--name', '^KORVAN').catch(() => '')).split('\n')[0],
    { what: 'the panel on screen' },
  );
  await waitFor(async () => near(await geometry(panelId), START, 0), { what: 'the panel at its start' });
  // Records the page's own view of the pointer buttons and of its window's moves.
  await driver.eval(
    'panel',
    `window.__e2eMoves = [];
     window.__KORVAN__.onWindow('moved', (p) => window.__e2eMoves.push(p));
     document.addEventListener('mousedown', () => (window.__e2ePress = 'down'), true);
     document.addEventListener('mouseup', () => (window.__e2ePress = 'up'), true);
     return null;`,
  );
});

after(() => closeDesktop({ display, home, driver }));

test('dragging the header or the brand name moves the panel with the pointer', async () => {
  for (const selector of ['header.hud', '.hud-name b']) {
    const before = await geometry(panelId);
    const from = await pointOn(selector);
    let expected;
    try {
      const to = await pressAndMove(from);
      expected = { x: before.x + (to.x - from.x), y: before.y + (to.y - from.y) };
      // The move may start after the first steps on a busy machine; the window
      // manager places the window by the pointer's offset from the press, so a
      // last nudge catches it up.
      await waitFor(
        async () => {
          if (near(await geometry(panelId), expected)) return true;
          await xdo('mousemove', to.x, to.y + 1);
          await xdo('mousemove', to.x, to.y);
          return false;
        },
        { what: `the panel following a drag on ${selector}`, stepMs: 200 },
      );
    } finally {
      await xdo('mouseup', 1);
    }
    // at rest: the page has been told of the window's last move (the bridge tells it once the moves settle)
    const told = () => driver.eval('panel', 'return window.__e2eMoves.at(-1) ?? null');
    await waitFor(async () => near((await told()) ?? { x: NaN }, await geometry(panelId)), { what: `the panel at rest (${selector})` });
    assert.ok(near(await geometry(panelId), expected), `${selector}: ${JSON.stringify(await geometry(panelId))}`);
  }
  const last = await geometry(panelId);
  const moves = await waitFor(
    async () => {
      const seen = await driver.eval('panel', 'return window.__e2eMoves');
      return seen.length > 0 && near(seen.at(-1), last) && seen;
    },
    { what: 'the page told of the move' },
  );
  assert.ok(moves.length >= 2, 'the page hears the moves as they happen');
  assert.equal(await driver.eval('main', `return window.__KORVAN__.window('is_visible', 'panel')`), true, 'the move kept the focus');
});

test('a drag that starts on a header button leaves the panel where it is', async () => {
  const before = await geometry(panelId);
  const from = await pointOn('#btn-close');
  try {
    await pressAndMove(from);
  } finally {
    await xdo('mouseup', 1);
  }
  // The page gets the release only when no move holds the pointer.
  await waitFor(() => driver.eval('panel', 'return window.__e2ePress === "up"'), { what: 'the release in the page' });
  assert.deepEqual(await geometry(panelId), before);
});

test('after a move the panel still hides when another window takes the focus', async () => {
  await driver.eval('main', `await window.__KORVAN__.window('show'); await window.__KORVAN__.window('set_focus'); return null;`);
  await waitFor(async () => (await driver.eval('main', `return window.__KORVAN__.window('is_visible', 'panel')`)) === false, {
    what: 'the panel hidden',
  });
});
