import { describe, expect, it } from 'vitest';
import type { ProfileReader } from '../analysis';
import { keptReader } from './keptReader';

describe('kept reader', () => {
  it('reads an instant asked twice in a row once, and any other instant anew', () => {
    const asked: number[] = [];
    const inner = {
      profile: { id: 'p' },
      readAt: (t: Date) => (asked.push(t.getTime()), t.getTime() === 3 ? null : ({ at: t.getTime() } as never)),
    } as unknown as ProfileReader;
    const reader = keptReader(inner);
    const reads = [1, 1, 2, 1, 3, 3].map((ms) => reader.readAt(new Date(ms)));
    expect(asked).toEqual([1, 2, 1, 3]);
    expect(reads.map((r) => (r as { at: number } | null)?.at ?? null)).toEqual([1, 1, 2, 1, null, null]);
    expect(reader.profile).toBe(inner.profile);
  });
});
