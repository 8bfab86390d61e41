/**
 * The amanta lunar month (new moon to new moon) with the adhika flag, and
 * tithis in short form by index.
 */
import { addMs } from './angles';
import { limbAngles, moonSunElongation, type Paksha, type SunMoonFn } from './panchang';
import { findBackward, findForward } from './search';
import { rashiOf, siderealLongitude } from './sky';
import { MASA_NAMES } from './tables';

export interface LunarMonth {
  /** the new moon that began it */
  start: Date;
  /** the new moon that ends it */
  end: Date;
  index: number;
  name: string;
  /** the Sun stays in one sign for the whole month */
  adhika: boolean;
}

export interface ShortTithi {
  index: number;
  num: number;
  paksha: Paksha;
  withinPaksha: number;
}

/** Hours between samples of the new-moon searches. */
const NEW_MOON_STEP_HOURS = 6;
/** Days the new-moon searches cover. */
const NEW_MOON_LIMIT_DAYS = 40;

/**
 * The last new moon (sidereal elongation 0) before t.
 * @param t instant
 * @param src longitude source (memoSunMoon to share samples), default direct
 * @returns the instant, or null when none lies within 40 days
 * @throws when t is not a valid date
 */
export function newMoonBefore(t: Date, src?: SunMoonFn): Date | null {
  return findBackward(src ? limbAngles(src).elongation : moonSunElongation, 0, t, NEW_MOON_STEP_HOURS, NEW_MOON_LIMIT_DAYS, true);
}

/**
 * The first new moon after t.
 * @param t instant
 * @param src longitude source, default direct
 * @returns the instant, or null when none lies within 40 days
 * @throws when t is not a valid date
 */
export function newMoonAfter(t: Date, src?: SunMoonFn): Date | null {
  return findForward(src ? limbAngles(src).elongation : moonSunElongation, 0, t, NEW_MOON_STEP_HOURS, NEW_MOON_LIMIT_DAYS, true);
}

/**
 * The amanta month between two consecutive new moons, named from the Sun's
 * sign at the new moon that begins it (the month begun with the Sun in Meena
 * is Chaitra); adhika when the Sun is still in that sign just before the new
 * moon that ends it, that is when no sankranti falls inside the month. The
 * month after an adhika month therefore begins in the same sign and carries
 * the same name.
 * @param start the new moon that begins it
 * @param end the new moon that ends it
 * @param src longitude source, default direct
 * @throws when an instant is not a valid date
 */
export function monthBetween(start: Date, end: Date, src?: SunMoonFn): LunarMonth {
  const sunAt = (x: Date) => (src ? src(x).sun : siderealLongitude('sun', x));
  const n = rashiOf(sunAt(start)).index;
  const m = rashiOf(sunAt(addMs(end, -1))).index;
  const index = (n + 1) % 12;
  return { start, end, index, name: MASA_NAMES[index], adhika: n === m };
}

/**
 * The amanta month holding t (see monthBetween for its name and the adhika flag).
 * @param t instant
 * @param src longitude source, default direct
 * @returns the month, or null when a new-moon search fails
 * @throws when t is not a valid date
 */
export function lunarMonth(t: Date, src?: SunMoonFn): LunarMonth | null {
  const start = newMoonBefore(t, src);
  const end = newMoonAfter(t, src);
  return start && end ? monthBetween(start, end, src) : null;
}

/** The lunar month holding an instant, or null. */
export type MonthLookup = (t: Date) => LunarMonth | null;

/**
 * lunarMonth for one calculation that asks for many nearby instants (the days
 * of a calendar month): a month once found answers every instant strictly
 * inside it. The caller drops it when done.
 * @param src longitude source, default direct
 */
export function monthsAlong(src?: SunMoonFn): MonthLookup {
  const found: LunarMonth[] = [];
  return (t) => {
    const ms = t.getTime();
    const hit = found.find((m) => m.start.getTime() < ms && ms < m.end.getTime());
    if (hit) return hit;
    const m = lunarMonth(t, src);
    if (m) found.push(m);
    return m;
  };
}

/**
 * Index 0–29 of a tithi named by paksha and number within it.
 * @param paksha "Shukla" or "Krishna"
 * @param tithi 1–15
 */
export function festivalTithiIndex(paksha: Paksha, tithi: number): number {
  return paksha === 'Shukla' ? tithi - 1 : tithi + 14;
}

/**
 * The short tithi of an index.
 * @param i 0–29
 * @returns num 1–30, paksha, withinPaksha 1–15
 */
export function tithiFromIndex(i: number): ShortTithi {
  const paksha: Paksha = i < 15 ? 'Shukla' : 'Krishna';
  return { index: i, num: i + 1, paksha, withinPaksha: paksha === 'Shukla' ? i + 1 : i - 14 };
}

/**
 * The short tithi at an instant, without its start and end.
 * @param t instant
 * @param src longitude source, default direct
 * @throws when t is not a valid date
 */
export function tithiIndexAt(t: Date, src?: SunMoonFn): ShortTithi {
  const e = src ? limbAngles(src).elongation(t) : moonSunElongation(t);
  return tithiFromIndex(Math.min(29, Math.floor(e / 12)));
}
