// The patcher on a bare page of the dev server: markup equal to the last is
// left alone, yet drawn again once other code has taken the host's nodes or
// an outer patch has written into a nested host; a layout's parts are each
// drawn on their own.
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
      const { claimAttributes, patch, patchParts, releaseAttributes, setText } = await import('/src/dom/patch.ts');
      const { html } = await import('/src/format/html.ts');
      window.fx = { claimAttributes, patch, patchParts, releaseAttributes, setText, html, host: document.getElementById('h') };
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

  it('keeps the text node the clock set, so the next patch sets its value on the same node', async () => {
    const out = await page.evaluate(() => {
      const { patch, setText, html, host } = window.fx;
      host.replaceChildren();
      patch(host, html`<p><b>10:00</b> left</p>`);
      const b = host.querySelector('b');
      const text = b.firstChild;
      setText(b, '09:59');
      const ticked = b.firstChild === text && b.textContent === '09:59';
      patch(host, html`<p><b>09:58</b> left</p>`);
      return { ticked, same: b.firstChild === text && host.querySelector('b') === b, html: host.innerHTML };
    });
    assert.deepEqual(out, { ticked: true, same: true, html: '<p><b>09:58</b> left</p>' });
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
describe('markup of the same structure as the last', () => {
  it('sets the changed values on the same nodes, keeping focus, typing, scroll, an open disclosure, claimed attributes and what the clock wrote', async () => {
    const out = await page.evaluate(() => {
      const { claimAttributes, patch, html, host } = window.fx;
      host.replaceChildren();
      const draw = (n) =>
        patch(
          host,
          html`<div class="list" style="height:40px;overflow:auto"><p style="height:200px" data-n="${n}">row ${n} &amp; more</p></div><input id="f" value="kept"><details><summary>${n} hours</summary><b>open</b></details><span class="w" title="t${n}">x</span><span data-left>5m left</span>`,
        );
      draw(1);
      const nodes = [...host.querySelectorAll('*')];
      const texts = [...host.querySelectorAll('p, summary')].map((el) => el.firstChild);
      const list = host.querySelector('.list');
      list.scrollTop = 50;
      host.querySelector('details').open = true;
      const span = host.querySelector('.w');
      span.setAttribute('class', 'w is-widget');
      claimAttributes(span, ['class']);
      const input = host.querySelector('#f');
      input.focus();
      input.value = 'typing';
      input.setSelectionRange(2, 4);
      host.querySelector('[data-left]').textContent = '4m left';
      draw(2);
      return {
        sameNodes: [...host.querySelectorAll('*')].every((el, i) => el === nodes[i]),
        sameTexts: [...host.querySelectorAll('p, summary')].every((el, i) => el.firstChild === texts[i]),
        p: [host.querySelector('p').textContent, host.querySelector('p').dataset.n],
        summary: host.querySelector('summary').textContent,
        scroll: list.scrollTop,
        open: host.querySelector('details').open,
        span: [span.className, span.title],
        field: [document.activeElement === input, input.value, input.selectionStart, input.selectionEnd],
        left: host.querySelector('[data-left]').textContent,
      };
    });
    assert.deepEqual(out, {
      sameNodes: true,
      sameTexts: true,
      p: ['row 2 & more', '2'],
      summary: '2 hours',
      scroll: 50,
      open: true,
      span: ['w is-widget', 't2'],
      field: [true, 'typing', 2, 4],
      left: '4m left',
    });
  });

  it('writes a field whose markup value changed as before: the markup wins, except in the focused field', async () => {
    const out = await page.evaluate(() => {
      const { patch, html, host } = window.fx;
      host.replaceChildren();
      const draw = (v, label) => patch(host, html`<label>${label}</label><input id="a" value="${v}"><input id="b" value="${v}">`);
      draw('one', 'x');
      const [a, b] = host.querySelectorAll('input');
      a.value = 'draft a';
      b.focus();
      b.value = 'draft b';
      draw('one', 'y');
      const drafts = [a.value, b.value];
      draw('two', 'y');
      return { drafts, after: [a.value, b.value, document.activeElement === b], label: host.querySelector('label').textContent };
    });
    assert.deepEqual(out, { drafts: ['draft a', 'draft b'], after: ['two', 'draft b', true], label: 'y' });
  });

  it('keeps the focus on the element of its id when rows of one shape shift by one', async () => {
    const out = await page.evaluate(() => {
      const { patch, html, host } = window.fx;
      host.replaceChildren();
      const draw = (from) =>
        patch(host, html`${[from, from + 1, from + 2].map((i) => html`<button id="r${i}" aria-posinset="${i}">Row ${i}</button>`)}`);
      draw(3);
      host.querySelector('#r4').focus();
      // A list drawn near its view: scrolled by one row, the same buttons with the next ids.
      draw(4);
      return { focused: document.activeElement.id, text: document.activeElement.textContent, ids: [...host.children].map((b) => b.id) };
    });
    assert.deepEqual(out, { focused: 'r4', text: 'Row 4', ids: ['r4', 'r5', 'r6'] });
  });

  it('draws the whole way where other code changed the nodes, and through a part drawn whole', async () => {
    const out = await page.evaluate(() => {
      const { patch, patchParts, html, host } = window.fx;
      host.replaceChildren();
      const draw = (n) => patch(host, html`<ul><li>a${n}</li><li><b>b${n}</b></li></ul>`);
      draw(1);
      host.querySelector('b').textContent = 'by code';
      draw(2);
      const retexted = host.innerHTML;
      host.querySelector('li').append(document.createElement('hr'));
      draw(3);
      const added = host.innerHTML;
      host.querySelector('ul').replaceChild(document.createElement('li'), host.querySelector('li'));
      draw(4);
      const replaced = host.innerHTML;
      host.replaceChildren();
      const layout = html`<section data-part="a"></section>`;
      const part = (n) => patchParts(host, layout, { a: html`<section class="c${n}"><i>${n}</i></section>` });
      part(1);
      const section = host.querySelector('section');
      const drawn = [...part(2)];
      const whole = [host.querySelector('section') === section, host.innerHTML];
      // the layout names other parts in the same places
      const swap = (a, b) =>
        patchParts(host, html`<p data-part="${a}"></p><p data-part="${b}"></p>`, { x: html`<p>x</p>`, y: html`<p>y</p>` });
      swap('x', 'y');
      swap('y', 'x');
      const swapped = [...host.querySelectorAll('p')].map((p) => p.textContent).join();
      return { swapped, retexted, added, replaced, drawn, whole };
    });
    assert.deepEqual(out, {
      retexted: '<ul><li>a2</li><li><b>b2</b></li></ul>',
      added: '<ul><li>a3</li><li><b>b3</b></li></ul>',
      replaced: '<ul><li>a4</li><li><b>b4</b></li></ul>',
      swapped: 'y,x',
      drawn: ['a'],
      whole: [true, '<section data-part="a" class="c2"><i>2</i></section>'],
    });
  });
});
describe('patchParts', () => {
  it('draws only the parts whose markup changed, nested ones too, and keeps focus and typing in the others', async () => {
    const out = await page.evaluate(() => {
      const { patchParts, html, host } = window.fx;
      host.replaceChildren();
      const layout = html`<div class="cols"><section data-part="a"></section><div data-part-body="b"></div></div>`;
      const draw = (aText, needle) =>
        patchParts(host, layout, {
          a: html`<section class="card"><input id="q" value="${aText}"></section>`,
          b: html`<svg><g data-part-body="needle"></g><circle r="9"/></svg>`,
          needle: html`<line x2="${needle}"/>`,
        });
      const first = [...draw('x', 1)].sort();
      const card = host.querySelector('section');
      const circle = host.querySelector('circle');
      const input = host.querySelector('#q');
      input.focus();
      input.value = 'typed';
      const second = [...draw('x', 2)];
      return {
        first,
        second,
        html: host.innerHTML,
        sameNodes: host.querySelector('section') === card && host.querySelector('circle') === circle,
        focus: document.activeElement === input,
        value: input.value,
        line: host.querySelector('line').namespaceURI,
      };
    });
    assert.deepEqual(out.first, ['a', 'b', 'needle']);
    assert.deepEqual(out.second, ['needle']);
    assert.equal(
      out.html,
      '<div class="cols"><section data-part="a" class="card"><input id="q" value="x"></section><div data-part-body="b"><svg><g data-part-body="needle"><line x2="2"></line></g><circle r="9"></circle></svg></div></div>',
    );
    assert.deepEqual([out.sameNodes, out.focus, out.value, out.line], [true, true, 'typed', 'http://www.w3.org/2000/svg']);
  });

  it('finds a nested part that other code put in place of the one drawn, inside a part that did not change', async () => {
    const out = await page.evaluate(() => {
      const { patchParts, html, host } = window.fx;
      host.replaceChildren();
      const draw = (n) =>
        patchParts(host, html`<div data-part-body="b"></div>`, { b: html`<div><p data-part-body="n"></p></div>`, n: html`${n}` });
      draw(1);
      const fresh = document.createElement('p');
      fresh.setAttribute('data-part-body', 'n');
      host.querySelector('p').replaceWith(fresh);
      const drawn = [...draw(2)];
      return { drawn, html: host.innerHTML, fresh: host.querySelector('p') === fresh };
    });
    assert.deepEqual(out, {
      drawn: ['n'],
      html: '<div data-part-body="b"><div><p data-part-body="n">2</p></div></div>',
      fresh: true,
    });
  });

  it('keeps drawn parts through a change of layout, and a plain patch of the host replaces them', async () => {
    const out = await page.evaluate(() => {
      const { patch, patchParts, html, host } = window.fx;
      host.replaceChildren();
      const parts = { a: html`<p class="x">one</p>` };
      patchParts(host, html`<p data-part="a"></p>`, parts);
      const p = host.querySelector('p');
      patchParts(host, html`<h2>title</h2><p data-part="a"></p>`, parts);
      const kept = host.querySelector('p') === p && p.textContent === 'one';
      patch(host, html`<p class="empty">none</p>`);
      const plain = host.innerHTML;
      let error = '';
      try {
        patchParts(host, html`<p data-part="a"></p>`, { a: html`<i>1</i><i>2</i>` });
      } catch (e) {
        error = e.message;
      }
      return { kept, plain, error };
    });
    assert.deepEqual(out, { kept: true, plain: '<p class="empty">none</p>', error: 'patchParts: the part "a" is not one element' });
  });
});

describe('attributes a widget claimed', () => {
  it('outlive patches that change the element, with and without an id, until released', async () => {
    const out = await page.evaluate(() => {
      const { claimAttributes, patch, releaseAttributes, html, host } = window.fx;
      host.replaceChildren();
      const draw = (v) => patch(host, html`<input id="d" value="${v}"><p><input data-k="1" value="${v}"></p>`);
      draw('a');
      const [byId, byData] = host.querySelectorAll('input');
      for (const el of [byId, byData]) {
        el.readOnly = true;
        el.dataset.w = '1';
        claimAttributes(el, ['readonly', 'data-w']);
      }
      draw('b');
      const state = (el) => [el.readOnly, el.dataset.w ?? null, el.getAttribute('value')];
      const kept = { same: host.querySelector('[data-k]') === byData, id: state(byId), data: state(byData) };
      releaseAttributes(byId, ['readonly', 'data-w']);
      draw('c');
      return { ...kept, released: state(byId) };
    });
    assert.deepEqual(out, { same: true, id: [true, '1', 'b'], data: [true, '1', 'b'], released: [false, null, 'c'] });
  });
});
