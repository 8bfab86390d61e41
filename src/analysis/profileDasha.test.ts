import { describe, expect, it } from 'vitest';
import { profileDashaLords } from './profileDasha';
import { fixedReading, FIXED_AT, FIXED_PROFILE } from './testing/readings';

describe("a profile's running dasha lords", () => {
  it('are the lords of the reading, and none without a usable birth', () => {
    const d = fixedReading().dasha!;
    expect(profileDashaLords(FIXED_PROFILE, FIXED_AT)).toEqual({ maha: d.maha.lord, antar: d.antar.lord, pratyantar: d.pratyantar.lord });
    for (const birth of [null, { ...FIXED_PROFILE.birth, time: '' }, { ...FIXED_PROFILE.birth, lat: Number.NaN }]) {
      expect(profileDashaLords({ ...FIXED_PROFILE, birth }, FIXED_AT)).toBeNull();
    }
  });
});
