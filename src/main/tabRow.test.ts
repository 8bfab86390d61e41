import { describe, expect, it } from 'vitest';
import { tabForKey } from './tabRow';

describe('the tab row keys', () => {
  it.each([
    [0, 'ArrowRight', 1],
    [3, 'ArrowRight', 0],
    [0, 'ArrowLeft', 3],
    [2, 'ArrowLeft', 1],
    [2, 'Home', 0],
    [1, 'End', 3],
    [1, 'ArrowDown', null],
    [1, 'Enter', null],
  ])('from tab %i of four, %s goes to %s', (i, key, want) => {
    expect(tabForKey(i, 4, key)).toBe(want);
  });

  it('does nothing in an empty row', () => {
    expect(tabForKey(0, 0, 'ArrowRight')).toBeNull();
  });
});
