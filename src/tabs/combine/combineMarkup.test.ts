import { describe, expect, it } from 'vitest';
import { elements } from '../../drawings/testing/markup';
import { composeCombination } from './compose';
import { combineMarkup, lineMarkup, shortDignity, type CombineProfile } from './combineMarkup';
import { readSelection } from './selection';

const DEFAULT = {
  grahas: ['sun', 'saturn'],
  relation: 'conjunct',
  house: 10,
  nakshatra: 12,
  kind: 'transit',
  dasha: {},
  cond: {},
  apart: null,
};

function draw(stored: Record<string, unknown> = {}, lagnaSign: number | null = null, profiles: CombineProfile[] = []) {
  const sel = readSelection({ ...DEFAULT, ...stored });
  const reading = composeCombination({ ...sel, lagnaSign });
  return combineMarkup({ sel, reading, lagnaSign, lagnaName: lagnaSign === null ? null : 'Mesha', profiles, status: null }).text;
}

const optionTexts = (markup: string, selectId: string) => {
  const from = markup.indexOf(`id="${selectId}"`);
  return elements(markup.slice(from, markup.indexOf('</select>', from)), 'option').map((o) => o.text);
};

describe('the Combine tab markup', () => {
  it('without a lagna: no rashi in the house options, the hint instead of suggestions', () => {
    const m = draw();
    expect(m).toContain('no lagna set');
    expect(optionTexts(m, 'cb-house')[10]).toBe('10th · Karma');
    expect(m).toContain('Pick a chart and the nakshatras that fall in this house are offered here.');
    expect(elements(m, 'button').filter((b) => 'data-nak' in b.attrs)).toEqual([]);
    expect(optionTexts(m, 'cb-nak')).toHaveLength(28);
  });

  it('sets the name of "Dasha filled from" apart, to be cut, with the whole line escaped as its title', () => {
    const profiles = [{ id: 'p1', name: '<b>Ravi</b> · Rao', lagnaSign: 0 }];
    const m = draw({ profileId: 'p1', dashaFrom: '<b>Ravi</b> · Rao · 14 Dec 2026', dasha: { maha: 'mercury' } }, 0, profiles);
    const [line] = elements(m, 'div').filter((d) => d.attrs.class === 'cb-from');
    expect(line.attrs.title).toBe('Dasha filled from <b>Ravi</b> · Rao · 14 Dec 2026');
    expect(elements(m, 'span').find((e) => e.attrs.class === 'cb-from-name')).toMatchObject({
      attrs: { dir: 'auto' },
      text: '<b>Ravi</b> · Rao',
    });
  });

  it('with a lagna: the rashi on each house, the sign’s nakshatras offered with their padas and grouped first', () => {
    const m = draw({}, 0);
    expect(m).toContain('read for Mesha lagna');
    expect(optionTexts(m, 'cb-house')[10]).toBe('10th · Karma · Makara');
    expect(
      elements(m, 'button')
        .filter((b) => 'data-nak' in b.attrs)
        .map((b) => b.attrs['data-nak']),
    ).toEqual(['20', '21', '22']);
    expect(m).toContain('Uttara Ashadha <span class="dim">padas 2–4</span>');
    expect(m).toContain('Shravana <span class="dim">all padas</span>');
    expect(elements(m, 'optgroup').map((g) => g.attrs.label)).toEqual(['In Makara — the 10th', 'Elsewhere']);
  });

  it('the dignity choices name the automatic one, or ask for a chart', () => {
    const m = draw({}, 0);
    const sel = m.slice(m.indexOf('data-dignity="saturn"'));
    expect(elements(sel.slice(0, sel.indexOf('</select>')), 'option').map((o) => o.text)).toEqual([
      'auto · own sign',
      'exalted',
      'own sign',
      "friend's sign",
      'neutral sign',
      "enemy's sign",
      'debilitated',
    ]);
    expect(draw()).toContain('auto · needs a chart');
    expect(['own', 'friend', 'enemy', 'neutral'].map((d) => shortDignity(d as never))).toEqual([
      'own sign',
      "friend's sign",
      "enemy's sign",
      'neutral sign',
    ]);
  });

  it('shows the degrees field only for a conjunction of two or more, the dasha block only for a transit', () => {
    expect(draw()).toContain('id="cb-apart"');
    expect(draw({ relation: 'aspect' })).not.toContain('id="cb-apart"');
    expect(draw({ grahas: ['sun'] })).not.toContain('id="cb-apart"');
    const birth = draw({ kind: 'birth', dashaFrom: 'Asha · 14 Dec 2026' });
    expect(birth).not.toContain('cb-d-maha');
    expect(birth).not.toContain('fills the running dasha');
    expect(birth).not.toContain('Dasha filled from');
    expect(draw({ dashaFrom: 'Asha · 14 Dec 2026' })).toContain('Dasha filled from Asha · 14 Dec 2026');
  });

  it('asks for the lords by hand when the chosen chart has no birth data', () => {
    const m = draw({ profileId: 'p-1' }, 0, [{ id: 'p-1', name: 'Asha <b>', lagnaSign: 0, birth: null }]);
    expect(m).toContain('That chart has no birth date, time and place');
    expect(m).toContain('>Asha &lt;b&gt;</option>');
  });

  it('an empty reading offers the hint, no copy or download and no conditions', () => {
    const m = draw({ grahas: [] });
    expect(m).toContain('Pick a graha to begin. Everything else is optional — a single graha in a single house is a reading');
    expect(m).not.toContain('data-copy');
    expect(m).not.toContain('How each is placed');
  });

  it('escapes a line and shows each bold run bold', () => {
    expect(lineMarkup('**A** <i> & **B** c').text).toBe('<b>A</b> &lt;i&gt; &amp; <b>B</b> c');
  });
});
