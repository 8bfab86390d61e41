import { describe, expect, it } from 'vitest';
import { readNumberWithin, readTypedNumber } from './typedNumber';

const field = (value: string, badInput = false) => ({ value, validity: { badInput } });

describe('typed numbers', () => {
  it.each([
    ['an exponent is the number it spells', field('1e3'), { kind: 'number', value: 1000 }],
    ['spaces around are not the number', field(' -12.5 '), { kind: 'number', value: -12.5 }],
    ['empty', field('  '), { kind: 'empty' }],
    ['text the field could not read is refused, not empty', field('', true), { kind: 'refused', message: 'Offset is not a number.' }],
    [
      'a letter after digits refuses it, never cuts it there',
      field('12abc'),
      { kind: 'refused', message: 'Offset “12abc” is not a number.' },
    ],
    ['infinity is no number', field('Infinity'), { kind: 'refused', message: 'Offset “Infinity” is not a number.' }],
    ['a decimal comma is the decimal mark', field('64,15'), { kind: 'number', value: 64.15 }],
    ['a comma beside a point is no number', field('1,234.5'), { kind: 'refused', message: 'Offset “1,234.5” is not a number.' }],
    ['two commas are no number', field('1,2,3'), { kind: 'refused', message: 'Offset “1,2,3” is not a number.' }],
    ['hex is no number', field('0x1f'), { kind: 'refused', message: 'Offset “0x1f” is not a number.' }],
  ])('%s', (_, f, want) => {
    expect(readTypedNumber(f, 'Offset')).toEqual(want);
  });

  it.each([
    ['1e3', { kind: 'refused', message: 'Offset 1000 is outside −720 to 840.' }],
    ['1e2', { kind: 'number', value: 100 }],
    ['330.9', { kind: 'number', value: 330 }],
    ['-0.5', { kind: 'number', value: 0 }],
    ['-720', { kind: 'number', value: -720 }],
    ['-721', { kind: 'refused', message: 'Offset −721 is outside −720 to 840.' }],
    // a comma may group thousands or mark decimals: a whole number with one is neither guessed
    ['330,5', { kind: 'refused', message: 'Offset “330,5” is not a whole number.' }],
    ['1,000', { kind: 'refused', message: 'Offset “1,000” is not a whole number.' }],
  ])('within a whole range: %s', (text, want) => {
    expect(readNumberWithin(field(text), 'Offset', { min: -720, max: 840, whole: true })).toEqual(want);
  });
});
