/**
 * The panchang limbs at an instant (tithi, karana, yoga, nakshatra with pada)
 * with the instants each began and ends, and the vara.
 */
import { MS_PER_DAY, norm360 } from './angles';
import { sunMoonTropical } from './astro';
import { byInstant, findBackward, findForward, type AngleFn } from './search';
import { meanAyanamsa, NAKSHATRA_SPAN } from './sky';
import { AMAVASYA, FIXED_KARANAS, MOVING_KARANAS, NAKSHATRAS, TITHI_NAMES, VARAS, YOGA_NAMES, type GrahaKey } from './tables';

/** One span of an angle cut into equal parts, with when the current part began and ends. */
export interface LimbSpan {
  index: number;
  count: number;
  value: number;
  into: number;
  span: number;
  startedAt: Date | null;
  endsAt: Date | null;
}

export type Paksha = 'Shukla' | 'Krishna';

export interface TithiLimb extends LimbSpan {
  num: number;
  name: string;
  paksha: Paksha;
  withinPaksha: number;
}

export interface KaranaLimb extends LimbSpan {
  num: number;
  name: string;
  fixed: boolean;
}

export interface YogaLimb extends LimbSpan {
  num: number;
  name: string;
}

export interface NakshatraLimb extends LimbSpan {
  num: number;
  name: string;
  lord: GrahaKey;
  pada: number;
}

export interface VaraInfo {
  index: number;
  sa: string;
  en: string;
  lord: GrahaKey;
}

export interface PanchangLimbs {
  tithi: TithiLimb;
  vara: VaraInfo;
  nakshatra: NakshatraLimb;
  yoga: YogaLimb;
  karana: KaranaLimb;
}

/** Degrees of one tithi of Moon–Sun elongation. */
const TITHI_SPAN = 12;
/** Degrees of one karana (half a tithi). */
const KARANA_SPAN = 6;

/** Hours between samples, and days covered, of a limb's start and end searches. */
const LIMB_STEP_HOURS = 2;
const LIMB_LIMIT_DAYS = 40;

/** Sidereal Sun and Moon at one instant, each exactly as siderealLongitude gives it. */
export interface SunMoon {
  sun: number;
  moon: number;
}

/** A source of sidereal Sun and Moon longitudes by instant. */
export type SunMoonFn = (t: Date) => SunMoon;

function siderealSunMoon(t: Date): SunMoon {
  const trop = sunMoonTropical(t);
  const a = meanAyanamsa(t) + trop.nutation; // the true ayanamsa, as ayanamsa(t)
  return { sun: norm360(trop.sun - a), moon: norm360(trop.moon - a) };
}

/**
 * A source of sidereal Sun and Moon longitudes that remembers each instant it
 * was asked for, for one calculation: the searches of the four limbs sample
 * the same instants. The caller drops it when done.
 */
export function memoSunMoon(): SunMoonFn {
  return byInstant(siderealSunMoon);
}

/** The three limb angles on a given source of longitudes. */
export function limbAngles(src: SunMoonFn): { elongation: AngleFn; sum: AngleFn; moon: AngleFn } {
  return {
    elongation: (t) => {
      const p = src(t);
      return norm360(p.moon - p.sun);
    },
    sum: (t) => {
      const p = src(t);
      return norm360(p.moon + p.sun);
    },
    moon: (t) => src(t).moon,
  };
}

const DIRECT = limbAngles(siderealSunMoon);

/**
 * Elongation of the Moon from the Sun, sidereal Moon minus sidereal Sun.
 * @param t instant
 * @returns degrees, [0, 360); 0 at new moon, 180 at full moon
 * @throws when t is not a valid date
 */
export function moonSunElongation(t: Date): number {
  return DIRECT.elongation(t);
}

/**
 * Sum of the sidereal longitudes of the Moon and the Sun (the yoga angle).
 * @param t instant
 * @returns degrees, [0, 360)
 * @throws when t is not a valid date
 */
export function moonSunSum(t: Date): number {
  return DIRECT.sum(t);
}

/**
 * Sidereal longitude of the Moon.
 * @param t instant
 * @returns degrees, [0, 360)
 * @throws when t is not a valid date
 */
export function moonLongitude(t: Date): number {
  return DIRECT.moon(t);
}

/** The angle a limb cuts: Moon less Sun (tithi, karana), Moon plus Sun (yoga), the Moon (nakshatra). */
export type LimbAngle = 'elongation' | 'sum' | 'moon';

/**
 * Two crossings of one angle lie farther apart than this: none of the three
 * turns a full circle in less than 21 days, even with the Moon at its fastest.
 */
const SAME_CROSSING_MS = 20 * MS_PER_DAY;

/**
 * Limb boundaries found by earlier searches, for the limbs at nearby instants
 * (the sunrises of a calendar month): one limb's end is the next one's start
 * and a tithi's ends are its karanas', so each boundary is searched for once.
 * A search from another instant lands within its own millisecond resolution
 * of the boundary kept.
 */
