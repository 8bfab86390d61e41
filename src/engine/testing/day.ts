/**
 * A fixed test day for the markup of the day's tabs: sunrise 06:00 UTC, sunset 18:00,
 * equal horas, 90-minute choghadiyas and hand-placed kaal windows, with
 * Abhijit overlapping the end of Yamaganda. Times are read in UTC.
 */
import type { ChoghadiyaSlot, DayTimes, GrahaKey, Hora, KaalWindows, PanchangLimbs, VedicDay } from '../index';

export const H = 3600000;
const T0 = Date.UTC(2026, 2, 9, 6, 0);
/** The instant h hours after sunrise. */
export const at = (h: number): Date => new Date(T0 + h * H);

const day: VedicDay = { degenerate: false, sunrise: at(0), sunset: at(12), nextSunrise: at(24), dayLength: 12 * H, nightLength: 12 * H };
const LORDS: GrahaKey[] = ['moon', 'saturn', 'jupiter', 'mars', 'sun', 'venus', 'mercury'];
const KINDS = [
  ['Amrit', 'best'],
  ['Kaal', 'bad'],
  ['Shubh', 'good'],
  ['Rog', 'bad'],
  ['Udveg', 'bad'],
  ['Chal', 'good'],
  ['Labh', 'good'],
] as const;

const horas: Hora[] = Array.from({ length: 24 }, (_, i) => ({ index: i, lord: LORDS[i % 7], start: at(i), end: at(i + 1), isDay: i < 12 }));
const choghadiya: ChoghadiyaSlot[] = Array.from({ length: 16 }, (_, i) => {
  const [name, quality] = KINDS[i % 7];
  return { index: i % 8, isDay: i < 8, start: at(i * 1.5), end: at(i * 1.5 + 1.5), name, lord: 'sun', quality };
});
// 07:30–09:00, 10:30–12:00, 13:30–15:00 and Abhijit 11:36–12:24 (UTC)
const kaal: KaalWindows = {
  rahu: { name: 'Rahu Kaal', tone: 'bad', start: at(1.5), end: at(3) },
  yamaganda: { name: 'Yamaganda', tone: 'bad', start: at(4.5), end: at(6) },
  gulika: { name: 'Gulika Kaal', tone: 'bad', start: at(7.5), end: at(9) },
  abhijit: { name: 'Abhijit Muhurta', tone: 'good', start: at(5.6), end: at(6.4) },
};

const holding = <T extends { start: Date; end: Date }>(list: T[], t: Date): T | null => list.find((x) => x.start <= t && t < x.end) ?? null;

/** The day's divisions read at an instant. */
export function dayAt(now: Date): DayTimes {
  const running = (['rahu', 'yamaganda', 'gulika', 'abhijit'] as const).find((k) => kaal[k].start <= now && now < kaal[k].end);
  return {
    day,
    moon: { rise: null, set: at(3.25) },
    horas,
    hora: holding(horas, now),
    choghadiya,
    chogh: holding(choghadiya, now),
    kaal,
    activeKaal: running ? { key: running, ...kaal[running] } : null,
    isDaytime: now >= day.sunrise && now < day.sunset,
  };
}

/** A panchang with the fields the tab reads. */
export const panchang = {
  tithi: { paksha: 'Shukla', name: 'Saptami', endsAt: at(9) },
  nakshatra: { name: 'Purva Phalguni', pada: 3, endsAt: null },
  yoga: { name: 'Siddhi', endsAt: at(20) },
  karana: { name: 'Vanija', endsAt: at(2) },
  vara: { sa: 'Somavara', en: 'Monday' },
} as unknown as PanchangLimbs;
