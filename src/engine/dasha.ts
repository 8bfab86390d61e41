/**
 * The Vimshottari dasha: the planetary periods of a life, counted from the
 * nakshatra that the Moon held at birth.
 */
import { MS_PER_DAY, norm360 } from './angles';
import { NAKSHATRA_SPAN } from './sky';
import type { GrahaKey } from './tables';

/** The nine lords in their fixed succession, with their years. */
export const VIMSHOTTARI: readonly { readonly lord: GrahaKey; readonly years: number }[] = [
  { lord: 'ketu', years: 7 },
  { lord: 'venus', years: 20 },
  { lord: 'sun', years: 6 },
  { lord: 'moon', years: 10 },
  { lord: 'mars', years: 7 },
  { lord: 'rahu', years: 18 },
  { lord: 'jupiter', years: 16 },
  { lord: 'saturn', years: 19 },
  { lord: 'mercury', years: 17 },
];

/** Years of one full round of the nine lords. */
export const DASHA_CYCLE_YEARS = 120;

/** A dasha year is the Julian year, not the calendar year. */
export const DASHA_YEAR_DAYS = 365.25;

const MAHADASHA_COUNT = 11;
const DASHA_YEAR_MS = DASHA_YEAR_DAYS * MS_PER_DAY;

/** 1 mahadasha, 2 antardasha, 3 pratyantardasha. */
export type DashaLevel = 1 | 2 | 3;

/** One Vimshottari period; it runs from start inclusive to end exclusive. */
export interface DashaPeriod {
  level: DashaLevel;
  lord: GrahaKey;
  start: Date;
  end: Date;
  /**
   * Only on a period cut short at birth (the birth mahadasha, and the sub-periods
   * running at birth): the instant its full length would have begun. Its own
   * sub-periods are laid out from there.
   */
  fullStart?: Date;
}

/** A mahadasha of the life list, with the ages at which it begins and ends. */
export interface DashaLifePeriod extends DashaPeriod {
  /** Years of 365.25 days from birth to start, fractional. */
  ageStart: number;
  /** Years of 365.25 days from birth to end, fractional. */
  ageEnd: number;
}

/** The three periods running at one instant. */
export interface RunningDasha {
  maha: DashaPeriod;
  antar: DashaPeriod;
  pratyantar: DashaPeriod;
  /** Always true: the periods were computed from the birth chart, not typed in. */
  computed: true;
}

/**
 * Dasha years to milliseconds.
 * @param years dasha years (365.25 days each), any finite value
 * @returns milliseconds, fractional
 */
export function dashaYearsToMs(years: number): number {
  return years * DASHA_YEAR_MS;
}

function positionOf(lord: GrahaKey): number {
  const k = VIMSHOTTARI.findIndex((row) => row.lord === lord);
  if (k < 0) throw new RangeError(`${lord} rules no Vimshottari period`);
  return k;
}

// Instants are whole milliseconds; rounding cumulative offsets (rather than
// adding rounded lengths) keeps every boundary within half a millisecond of
// the exact one and makes neighbouring periods meet without gaps.
function offsetInstant(baseMs: number, offsetMs: number): Date {
  return new Date(baseMs + Math.round(offsetMs));
}

/**
 * The eleven mahadashas from birth, the first shortened to the balance left
 * of the birth nakshatra's lord, and the end of the 120-year cycle.
 * @param birth birth instant
 * @param moonLon sidereal longitude of the natal Moon, degrees (any value; reduced into [0, 360))
 * @returns 11 level-1 periods in order (the last two run past the cycle end) and the cycle end
 * @throws RangeError when birth is an invalid date or moonLon is not a finite number
 */
