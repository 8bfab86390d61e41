import { describe, expect, it } from 'vitest';
import { routeFor } from './route';

describe('routeFor', () => {
  it.each([
    ['#learn', 'learn'],
    ['#profiles', 'profiles'],
    ['', 'main'],
    ['#learning', 'main'],
    ['#learn?x', 'main'],
    ['#Profiles', 'main'],
  ])('%j → %s', (hash, want) => {
    expect(routeFor(hash)).toBe(want);
  });
});
