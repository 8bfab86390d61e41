import { describe, expect, it } from 'vitest';
import { isoDate } from '../engine/localDate';
import { dayForKey } from './datePicker';

const day = (text: string) => new Date(`${text}T12:00:00`);

describe('the date popup from the keyboard', () => {
  it.each([
    // Wednesday 11 March 2026
    ['2026-03-11', 'ArrowLeft', false, '2026-03-10'],
    ['2026-03-11', 'ArrowRight', false, '2026-03-12'],
    ['2026-03-11', 'ArrowUp', false, '2026-03-04'],
    ['2026-03-11', 'ArrowDown', false, '2026-03-18'],
    ['2026-03-11', 'Home', false, '2026-03-09'],
    ['2026-03-11', 'End', false, '2026-03-15'],
    ['2026-03-11', 'PageUp', false, '2026-02-11'],
    ['2026-03-11', 'PageDown', true, '2027-03-11'],
    // across a month's and a year's end
    ['2026-03-01', 'ArrowLeft', false, '2026-02-28'],
    ['2026-12-29', 'ArrowDown', false, '2027-01-05'],
    // Monday and Sunday are the week's ends
    ['2026-03-09', 'Home', false, '2026-03-09'],
    ['2026-03-15', 'End', false, '2026-03-15'],
    ['2026-03-15', 'Home', false, '2026-03-09'],
    // a month step keeps the day, or takes the shorter month's last
    ['2026-03-31', 'PageUp', false, '2026-02-28'],
    ['2024-02-29', 'PageDown', true, '2025-02-28'],
    ['2026-01-31', 'PageDown', false, '2026-02-28'],
  ])('from %s, %s (shift %s) moves to %s', (from, key, shift, want) => {
    const to = dayForKey(day(from), key, shift);
    expect(to && isoDate(to)).toBe(want);
    expect(to?.getHours()).toBe(12);
  });

  it('leaves other keys to the browser', () => {
    for (const key of ['Enter', ' ', 'Tab', 'Escape', 'a']) expect(dayForKey(day('2026-03-11'), key)).toBeNull();
  });
});
