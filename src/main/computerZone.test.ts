import { describe, expect, it, vi } from 'vitest';
import { systemTimeZone } from '../places/places';
import { computerZone } from './computerZone';

vi.mock('../places/places', () => ({ systemTimeZone: vi.fn() }));

describe('computerZone', () => {
  it('asks Intl once per task, again in the next, and reads UTC where it names none', async () => {
    const zone = vi.mocked(systemTimeZone);
    zone.mockReturnValue('Asia/Kolkata');
    expect([computerZone(), computerZone()]).toEqual(['Asia/Kolkata', 'Asia/Kolkata']);
    expect(zone).toHaveBeenCalledTimes(1);
    zone.mockReturnValue('Pacific/Auckland');
    expect(computerZone()).toBe('Asia/Kolkata');
    await Promise.resolve();
    expect(computerZone()).toBe('Pacific/Auckland');
    zone.mockReturnValue(null);
    await Promise.resolve();
    expect(computerZone()).toBe('UTC');
  });
});
