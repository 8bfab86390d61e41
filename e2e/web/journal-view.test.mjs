// The Journal tab drawn into the real page's pane on the dev server, with a
// stand-in frame that keeps the day's notes and draws again after every add or
// delete as the frame does: filing on Enter and on blur exactly once, drafts,
// caret and scroll surviving a redraw, delete, escaping, and dictation with a
// scripted recogniser or none at all.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { newContext, openWithoutScript, screenshot } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';

const web = useBrowser({ server: false, dev: true });

/** A recogniser that the test drives: results and the end come when the test says. */
function installFakeRecogniser() {
  class FakeRecogniser {
    constructor() {
      window.recognisers.push(this);
      this.started = false;
    }
    start() {
      this.started = true;
    }
    stop() {
      setTimeout(() => this.onend?.({}), 0);
    }
    say(...texts) {
      this.onresult?.({ results: texts.map((t) => [{ transcript: t }]) });
    }
  }
  window.recognisers = [];
  window.SpeechRecognition = FakeRecogniser;
}

function removeRecogniser() {
  delete window.SpeechRecognition;
  delete window.webkitSpeechRecognition;
}

/**
 * The page's own markup and stylesheet without the page script; `window.jr` is
 * the stand-in frame holding the notes of the day.
 */
async function openJournal(viewport, { speech = 'none', entries = [] } = {}) {
  const context = await newContext(web.browser, { viewport, timezoneId: 'Asia/Kolkata' });
  await context.addInitScript(speech === 'fake' ? installFakeRecogniser : removeRecogniser);
  const { page, errors } = await openWithoutScript(context, web.dev.url, 'journal-view');
  await page.evaluate(async (stored) => {
    const engine = await import('/src/engine/index.ts');
    const { renderJournal } = await import('/src/tabs/journal/index.ts');
    for (const el of document.querySelectorAll('.tab, .pane')) el.classList.remove('is-active');
    document.querySelector('[data-tab="journal"]').classList.add('is-active');
    const pane = document.getElementById('pane-journal');
    pane.classList.add('is-active');
    const now = new Date('2026-03-10T06:30:00Z'); // 12:00 in Delhi
    const d = engine.dayTimes(now, { lat: 28.6139, lon: 77.209 });
    const state = { entries: stored, adds: [], deletes: [], learn: [], seq: 0 };
    const render = () =>
      renderJournal(pane, {
        d,
        entries: state.entries,
        date: now,
        now,
        tz: 'Asia/Kolkata',
        onAdd: (note) => {
          state.adds.push(note);
          state.entries = [...state.entries, { id: `e${++state.seq}`, slot: note.slot, at: now.getTime() + state.seq, text: note.text }];
          render();
        },
        onDelete: (id) => {
          state.deletes.push(id);
          state.entries = state.entries.filter((e) => e.id !== id);
          render();
        },
        onLearn: (kind, id) => state.learn.push([kind, id]),
      });
    window.jr = { state, render, d };
    render();
  }, entries);
  const adds = () => page.evaluate(() => window.jr.state.adds.splice(0));
  const viewErrors = () => errors.filter((e) => !/WebSocket|ws:\/\//.test(e));
  return { context, page, errors: viewErrors, adds };
}

const box = (page, slot) => page.locator(`textarea[data-write="${slot}"]`);
/** Waits until a blur's deferred filing has run: its zero-delay timer was queued before this one. */
const settle = (page) => page.evaluate(() => new Promise((ok) => setTimeout(ok)));

describe('Journal view in the page', () => {
  it('Enter files one note, the blur it leaves behind files nothing, and the box keeps the focus', async () => {
    const { context, page, errors, adds } = await openJournal({ width: 1080, height: 780 });
    try {
      await box(page, 5).click();
      await page.keyboard.type('<b>first</b> note');
      await page.keyboard.press('Enter');
      await settle(page);
      assert.deepEqual(await adds(), [{ slot: 5, text: '<b>first</b> note' }]);
      assert.equal(await page.evaluate(() => document.activeElement?.dataset.write), '5');
      assert.equal(await box(page, 5).inputValue(), '');
      await page.locator('.jr-head-card').click();
      await settle(page);
      assert.deepEqual(await adds(), [], 'leaving the emptied box files nothing');
      assert.equal(await page.locator('.jr[data-slot="5"] .jr-text').textContent(), '<b>first</b> note');
      assert.equal(await page.locator('.jr[data-slot="5"] .jr-text b').count(), 0);
      assert.equal(await page.locator('.jr-count').textContent(), '1 entry');

      // blank Enter files nothing and inserts no line; Shift+Enter breaks the line
      await box(page, 6).click();
      await page.keyboard.press('Enter');
      await page.keyboard.type('two');
      await page.keyboard.press('Shift+Enter');
      await page.keyboard.type('lines');
      assert.equal(await box(page, 6).inputValue(), 'two\nlines');
      assert.deepEqual(await adds(), []);

      // leaving the box files it once, and the box clicked next keeps the focus
      await box(page, 7).click();
      await settle(page);
      assert.deepEqual(await adds(), [{ slot: 6, text: 'two\nlines' }]);
      assert.equal(await page.evaluate(() => document.activeElement?.dataset.write), '7');
      await page.keyboard.type('   ');
      await page.locator('.jr-head-card').click();
      await settle(page);
      assert.deepEqual(await adds(), [], 'blanks are never filed');
      // nor are invisible characters among blanks, by Enter or by leaving the box
      for (const leave of ['Enter', 'blur']) {
        await box(page, 8).click();
        await page.keyboard.insertText(' \u200b\u2060 \ufeff\u200d ');
        if (leave === 'Enter') await page.keyboard.press('Enter');
        else await page.locator('.jr-head-card').click();
        await settle(page);
        assert.deepEqual(await adds(), [], `invisible text is not filed (${leave})`);
        assert.equal(await box(page, 8).inputValue(), '', `and the box is emptied (${leave})`);
      }
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('files a long note; a box over the limit says so aloud and keeps its text; a long note draws cut until shown whole', async () => {
    const long = { id: 'e9', slot: 3, at: Date.parse('2026-03-10T02:00:00Z'), text: 'ज'.repeat(100_000) };
    const { context, page, errors, adds } = await openJournal({ width: 400, height: 640 }, { entries: [long] });
    try {
      const text = page.locator('.jr[data-slot="3"] .jr-text');
      const more = page.locator('[data-more="e9"]');
      assert.equal((await text.textContent()).length, 1001);
      assert.equal(await more.textContent(), 'Show the whole note (100,000 characters)');
      await more.click();
      await page.evaluate(() => window.jr.render());
      assert.equal(await text.textContent(), long.text, 'shown whole across a redraw');
      await page.locator('[data-more="e9"]').click();
      assert.equal((await text.textContent()).length, 1001);

      // a note of 20,000 characters is filed
      const words = 'दिन '.repeat(5000).trim();
      await box(page, 4).fill(words);
      await box(page, 4).press('Enter');
      assert.deepEqual(await adds(), [{ slot: 4, text: words }]);

      const over = page.locator('[data-over="5"]');
      const said = page.locator('.jr-head-card [data-said][role="status"]');
      const message = 'A note holds at most 25,000 characters; this one has 25,001. Shorten it to file it.';
      await box(page, 5).fill('x'.repeat(25_001));
      assert.equal(await over.textContent(), message);
      assert.equal(await over.isVisible(), true);
      assert.equal(await said.textContent(), message, 'told aloud as the box goes over');
      await box(page, 5).press('Enter');
      assert.equal((await said.textContent()).trim(), message);
      assert.notEqual(await said.textContent(), message, 'a refused Enter tells it again');
      await page.locator('.jr-head-card').click();
      await settle(page);
      await page.evaluate(() => window.jr.render());
      assert.deepEqual(await adds(), [], 'neither Enter nor leaving the box files it');
      assert.equal((await box(page, 5).inputValue()).length, 25_001, 'what was typed is kept');
      assert.equal(await over.isVisible(), true, 'the message outlives a redraw');
      await box(page, 5).press('End');
      await box(page, 5).press('Backspace');
      assert.equal(await over.isVisible(), false);
      await box(page, 5).press('Enter');
      assert.deepEqual(await adds(), [{ slot: 5, text: 'x'.repeat(25_000) }]);
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('a redraw keeps the drafts, the caret and the scroll position', async () => {
    const { context, page, adds } = await openJournal({ width: 1080, height: 780 });
    try {
      await box(page, 2).evaluate((el) => {
        el.value = 'an unfocused draft';
      });
      await box(page, 9).click();
      await page.keyboard.type('half a note');
      await box(page, 9).evaluate((el) => el.setSelectionRange(2, 6));
      const scrolled = await page.evaluate(() => {
        const pane = document.getElementById('pane-journal');
        pane.scrollTop = 137;
        return pane.scrollTop;
      });
      await page.evaluate(() => {
        window.jr.render();
        window.jr.render();
      });
      await settle(page);
      assert.deepEqual(await adds(), [], 'a redraw files nothing');
      assert.equal(await box(page, 2).inputValue(), 'an unfocused draft');
      assert.equal(await box(page, 9).inputValue(), 'half a note');
      assert.deepEqual(
        await page.evaluate(() => [
          document.activeElement?.dataset.write,
          document.activeElement?.selectionStart,
          document.activeElement?.selectionEnd,
        ]),
        ['9', 2, 6],
      );
      assert.equal(await page.evaluate(() => document.getElementById('pane-journal').scrollTop), scrolled);
      await page.keyboard.type('X');
      assert.equal(await box(page, 9).inputValue(), 'haX note');
    } finally {
      await context.close();
    }
  });

  it('draws the current hora in the middle, deletes at once, and opens topics', async () => {
    const entries = [
      { id: 'e-old', slot: 1, at: Date.parse('2026-03-10T02:00:00Z'), text: 'kept' },
      { id: 'e-x', slot: 1, at: Date.parse('2026-03-10T02:10:00Z'), text: 'gone' },
    ];
    const { context, page, errors } = await openJournal({ width: 400, height: 640 }, { entries });
    try {
      const centre = await page.evaluate(() => {
        const pane = document.getElementById('pane-journal').getBoundingClientRect();
        const row = document.querySelector('.jr.is-now').getBoundingClientRect();
        return Math.abs(row.top + row.height / 2 - (pane.top + pane.height / 2));
      });
      assert.ok(centre < 2, `current row centred (off by ${centre}px)`);
      await screenshot(page, 'journal-400');
      await page.evaluate(() => {
        document.getElementById('pane-journal').scrollTop = 0;
      });
      await page.click('[data-del="e-x"]');
      assert.deepEqual(await page.evaluate(() => window.jr.state.deletes), ['e-x']);
      assert.deepEqual(await page.locator('.jr-text').allTextContents(), ['kept']);
      await page.locator('.jr-lord').first().click();
      await page.locator('.jr-chip[data-learn]').first().click();
      const learn = await page.evaluate(() => window.jr.state.learn);
      assert.equal(learn[0][0], 'graha');
      assert.deepEqual(learn[1], ['time', 'choghadiya']);
      assert.match(
        await page.locator('.jr-head-card .hint').textContent(),
        /Dictation is unavailable in this webview, so only typing is offered\.$/,
      );
      assert.equal(await page.locator('.jr-mic').count(), 0);
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('keeps the current hora centred with its box in view once long notes above it are laid out', async () => {
    const words = 'the hora of the moon was quiet and long; '.repeat(25).slice(0, 1000);
    const entries = [0, 1, 2].map((slot) => ({ id: `e-long${slot}`, slot, at: Date.parse('2026-03-10T01:30:00Z') + slot, text: words }));
    for (const viewport of [
      { width: 400, height: 640 },
      { width: 1080, height: 780 },
    ]) {
      const { context, page, errors } = await openJournal(viewport, { entries });
      try {
        const placed = () => {
          const pane = document.getElementById('pane-journal').getBoundingClientRect();
          const row = document.querySelector('.jr.is-now').getBoundingClientRect();
          const box = document.querySelector('.jr.is-now .jr-input').getBoundingClientRect();
          return {
            off: Math.abs(row.top + row.height / 2 - (pane.top + pane.height / 2)),
            boxInView: box.top >= pane.top && box.bottom <= pane.bottom,
          };
        };
        // Waits for the rows to settle in place; the assertions below tell what is wrong when they do not.
        await page
          .waitForFunction(
            () => {
              const pane = document.getElementById('pane-journal').getBoundingClientRect();
              const row = document.querySelector('.jr.is-now').getBoundingClientRect();
              return Math.abs(row.top + row.height / 2 - (pane.top + pane.height / 2)) < 2;
            },
            null,
            { timeout: 60_000, polling: 'raf' },
          )
          .catch(() => {});
        const at = await page.evaluate(placed);
        assert.ok(at.off < 2, `${viewport.width}px: current row centred (off by ${at.off}px)`);
        assert.ok(at.boxInView, `${viewport.width}px: the box to write in is in view`);
        assert.ok(
          await page.locator('.jr[data-slot="2"] .jr-text').evaluate((el) => el.getBoundingClientRect().height > 40),
          'the long note next to it is laid out at its real height',
        );
        await screenshot(page, `journal-long-notes-${viewport.width}`);
        assert.deepEqual(errors(), []);
      } finally {
        await context.close();
      }
    }
  });

  it('lays out a right-to-left note right to left, in the box and filed', async () => {
    const arabic = 'ملاحظة رقم 5 عن الساعة.';
    const entries = [
      { id: 'e-ar', slot: 5, at: Date.parse('2026-03-10T06:20:00Z'), text: arabic },
      { id: 'e-en', slot: 5, at: Date.parse('2026-03-10T06:21:00Z'), text: 'Note 5 on the hora.' },
    ];
    const { context, page, errors } = await openJournal({ width: 400, height: 640 }, { entries });
    try {
      const direction = (selector) => page.locator(selector).evaluate((el) => getComputedStyle(el).direction);
      assert.equal(await direction('[data-entry="e-ar"] .jr-text'), 'rtl');
      assert.equal(await direction('[data-entry="e-en"] .jr-text'), 'ltr');
      await box(page, 6).fill(arabic);
      assert.equal(await direction('textarea[data-write="6"]'), 'rtl');
      assert.equal(await direction('textarea[data-write="7"]'), 'ltr');
      await screenshot(page, 'journal-arabic');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it("deleting a note by keyboard moves the focus to the next note's button, then to the row's box", async () => {
    const entries = ['a', 'b'].map((id, i) => ({ id: `e-${id}`, slot: 1, at: Date.parse('2026-03-10T02:00:00Z') + i, text: id }));
    const { context, page, errors } = await openJournal({ width: 1080, height: 780 }, { entries });
    try {
      const focused = () => page.evaluate(() => document.activeElement?.dataset.del ?? `box ${document.activeElement?.dataset.write}`);
      await page.focus('[data-del="e-a"]');
      await page.keyboard.press('Enter');
      assert.equal(await focused(), 'e-b');
      await page.keyboard.press('Enter');
      assert.equal(await focused(), 'box 1');
      assert.deepEqual(await page.evaluate(() => window.jr.state.deletes), ['e-a', 'e-b']);
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });

  it('dictation fills the box after its text, survives a redraw, and files once when stopped', async () => {
    const { context, page, errors, adds } = await openJournal({ width: 1080, height: 780 }, { speech: 'fake' });
    try {
      assert.equal(await page.locator('.jr-mic').count(), 24);
      await box(page, 4).click();
      await page.keyboard.type('Heard');
      await page.locator('[data-mic="4"]').click();
      await settle(page);
      assert.deepEqual(await adds(), [], 'the microphone leaves the typed text in its box');
      assert.equal(await page.evaluate(() => document.activeElement?.dataset.write), '4');
      const rec = await page.evaluate(() => {
        const r = window.recognisers.at(-1);
        return { started: r.started, lang: r.lang, interim: r.interimResults, continuous: r.continuous };
      });
      assert.deepEqual(rec, { started: true, lang: 'en', interim: true, continuous: true });
      assert.equal(await page.locator('[data-mic="4"]').evaluate((el) => el.classList.contains('is-live')), true);

      await page.evaluate(() => window.recognisers.at(-1).say('the quick', ' brown fox'));
      await page.evaluate(() => window.jr.render());
      assert.equal(await box(page, 4).inputValue(), 'Heard the quick brown fox');
      assert.equal(await page.locator('[data-mic="4"]').evaluate((el) => el.classList.contains('is-live')), true);
      await page.locator('.jr-head-card').click();
      await settle(page);
      assert.deepEqual(await adds(), [], 'leaving a box being dictated into files nothing yet');

      await page.locator('[data-mic="9"]').click(); // any microphone stops the running one
      await settle(page);
      assert.deepEqual(await adds(), [{ slot: 4, text: 'Heard the quick brown fox' }]);
      assert.equal(await page.locator('.jr-mic.is-live').count(), 0);
      assert.equal(await page.evaluate(() => window.recognisers.length), 1, 'the stopping click started nothing');

      // an error ends dictation silently and leaves the text in the box
      await page.locator('[data-mic="3"]').click();
      await page.evaluate(() => {
        const r = window.recognisers.at(-1);
        r.say('kept');
        r.onerror({});
        r.onend({});
      });
      assert.equal(await box(page, 3).inputValue(), 'kept');
      assert.equal(await page.locator('.jr-mic.is-live').count(), 0);
      assert.deepEqual(await adds(), []);
      await screenshot(page, 'journal-1080');
      assert.deepEqual(errors(), []);
    } finally {
      await context.close();
    }
  });
});
