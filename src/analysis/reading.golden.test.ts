import { expect, it } from 'vitest';
import { readingText } from './testing/readingText';
import { FIXED_AT, fixedReading } from './testing/readings';

it('the whole reading of the fixed profile and instant matches the reviewed golden file', async () => {
  await expect(readingText(fixedReading(), FIXED_AT)).toMatchFileSnapshot('./testing/reading.golden.txt');
});
