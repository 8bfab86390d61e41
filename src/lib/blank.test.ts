import { describe, expect, it } from 'vitest';
import { isBlank } from './blank';

describe('isBlank', () => {
  it.each([
    ['empty', ''],
    ['spaces and line breaks', ' \n\t '],
    ['a zero-width space', '\u200b'],
    ['a word joiner, a byte-order mark and spaces', ' \u2060 \ufeff '],
    ['joiners and direction marks', '\u200c\u200d\u200e\u200f'],
    ['a soft hyphen and a variation selector', '\u00ad\ufe0f'],
    ['a no-break and an ideographic space', '\u00a0\u3000'],
  ])('%s is blank', (_, text) => {
    expect(isBlank(text)).toBe(true);
  });

  it.each([
    ['a letter among invisible characters', '\u200bx\u2060'],
    ['an emoji joined by zero-width joiners', '👩\u200d💻'],
    ['a dot', '.'],
    ['Devanagari', 'ॐ'],
  ])('%s is not blank', (_, text) => {
    expect(isBlank(text)).toBe(false);
  });
});
