// The built page at 320 px, every tab, with and without a profile: no button
// or select is cut or reaches past the window, outside the strips that scroll
// sideways on purpose; one cut to fit keeps its whole text as name and title.
import assert from 'node:assert/strict';
import { it } from 'node:test';
import { showTab } from '../lib/axe.mjs';
import { MORNING, RAVI_DELHI } from '../lib/fixtures.mjs';
import { openTab, useBrowser } from '../lib/suite.mjs';

const web = useBrowser();
const WIDTH = 320;
const ALL_TABS = ['snapshot', 'personal', 'kaala', 'journal', 'combine', 'settings'];
const LONG_NAME = 'Venkatalakshmiramaswamy Subrahmanyam';
const LONG_PLACE = { name: 'Thiruvananthapuram, Kerala, India', lat: 8.5241, lon: 76.9366, tz: 'Asia/Kolkata' };

/** What is wrong with each button and select in the active pane, as lines of text. */
function narrowFaults() {
  const pane = document.querySelector('.pane.is-active');
  const right = document.documentElement.clientWidth;
  const faults = [];
  if (pane.scrollWidth > pane.clientWidth) faults.push(`something reaches past the pane (${pane.scrollWidth} > ${pane.clientWidth})`);
  const ctx = document.createElement('canvas').getContext('2d');
  // A strip that scrolls sideways by design holds what it cannot show.
  const inStrip = (el) => {
    for (let p = el.parentElement; p && p !== pane; p = p.parentElement) {
      const x = getComputedStyle(p).overflowX;
      if ((x === 'auto' || x === 'scroll') && p.scrollWidth > p.clientWidth) return true;
    }
    return false;
  };
  const clipper = (el, r) => {
    for (let p = el.parentElement; p && p !== document.body; p = p.parentElement) {
      if (getComputedStyle(p).overflowX === 'visible') continue;
      const pr = p.getBoundingClientRect();
      if (r.right > pr.right + 0.5 || r.left < pr.left - 0.5) return p;
    }
    return null;
  };
  // The chosen text of a select against the room beside its arrow.
  const selectCut = (sel) => {
    const text = sel.selectedOptions[0]?.text ?? '';
    const cs = getComputedStyle(sel);
    ctx.font = `${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
    const room = sel.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight) - 20;
    return ctx.measureText(text).width > room ? text : null;
  };
  for (const el of pane.querySelectorAll('button, select')) {
    const r = el.getBoundingClientRect();
    // The outlook's bars are a drawing: a dense one overlaps their figures by design.
    if (!r.width || inStrip(el) || el.closest('.sn-bars')) continue;
    const name = `${el.tagName.toLowerCase()}${el.id ? `#${el.id}` : ''}.${[...el.classList].join('.')} "${el.textContent.trim().slice(0, 30)}"`;
    if (r.right > right + 0.5 || r.left < -0.5)
      faults.push(`${name} reaches past the window (${Math.round(r.left)}..${Math.round(r.right)})`);
    const clip = clipper(el, r);
    if (clip) faults.push(`${name} is cut by ${clip.tagName.toLowerCase()}.${[...clip.classList].join('.')}`);
    if (el.scrollWidth > el.clientWidth) faults.push(`${name} is cut (${el.scrollWidth} > ${el.clientWidth})`);
    // Shortened on purpose: the whole text stays the accessible name and the title.
    const shortened =
      el.tagName === 'SELECT'
        ? selectCut(el)
        : [...el.querySelectorAll('*')].find((d) => d.clientWidth && d.scrollWidth > d.clientWidth)?.textContent.trim();
    if (shortened && (el.title !== shortened || !(el.getAttribute('aria-label') ?? el.textContent).includes(shortened))) {
      faults.push(`${name} shows "${shortened}" cut, with the title "${el.title}"`);
    }
  }
  return faults;
}

const STATES = [
  {
    what: 'a profile with a long name at a long-named place',
    settings: { place: LONG_PLACE, profiles: [{ ...RAVI_DELHI, name: LONG_NAME }], activeProfile: RAVI_DELHI.id },
    tabs: ALL_TABS,
  },
  // Kaala and Journal read no profile.
  { what: 'no profile', settings: { profiles: [], activeProfile: null }, tabs: ['snapshot', 'personal', 'combine', 'settings'] },
  {
    what: 'a profile, on a touch screen',
    settings: { profiles: [RAVI_DELHI], activeProfile: RAVI_DELHI.id },
    tabs: ALL_TABS,
    coarse: true,
  },
];

it(`at ${WIDTH} px no button or select is cut or past the window's edge, on any tab`, async () => {
  const found = [];
  for (const state of STATES) {
    const { context, page } = await openTab(web.browser, web.server.url, {
      settings: { tab: state.tabs[0], ...state.settings },
      viewport: { width: WIDTH, height: 860 },
      clockAt: MORNING,
      reducedMotion: true,
      coarse: state.coarse,
    });
    try {
      for (const tab of state.tabs) {
        await showTab(page, tab);
        for (const f of await page.evaluate(narrowFaults)) found.push(`${tab}, ${state.what}: ${f}`);
      }
    } finally {
      await context.close();
    }
  }
  assert.deepEqual(found, [], `\n  ${found.join('\n  ')}`);
});

it('the Combine condition rows and the outlook switch fit once a profile gives them their longest texts', async () => {
  // Surya and Shani in the 10th: the default picks, each with a dignity of its own.
  const { context, page } = await openTab(web.browser, web.server.url, {
    settings: { tab: 'snapshot', profiles: [RAVI_DELHI], activeProfile: RAVI_DELHI.id },
    viewport: { width: WIDTH, height: 860 },
    clockAt: MORNING,
    reducedMotion: true,
  });
  try {
    await showTab(page, 'snapshot');
    await page.click('[data-range="custom"]');
    await page.waitForSelector('#sn-from');
    assert.deepEqual(await page.evaluate(narrowFaults), []);
    await showTab(page, 'combine');
    await page.selectOption('#cb-profile', RAVI_DELHI.id);
    await page.waitForFunction(() => document.querySelectorAll('.cb-cond-d').length > 0);
    await page.selectOption('#cb-rel', 'dispositor');
    await page.waitForFunction(() => document.getElementById('cb-rel').title.startsWith('Nakshatra lord link'));
    assert.deepEqual(await page.evaluate(narrowFaults), []);
  } finally {
    await context.close();
  }
});
