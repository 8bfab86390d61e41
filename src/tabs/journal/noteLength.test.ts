import { describe, expect, it } from 'vitest';
import { NOTE_LIMIT, overLimitMessage, SHOWN_LENGTH, shownNote } from './noteLength';

describe('note length', () => {
  const words = 'दिन '.repeat(400); // 1,600 characters with a blank every fourth
  it.each([
    ['a short note', 'a note', false, 'a note', false],
    ['a note of exactly the drawn length', 'x'.repeat(SHOWN_LENGTH), false, 'x'.repeat(SHOWN_LENGTH), false],
    ['a run without a blank, cut at the length', 'x'.repeat(300_000), false, 'x'.repeat(SHOWN_LENGTH), true],
    ['words, cut at the last blank before the length', words, false, words.slice(0, SHOWN_LENGTH - 1), true],
    [
      'a pair of surrogates across the length, kept whole',
      'x'.repeat(SHOWN_LENGTH - 1) + '🎙'.repeat(5),
      false,
      'x'.repeat(SHOWN_LENGTH - 1),
      true,
    ],
    ['a long note asked for whole', 'x'.repeat(300_000), true, 'x'.repeat(300_000), false],
  ])('draws %s', (_, text, whole, shown, cut) => {
    expect(shownNote(text, whole)).toEqual({ text: shown, cut });
  });

  it('files notes of 20,000 characters and more, and says a box over the limit with both lengths', () => {
    expect(NOTE_LIMIT).toBeGreaterThan(20_000);
    expect(overLimitMessage(NOTE_LIMIT)).toBeNull();
    expect(overLimitMessage(100_000)).toBe('A note holds at most 25,000 characters; this one has 100,000. Shorten it to file it.');
  });
});
