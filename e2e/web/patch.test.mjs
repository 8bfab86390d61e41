// The patcher on a bare page of the dev server: markup equal to the last is
// left alone, yet drawn again once other code has taken the host's nodes or
// an outer patch has written into a nested host.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { newContext, newPage } from '../lib/browser.mjs';
import { useBrowser } from '../lib/suite.mjs';

let page;

useBrowser({
  server: false,
  dev: true,
  ready: async ({ browser, dev }) => {
    const context = await newContext(browser);
    const url = `${dev.url}patch-harness.html`;
    await context.route(url, (route) =>
      route.fulfill({ body: '<!doctype html><body><div id="h"></div></body>', contentType: 'text/html' }),
    );
    ({ page } = await newPage(context, url));
    await page.evaluate(async () => {
      const { patch } = await import('/src/format/patch.ts');
      const { html } = await import('/src/format/html.ts');
      window.fx = { patch, html, host: document.getElementById('h') };
    });
  },
});

describe('patch with the markup drawn last', () => {
  it('keeps the nodes and what the clock wrote since', async () => {
    const out = await page.evaluate(() => {
      const { patch, html, host } = window.fx;
      const draw = () => patch(host, html`<p class="a">one</p><span data-left>5m left</span>`);
      draw();
      const p = host.firstChild;
      host.querySelector('[data-left]').textContent = '4m left';
      draw();
      return { same: host.firstChild === p, left: host.querySelector('[data-left]').textContent };
    });
    assert.deepEqual(out, { same: true, left: '4m left' });
  });

  it('draws again into a host whose nodes were taken or added to', async () => {
    const out = await page.evaluate(() => {
      const { patch, html, host } = window.fx;
      const draw = () => patch(host, html`<ul><li>Pune</li><li>Goa</li></ul>`);
      draw();
      host.replaceChildren();
      draw();
      const cleared = host.innerHTML;
      host.append(document.createElement('hr'));
      draw();
      return { cleared, added: host.innerHTML };
    });
    assert.deepEqual(out, { cleared: '<ul><li>Pune</li><li>Goa</li></ul>', added: '<ul><li>Pune</li><li>Goa</li></ul>' });
  });

  it('draws a nested host again after the outer markup filled it, and keeps it when left empty', async () => {
    const out = await page.evaluate(() => {
      const { patch, html, host } = window.fx;
      patch(host, html`<div id="slot"></div>`);
      const slot = document.getElementById('slot');
      const inner = html`<b>inner</b>`;
      patch(slot, inner);
      patch(host, html`<div id="slot"></div><i>more</i>`);
      const kept = slot.innerHTML;
      patch(host, html`<div id="slot"><s>outer</s></div>`);
      const outer = slot.innerHTML;
      patch(slot, inner);
      return { kept, outer, again: slot.innerHTML };
    });
    assert.deepEqual(out, { kept: '<b>inner</b>', outer: '<s>outer</s>', again: '<b>inner</b>' });
  });
});
