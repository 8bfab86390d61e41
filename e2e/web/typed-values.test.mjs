// What the user types and reads on the main page: a place name written right
// to left in the status bar, typed numbers read whole or refused, and
// coordinates typed by hand in Settings kept through the redraws around them.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { openTab, useBrowser } from '../lib/suite.mjs';
import { ASHA_TENALI as ASHA, MORNING } from '../lib/fixtures.mjs';

const web = useBrowser({ server: false, dev: true });
const MECCA = { name: 'مكة المكرمة', lat: 21.4225, lon: 39.8262, tz: 'Asia/Riyadh' };

async function open(tab, settings = {}) {
  const opened = await openTab(web.browser, web.dev.url, {
    tab,
    settings: { profiles: [ASHA], activeProfile: ASHA.id, ...settings },
    clockAt: MORNING,
  });
  await opened.page.waitForSelector(tab === 'settings' ? '#set-bdate' : '#st-place');
  // the dev server's reload socket is refused by the page's policy; that is not the page's
  const errors = () => opened.errors.filter((e) => !/WebSocket|ws:\/\//.test(e));
  return { ...opened, errors };
}

describe('the status bar place', () => {
  it('isolates a right-to-left name and lays the coordinates out left to right', async () => {
    const { context, page, errors } = await open('personal', { place: MECCA });
    try {
      const coords = '21.42°N 39.83°E';
      await page.waitForFunction((c) => document.querySelector('#st-place').textContent.endsWith(c), coords);
      // Where each character is drawn, whatever elements hold the text.
      const laid = await page.evaluate(() => {
        const host = document.querySelector('#st-place');
        const walk = document.createTreeWalker(host, NodeFilter.SHOW_TEXT);
        const out = [];
        for (let n = walk.nextNode(); n; n = walk.nextNode()) {
          for (let i = 0; i < n.data.length; i++) {
            const r = document.createRange();
            r.setStart(n, i);
            r.setEnd(n, i + 1);
            const box = r.getBoundingClientRect();
            out.push({ ch: n.data[i], x: box.left + box.width / 2 });
          }
        }
        return out;
      });
      const text = laid.map((c) => c.ch).join('');
      const at = text.indexOf(coords);
      assert.ok(at > 0, text);
      const xs = laid.slice(at, at + coords.length).map((c) => c.x);
      assert.deepEqual(
        xs.map((x, i) => i === 0 || x > xs[i - 1]),
        xs.map(() => true),
        `the coordinates read left to right: ${laid.map((c) => `${c.ch}@${Math.round(c.x)}`).join(' ')}`,
      );
      const name = laid.slice(0, MECCA.name.length);
      assert.equal(name.map((c) => c.ch).join(''), MECCA.name);
      assert.ok(
        name.every((c) => c.x < xs[0]),
        'the name stands before the coordinates',
      );
      // and within itself the name runs right to left
      assert.ok(name[0].x > name[name.length - 1].x, 'the name keeps its own direction');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });
});
