import { describe, expect, it } from 'vitest';
import { composeCombination } from './compose';
import { bulletLines, combinationText, readingFileName } from './exportText';
import type { CombinationReading } from './reading';
import { readSelection } from './selection';

const withHeadline = (headline: string) => ({ headline, sections: [], caveats: [], empty: true }) as CombinationReading;

describe('the reading text file', () => {
  it('wraps bullets at 78 columns with the continuation indented, a longer word alone on its line', () => {
    const word = 'x'.repeat(90);
    const lines = bulletLines(`${'word '.repeat(30)}${word} end`);
    expect(lines[0].startsWith('  · word')).toBe(true);
    expect(lines.slice(1).every((l) => l.startsWith('    ') && !l.startsWith('     '))).toBe(true);
    expect(lines.filter((l) => l.length > 78)).toEqual([`    ${word}`]);
    expect(bulletLines('  ')).toEqual([]);
    expect(bulletLines('a note', '    ', '    ')).toEqual(['    a note']);
  });

  it('leaves the headline and titles unwrapped and strips the bold marks', () => {
    const r = composeCombination({
      ...readSelection({ grahas: ['sun', 'moon', 'mars', 'mercury', 'jupiter', 'venus', 'saturn'], house: 10, nakshatra: 26 }),
      lagnaSign: null,
    });
    const text = combinationText(r, { lagnaName: null, when: null });
    const lines = text.split('\n');
    expect(lines[2]).toBe(r.headline);
    expect(lines[2].length).toBeGreaterThan(78);
    expect(lines[3]).toBe('No lagna set');
    expect(text).not.toContain('**');
    expect(lines.filter((l) => /^[A-Z0-9 —'’,()-]+$/.test(l) && l.length > 3)[0]).toBe('EFFECTS');
    expect(text.endsWith('Composed from the classical repository, not generated.')).toBe(true);
  });

  it('is empty for an empty reading', () => {
    expect(
      combinationText(composeCombination({ ...readSelection({ grahas: [] }), lagnaSign: null }), {
        lagnaName: 'Mesha',
        when: '1 Jan 2026',
      }),
    ).toBe('');
  });

  it.each([
    ['Surya and Shani in the same rashi in the 10th house in Hasta', 'korvan-surya-and-shani-in-the-same-rashi-in-the-10t.txt'],
    ['Shukra', 'korvan-shukra.txt'],
    ['  Guru!  ', 'korvan-guru.txt'],
    ['— · —', 'korvan-reading.txt'],
    ['', 'korvan-reading.txt'],
    ['Chandra, Guru and Budha each-casting', 'korvan-chandra-guru-and-budha-each-casting.txt'],
  ])('names the file of %j %s', (headline, name) => {
    expect(readingFileName(withHeadline(headline))).toBe(name);
  });
});
