import { describe, expect, it } from 'vitest';
import { decodeText, markupShape } from './markupShape';

describe('markupShape', () => {
  it('gives two markups one structure exactly when only their values differ', () => {
    const base = markupShape('<p class="a" data-x=1>one <b>two</b></p><!--c--><input value="v" checked><br/>')!;
    expect(base.values).toEqual(['a', '1', 'one ', 'two', 'v', '']);
    const cases: [string, boolean][] = [
      ['<p class="b" data-x=2>three <b>four &amp; five</b></p><!--c--><input value="w" checked><br/>', true],
      ['<p class="b">three <b>four</b></p><!--c--><input value="w" checked><br/>', false],
      ['<p class="a" data-x=1>one <i>two</i></p><!--c--><input value="v" checked><br/>', false],
      ['<p class="a" data-x=1>one <b></b></p><!--c--><input value="v" checked><br/>', false],
      ['<p class="a" data-x=1>one <b>two</b></p><!--d--><input value="v" checked><br/>', false],
      ['<p class="a" data-x=1>one <b>two</b></p><!--c--><input value="v"><br/>', false],
    ];
    for (const [markup, same] of cases) expect([markup, markupShape(markup)?.sig === base.sig]).toEqual([markup, same]);
  });

  it("gives rows of other ids another structure, so no node takes another row's id in place", () => {
    const rows = (ids: number[]) => ids.map((i) => `<button id="r${i}" aria-posinset="${i}">Row ${i}</button>`).join('');
    expect(markupShape(rows([3, 4]))!.sig).toBe(markupShape(rows([3, 4]))!.sig);
    expect(markupShape(rows([3, 4]))!.sig).not.toBe(markupShape(rows([4, 5]))!.sig);
    expect(markupShape('<p ID="a">x</p>')!.sig).not.toBe(markupShape('<p ID="b">x</p>')!.sig);
  });

  it('reads void, self-closed and raw-text elements as the parser does', () => {
    const s = markupShape('<svg viewBox="0 0 1 1"><path d="M0"/><text>a</text></svg><img src=x><style>p > b { }</style>')!;
    expect(s.values).toEqual(['0 0 1 1', 'M0', 'a', 'x', 'p > b { }']);
    expect(s.nodes.map((n) => (n.kind === 'el' ? `${n.name}:${n.children.length}` : n.kind))).toEqual(['svg:2', 'img:0', 'style:1']);
  });

  it('gives no shape where its reading is not certain', () => {
    for (const m of ['<p>a</div>', '<p>open', '<p>&copy;</p>', '<p title="&hellip;"></p>', 'a\r\nb', '<style>x'])
      expect([m, markupShape(m)]).toEqual([m, null]);
  });

  it('decodes the escapes the markup writes', () => {
    expect(decodeText('&lt;a&gt; &amp; &quot;b&quot; &#39;c&#x27; &nbsp;& d')).toBe('<a> & "b" \'c\' \u00a0& d');
    expect(decodeText('&#0;')).toBeNull();
  });
});
