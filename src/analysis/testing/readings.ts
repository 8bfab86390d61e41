/** The fixed profile and instant of the reading tests and the golden file. */
import { skySnapshot } from '../../engine/sky';
import { buildReading } from '../reading';

/** Born 20 April 1985, 09:20 in Mumbai: Vrishabha lagna, Moon in Mesha. */
export const FIXED_PROFILE = Object.freeze({
  id: 'p-fixed',
  name: 'Fixed',
  lagnaSign: 0,
  moonSign: 0,
  updatedAt: 0,
  birth: Object.freeze({
    date: '1985-04-20',
    time: '09:20',
    lat: 19.076,
    lon: 72.8777,
    offsetMinutes: 330,
    tz: 'Asia/Kolkata',
    place: 'Mumbai',
  }),
});

/** 15 December 2026, 12:00 UTC: Shani in Meena, the 12th from the natal Moon. */
export const FIXED_AT = new Date(Date.UTC(2026, 11, 15, 12));

/** The reading of the fixed profile at the fixed instant. */
export function fixedReading() {
  return buildReading(FIXED_PROFILE, skySnapshot(FIXED_AT), FIXED_AT);
}