export function mahadashas(birth: Date, moonLon: number): { periods: DashaPeriod[]; cycleEnd: Date } {
  if (!Number.isFinite(birth.getTime())) throw new RangeError('the birth instant is not a valid date');
  if (!Number.isFinite(moonLon)) throw new RangeError(`Moon longitude ${moonLon} is not a number`);
  const lon = norm360(moonLon);
  const n = Math.floor(lon / NAKSHATRA_SPAN);
  const first = n % 9;
  const elapsed = (lon % NAKSHATRA_SPAN) / NAKSHATRA_SPAN;
  const birthMs = birth.getTime();
  const periods: DashaPeriod[] = [];
  let startYears = 0;
  for (let h = 0; h < MAHADASHA_COUNT; h++) {
    const { lord, years } = VIMSHOTTARI[(first + h) % 9];
    const endYears = startYears + (h === 0 ? years * (1 - elapsed) : years);
    const period: DashaPeriod = {
      level: 1,
      lord,
      start: offsetInstant(birthMs, dashaYearsToMs(startYears)),
      end: offsetInstant(birthMs, dashaYearsToMs(endYears)),
    };
    // The balance is the unrun end of a full-length period begun before birth.
    if (h === 0 && elapsed > 0) period.fullStart = offsetInstant(birthMs, -dashaYearsToMs(years * elapsed));
    periods.push(period);
    startYears = endYears;
  }
  return { periods, cycleEnd: offsetInstant(birthMs, dashaYearsToMs(DASHA_CYCLE_YEARS)) };
}

/**
 * The mahadashas of a life: those that begin before the 120-year cycle ends
 * (ten, or nine when the Moon stands exactly at the start of its nakshatra).
 * @param birth birth instant
 * @param moonLon sidereal longitude of the natal Moon, degrees
 * @returns level-1 periods in order, each with ageStart and ageEnd in dasha years
 * @throws as mahadashas
 */
export function dashaLife(birth: Date, moonLon: number): DashaLifePeriod[] {
  const { periods, cycleEnd } = mahadashas(birth, moonLon);
  const birthMs = birth.getTime();
  return periods
    .filter((p) => p.start.getTime() < cycleEnd.getTime())
    .map((p) => ({
      ...p,
      ageStart: (p.start.getTime() - birthMs) / DASHA_YEAR_MS,
      ageEnd: (p.end.getTime() - birthMs) / DASHA_YEAR_MS,
    }));
}

/**
 * The sub-periods of a period, beginning with its own lord, each in
 * proportion to its lord's years; together they fill the period exactly.
 * A period cut short at birth is divided as its full length, laid out from
 * its fullStart: the sub-periods wholly before its start are left out and the
 * one running at its start is cut to begin there (and carries its own fullStart).
 * @param period the period to divide
 * @param level level of the sub-periods (2 inside a mahadasha, 3 inside an antardasha)
 * @returns nine periods, fewer for a period cut short; the first starts at period.start and the last ends at period.end
 * @throws RangeError when period.lord is not one of the nine Vimshottari lords
 */
export function subPeriods(period: DashaPeriod, level: DashaLevel): DashaPeriod[] {
  const k = positionOf(period.lord);
  const startMs = period.start.getTime();
  const endMs = period.end.getTime();
  const fullStartMs = period.fullStart ? Math.min(period.fullStart.getTime(), startMs) : startMs;
  const lengthMs = endMs - fullStartMs;
  const out: DashaPeriod[] = [];
  let doneYears = 0;
  let fromMs = fullStartMs;
  for (let o = 0; o < 9; o++) {
    const { lord, years } = VIMSHOTTARI[(k + o) % 9];
    doneYears += years;
    const toMs = o === 8 ? endMs : offsetInstant(fullStartMs, (lengthMs * doneYears) / DASHA_CYCLE_YEARS).getTime();
    if (toMs > startMs) {
      const sub: DashaPeriod = { level, lord, start: new Date(Math.max(fromMs, startMs)), end: new Date(toMs) };
      if (fromMs < startMs) sub.fullStart = new Date(fromMs);
      out.push(sub);
    }
    fromMs = toMs;
  }
  return out;
}

function holding(list: DashaPeriod[], t: number): DashaPeriod | undefined {
  return list.find((p) => p.start.getTime() <= t && t < p.end.getTime());
}

/**
 * The mahadasha, antardasha and pratyantardasha running at an instant.
 * @param birth birth instant
 * @param moonLon sidereal longitude of the natal Moon, degrees
 * @param at the instant asked about
 * @returns the three periods, or null when at is before birth or past the end of the eleventh mahadasha
 * @throws as mahadashas
 */
export function runningDasha(birth: Date, moonLon: number, at: Date): RunningDasha | null {
  const t = at.getTime();
  const maha = holding(mahadashas(birth, moonLon).periods, t);
  if (!maha) return null;
  const antars = subPeriods(maha, 2);
  const antar = holding(antars, t) ?? antars[0];
  const pratyantars = subPeriods(antar, 3);
  const pratyantar = holding(pratyantars, t) ?? pratyantars[0];
  return { maha, antar, pratyantar, computed: true };
}