export class LimbBoundaries {
  private readonly found = new Map<string, number[]>();

  /** The last crossing of target by the angle at or before t: one kept, else searched for. */
  before(angle: LimbAngle, f: AngleFn, target: number, t: Date): Date | null {
    const x = t.getTime();
    const kept = this.kept(angle, target).find((c) => c <= x && x - c < SAME_CROSSING_MS);
    if (kept !== undefined) return new Date(kept);
    return this.keep(angle, target, findBackward(f, target, t, LIMB_STEP_HOURS, LIMB_LIMIT_DAYS, true));
  }

  /** The first crossing of target by the angle after t: one kept, else searched for. */
  after(angle: LimbAngle, f: AngleFn, target: number, t: Date): Date | null {
    const x = t.getTime();
    const kept = this.kept(angle, target).find((c) => c > x && c - x < SAME_CROSSING_MS);
    if (kept !== undefined) return new Date(kept);
    return this.keep(angle, target, findForward(f, target, t, LIMB_STEP_HOURS, LIMB_LIMIT_DAYS, true));
  }

  private kept(angle: LimbAngle, target: number): number[] {
    return this.found.get(`${angle} ${target}`) ?? [];
  }

  private keep(angle: LimbAngle, target: number, at: Date | null): Date | null {
    if (at) {
      const key = `${angle} ${target}`;
      this.found.set(key, [...this.kept(angle, target), at.getTime()]);
    }
    return at;
  }
}

/** How a limb's start and end are found: the last crossing of its first degree before t, the first of its last after t. */
export interface SpanSearch {
  before(target: number, t: Date): Date | null;
  after(target: number, t: Date): Date | null;
}

/** Each crossing searched for on its own. */
const searchedAlone = (f: AngleFn): SpanSearch => ({
  before: (target, t) => findBackward(f, target, t, LIMB_STEP_HOURS, LIMB_LIMIT_DAYS, true),
  after: (target, t) => findForward(f, target, t, LIMB_STEP_HOURS, LIMB_LIMIT_DAYS, true),
});

/** Through the boundaries kept for the angle when there are any, else on its own. */
function spanSearch(f: AngleFn, angle: LimbAngle, known?: LimbBoundaries): SpanSearch {
  if (!known) return searchedAlone(f);
  return { before: (target, t) => known.before(angle, f, target, t), after: (target, t) => known.after(angle, f, target, t) };
}

/**
 * Which equal part of the circle an angle is in at t, with the searched
 * instants at which that part began and ends (2-hour steps, 40 days each way).
 * @param f angle in degrees of an instant, only increasing with time (the
 *   Moon's angles), which lets the searches skip needless halvings
 * @param span degrees per part
 * @param t instant
 * @param count number of parts in the circle
 * @param search how the start and end are found, default searched here
 * @returns the span; startedAt or endsAt null when its search finds nothing
 * @throws what f throws
 */
export function angularSpan(f: AngleFn, span: number, t: Date, count: number, search: SpanSearch = searchedAlone(f)): LimbSpan {
  const value = f(t);
  const index = Math.min(count - 1, Math.floor(value / span));
  return {
    index,
    count,
    value,
    into: value - index * span,
    span,
    startedAt: search.before(norm360(index * span), t),
    endsAt: search.after(norm360((index + 1) * span), t),
  };
}

/**
 * The tithi at an instant: 30 parts of 12° of elongation, Shukla 1–15 then Krishna 1–15.
 * @param t instant
 * @param src longitude source (memoSunMoon to share samples), default direct
 * @param known boundaries found before (for a run of nearby instants), default none
 * @returns num 1–30; the dark 15th is "Amavasya"
 * @throws when t is not a valid date
 */
export function tithiAt(t: Date, src?: SunMoonFn, known?: LimbBoundaries): TithiLimb {
  const f = src ? limbAngles(src).elongation : moonSunElongation;
  const s = angularSpan(f, TITHI_SPAN, t, 30, spanSearch(f, 'elongation', known));
  const num = s.index + 1;
  const paksha: Paksha = num <= 15 ? 'Shukla' : 'Krishna';
  const withinPaksha = paksha === 'Shukla' ? num : num - 15;
  const name = withinPaksha === 15 && paksha === 'Krishna' ? AMAVASYA : TITHI_NAMES[withinPaksha - 1];
  return { ...s, num, name, paksha, withinPaksha };
}

/**
 * The karana at an instant: 60 half-tithis; the first is Kimstughna, the last
 * three Shakuni, Chatushpada and Naga, the moving seven repeat in between.
 * @param t instant
 * @param src longitude source, default direct
 * @param known as for `tithiAt`
 * @returns num 1–60
 * @throws when t is not a valid date
 */
