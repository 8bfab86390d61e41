import { beforeEach, describe, expect, it } from 'vitest';
import { CLOCK_KEY, nextStamp, STAMP_CEILING, stampOrder } from './clock';
import { resetClockForTests } from './testing/clock';
import type { MemoryStorage } from './testing/memoryStorage';
import { stubLocalStorage } from './testing/localStorage';

describe('the stamp clock', () => {
  let store: MemoryStorage;
  beforeEach(() => {
    store = stubLocalStorage();
    resetClockForTests();
  });

  it('never runs back when the wall clock is set back', () => {
    const ahead = nextStamp([], Date.UTC(2027, 0, 1, 12));
    const back = nextStamp([], Date.UTC(2027, 0, 1, 8));
    expect(back).toBe(ahead + 1);
  });

  it('orders after a stamp another window left in storage', () => {
    store.setItem(CLOCK_KEY, String(5_000));
    resetClockForTests();
    expect(nextStamp([], 1_000)).toBe(5_001);
  });

  it.each([
    ['a stamp past 2^53', 1e16],
    ['the largest double', 1e308],
    ['a stamp at the ceiling', STAMP_CEILING],
    ['a stamp just past the ceiling', STAMP_CEILING + 1],
  ])('beats %s with a stamp that orders later', (_, huge) => {
    const t = nextStamp([huge], 1_000);
    expect(stampOrder(t)).toBeGreaterThan(stampOrder(huge));
    expect(nextStamp([t], 1_000)).toBe(t + 1);
  });

  it.each([
    [-1, 0],
    [Number.NaN, 0],
    ['12', 0],
    [42, 42],
    [STAMP_CEILING - 1, STAMP_CEILING - 1],
    [STAMP_CEILING, 0],
    [Infinity, 0],
    [1e16, 0],
  ])('orders %s as %s', (t, order) => {
    expect(stampOrder(t)).toBe(order);
  });

  it('issues stamps that stay sound over the last one below the ceiling', () => {
    expect(nextStamp([STAMP_CEILING - 2], 1_000)).toBe(STAMP_CEILING - 1);
    expect(stampOrder(nextStamp([], 1_000))).toBe(STAMP_CEILING - 1);
  });

  it('keeps order in memory when the hint cannot be stored', () => {
    store.failWrites = true;
    const a = nextStamp([], 10);
    expect(nextStamp([], 10)).toBe(a + 1);
  });
});
