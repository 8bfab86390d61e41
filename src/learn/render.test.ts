import { describe, expect, it } from 'vitest';
import { topicHtml } from './render';
import { TOPICS } from './topics';

describe('topicHtml', () => {
  it('draws the empty panel for no topic', () => {
    expect(topicHtml(null).text).toBe(
      '<div class="lp-empty"><span class="lp-empty-mark">✦</span><p>Click any graha, house, rashi or reading in the app and it will be explained here.</p></div>',
    );
  });

  it('draws heading, sub, facts and paragraphs, every text escaped', () => {
    const out = topicHtml({ title: 'A <b>', sub: 'x & y', facts: [['"k"', "v'"]], body: ['<script>1</script>', 'two'] }).text;
    expect(out).toBe(
      '<article class="lp-topic"><header class="lp-head"><h1>A &lt;b&gt;</h1><p class="lp-sub">x &amp; y</p></header>' +
        '<dl class="lp-facts"><dt>&quot;k&quot;</dt><dd>v&#39;</dd></dl><div class="lp-body"><p>&lt;script&gt;1&lt;/script&gt;</p><p>two</p></div></article>',
    );
    const bare = topicHtml({ title: 'T', sub: '', body: ['p'] }).text;
    expect(bare).not.toContain('lp-sub');
    expect(bare).not.toContain('<dl');
  });

  it('shows all three "Adds" facts of the favour score', () => {
    expect(topicHtml(TOPICS.get('concept-favour')).text.match(/<dt>Adds<\/dt>/g)).toHaveLength(3);
  });

  it('draws a timeline with the present row marked and "—" for an open stay', () => {
    const out = topicHtml({
      title: 'T',
      sub: '',
      body: ['p'],
      timeline: [
        { when: 'now', away: '', what: 'Mesha · Aries', house: 'H1', held: '3d', note: '', current: true },
        {
          when: '8 Mar 2026',
          away: 'in 3d',
          what: 'Vrishabha · Taurus',
          house: '',
          held: '',
          note: 'turns direct 9 Mar 2026',
          current: false,
        },
      ],
    }).text;
    expect(out).toContain('<thead><tr><th>When</th><th>Rashi</th><th>Holds</th></tr></thead>');
    expect(out).toContain(
      '<tr class="lp-tl-row is-now"><td class="lp-tl-when"><b>now</b></td><td class="lp-tl-what">Mesha · Aries <em>H1</em></td><td class="lp-tl-held">3d</td></tr>',
    );
    expect(out).toContain(
      '<tr class="lp-tl-row"><td class="lp-tl-when"><b>8 Mar 2026</b> <i>in 3d</i></td><td class="lp-tl-what">Vrishabha · Taurus <i class="lp-tl-note">turns direct 9 Mar 2026</i></td><td class="lp-tl-held">—</td></tr>',
    );
  });
});