export function karanaAt(t: Date, src?: SunMoonFn, known?: LimbBoundaries): KaranaLimb {
  const f = src ? limbAngles(src).elongation : moonSunElongation;
  const s = angularSpan(f, KARANA_SPAN, t, 60, spanSearch(f, 'elongation', known));
  const i = s.index;
  const name = i === 0 ? FIXED_KARANAS.first : i >= 57 ? FIXED_KARANAS.last[i - 57] : MOVING_KARANAS[(i - 1) % 7];
  return { ...s, num: i + 1, name, fixed: i === 0 || i >= 57 };
}

/**
 * The yoga at an instant: 27 parts of the Moon–Sun sum.
 * @param t instant
 * @param src longitude source, default direct
 * @param known as for `tithiAt`
 * @returns num 1–27
 * @throws when t is not a valid date
 */
export function yogaAt(t: Date, src?: SunMoonFn, known?: LimbBoundaries): YogaLimb {
  const f = src ? limbAngles(src).sum : moonSunSum;
  const s = angularSpan(f, NAKSHATRA_SPAN, t, 27, spanSearch(f, 'sum', known));
  return { ...s, num: s.index + 1, name: YOGA_NAMES[s.index] };
}

/**
 * The Moon's nakshatra at an instant, with its pada.
 * @param t instant
 * @param src longitude source, default direct
 * @param known as for `tithiAt`
 * @returns num 1–27, pada 1–4
 * @throws when t is not a valid date
 */
export function nakshatraAt(t: Date, src?: SunMoonFn, known?: LimbBoundaries): NakshatraLimb {
  const f = src ? limbAngles(src).moon : moonLongitude;
  const s = angularSpan(f, NAKSHATRA_SPAN, t, 27, spanSearch(f, 'moon', known));
  const row = NAKSHATRAS[s.index];
  return { ...s, num: s.index + 1, name: row.name, lord: row.lord, pada: padaOf(s.into) };
}

/** The pada, 1–4, of degrees into a nakshatra. */
function padaOf(into: number): number {
  return Math.min(4, Math.floor(into / (NAKSHATRA_SPAN / 4)) + 1);
}

/**
 * The vara of the weekday on which t falls in the computer's own time zone.
 * @param t instant
 * @returns index 0 (Sunday) to 6 with the `VARAS` row
 */
export function varaOf(t: Date): VaraInfo {
  const index = t.getDay();
  const row = VARAS[index];
  return { index, sa: row.sa, en: row.en, lord: row.lord };
}

/**
 * The four limbs at t and the vara of varaInstant (the frame passes the day's
 * sunrise so that the vara turns at sunrise).
 * @param t instant of the limbs
 * @param varaInstant instant whose computer-zone weekday gives the vara, default t
 * @throws when an instant is not a valid date
 */
export function panchangAt(t: Date, varaInstant: Date = t): PanchangLimbs {
  const src = memoSunMoon();
  return {
    tithi: tithiAt(t, src),
    vara: varaOf(varaInstant),
    nakshatra: nakshatraAt(t, src),
    yoga: yogaAt(t, src),
    karana: karanaAt(t, src),
  };
}

/**
 * The limbs at t from limbs found before whose four spans all still hold t:
 * the angles are measured again (one Sun and one Moon), the searched start
 * and end instants are kept. A page that follows the clock pays for the
 * searches only when a limb changes.
 * @param known limbs found at an earlier instant
 * @param t instant of the limbs
 * @param varaInstant as in `panchangAt`
 * @returns the limbs, or null when a limb has begun or ended since (or lies
 *   so near its boundary that the angle says otherwise): search again then
 * @throws when an instant is not a valid date
 */
export function panchangFrom(known: PanchangLimbs, t: Date, varaInstant: Date = t): PanchangLimbs | null {
  const x = t.getTime();
  const holds = (s: LimbSpan) => s.startedAt !== null && s.endsAt !== null && s.startedAt.getTime() <= x && x < s.endsAt.getTime();
  if (!(holds(known.tithi) && holds(known.nakshatra) && holds(known.yoga) && holds(known.karana))) return null;
  const p = siderealSunMoon(t);
  const at = <S extends LimbSpan>(s: S, value: number): S | null =>
    Math.min(s.count - 1, Math.floor(value / s.span)) === s.index ? { ...s, value, into: value - s.index * s.span } : null;
  const elongation = norm360(p.moon - p.sun);
  const tithi = at(known.tithi, elongation);
  const karana = at(known.karana, elongation);
  const yoga = at(known.yoga, norm360(p.moon + p.sun));
  const nakshatra = at(known.nakshatra, p.moon);
  if (!tithi || !karana || !yoga || !nakshatra) return null;
  return {
    tithi,
    vara: varaOf(varaInstant),
    nakshatra: { ...nakshatra, pada: padaOf(nakshatra.into) },
    yoga,
    karana,
  };
}
