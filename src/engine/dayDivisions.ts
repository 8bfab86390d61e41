/**
 * The divisions of a Vedic day: 24 horas, 16 choghadiyas, the kaal windows with
 * Abhijit, and what runs at an instant. Sequences follow the weekday of the
 * day's sunrise in the computer's own time zone.
 */
import {
  CHOGHADIYA,
  GULIKA_EIGHTH,
  HORA_ORDER,
  RAHU_KAAL_EIGHTH,
  VARAS,
  YAMAGANDA_EIGHTH,
  type ChoghadiyaQuality,
  type GrahaKey,
} from './tables';
import { moonRiseSet, vedicDay, type GeoPoint, type MoonTimes, type VedicDay } from './vedicDay';

export interface Hora {
  index: number;
  lord: GrahaKey;
  start: Date;
  end: Date;
  isDay: boolean;
}

export interface ChoghadiyaSlot {
  index: number;
  isDay: boolean;
  start: Date;
  end: Date;
  name: string;
  lord: GrahaKey;
  quality: ChoghadiyaQuality;
}

export type KaalTone = 'bad' | 'good';

export interface KaalWindow {
  name: string;
  tone: KaalTone;
  start: Date;
  end: Date;
}

export type KaalKey = 'rahu' | 'yamaganda' | 'gulika' | 'abhijit';

export type KaalWindows = Record<KaalKey, KaalWindow>;

export interface RunningKaal extends KaalWindow {
  key: KaalKey;
}

/** "unequal": 12 day and 12 night horas; anything else: 24 equal horas. */
// eslint-disable-next-line @typescript-eslint/no-redundant-type-constituents -- the two modes named for the reader; any other text is taken as equal
export type HoraMode = 'equal' | 'unequal' | string;

export interface DayTimes {
  day: VedicDay;
  /** searched on its first read (then kept) */
  moon: MoonTimes;
  horas: Hora[];
  hora: Hora | null;
  choghadiya: ChoghadiyaSlot[];
  chogh: ChoghadiyaSlot | null;
  kaal: KaalWindows;
  activeKaal: RunningKaal | null;
  isDaytime: boolean;
}

/**
 * The kaal windows in their order: Rahu Kaal, Yamaganda, Gulika Kaal, Abhijit
 * Muhurta. Also the order they are tested in, so the bad ones win over Abhijit.
 */
export const KAAL_KEYS: readonly KaalKey[] = Object.freeze(['rahu', 'yamaganda', 'gulika', 'abhijit'] as const);

/**
 * n equal slots from a to b as boundary instants; the last boundary is b
 * itself, so consecutive slots share their boundary exactly.
 */
function cut(a: Date, b: Date, n: number): Date[] {
  const t0 = a.getTime();
  const len = (b.getTime() - t0) / n;
  const out: Date[] = [];
  for (let i = 0; i < n; i++) out.push(new Date(t0 + i * len));
  out.push(new Date(b.getTime()));
  return out;
}

/**
 * The 24 horas of a day from its sunrise, the first ruled by the lord of the
 * sunrise weekday (computer's zone) and the rest following `HORA_ORDER`.
 * @param day the Vedic day
 * @param mode "unequal" for 12 day horas of dayLength/12 and 12 night horas of
 *   nightLength/12; any other value for 24 equal horas, where an hora running
 *   over sunset counts as night
 * @returns 24 horas, consecutive and half-open
 */
export function horasOf(day: VedicDay, mode: HoraMode = 'equal'): Hora[] {
  const k = HORA_ORDER.indexOf(VARAS[day.sunrise.getDay()].lord);
  const unequal = mode === 'unequal';
  const edges = unequal
    ? [...cut(day.sunrise, day.sunset, 12).slice(0, 12), ...cut(day.sunset, day.nextSunrise, 12)]
    : cut(day.sunrise, day.nextSunrise, 24);
  const horas: Hora[] = [];
  for (let i = 0; i < 24; i++) {
    const end = edges[i + 1];
    horas.push({
      index: i,
      lord: HORA_ORDER[(k + i) % 7],
      start: edges[i],
      end,
      isDay: unequal ? i < 12 : end.getTime() <= day.sunset.getTime(),
    });
  }
  return horas;
}

/**
 * The 16 choghadiyas of a day: 8 equal parts of the daytime from sunrise, then
 * 8 of the night from sunset, their kinds set by the sunrise weekday
 * (computer's zone).
 * @param day the Vedic day
 * @returns 16 slots, the day's 8 first
 */
export function choghadiyasOf(day: VedicDay): ChoghadiyaSlot[] {
  const w = day.sunrise.getDay();
  const dayEdges = cut(day.sunrise, day.sunset, 8);
  const nightEdges = cut(day.sunset, day.nextSunrise, 8);
  const slot = (index: number, isDay: boolean, edges: Date[], kind: number): ChoghadiyaSlot => {
    const row = CHOGHADIYA[kind];
    return { index, isDay, start: edges[index], end: edges[index + 1], name: row.name, lord: row.lord, quality: row.quality };
  };
  const out: ChoghadiyaSlot[] = [];
  for (let i = 0; i < 8; i++) out.push(slot(i, true, dayEdges, (3 * w + i) % 7));
  for (let i = 0; i < 8; i++) out.push(slot(i, false, nightEdges, (((3 * w + 5) % 7) + 5 * i) % 7));
  return out;
}

/**
 * Rahu Kaal, Yamaganda and Gulika Kaal (eighths of the daytime chosen by the
 * sunrise weekday, computer's zone) and Abhijit Muhurta (the 8th fifteenth of
 * the daytime).
 * @param day the Vedic day
 */
export function kaalWindows(day: VedicDay): KaalWindows {
  const w = day.sunrise.getDay();
  const t0 = day.sunrise.getTime();
  const e = day.dayLength / 8;
  const eighth = (name: string, k: number): KaalWindow => ({
    name,
    tone: 'bad',
    start: new Date(t0 + (k - 1) * e),
    end: new Date(t0 + k * e),
  });
  return {
    rahu: eighth('Rahu Kaal', RAHU_KAAL_EIGHTH[w]),
    yamaganda: eighth('Yamaganda', YAMAGANDA_EIGHTH[w]),
    gulika: eighth('Gulika Kaal', GULIKA_EIGHTH[w]),
    abhijit: {
      name: 'Abhijit Muhurta',
      tone: 'good',
      start: new Date(t0 + (7 * day.dayLength) / 15),
      end: new Date(t0 + (8 * day.dayLength) / 15),
    },
  };
}

/**
 * The first item of a list running at t (start ≤ t < end).
 * @param list items with start and end instants
 * @param t instant
 * @returns the item, or null when none runs at t
 */
export function runningSlot<T extends { start: Date; end: Date }>(list: readonly T[], t: Date): T | null {
  const x = t.getTime();
  return list.find((s) => s.start.getTime() <= x && x < s.end.getTime()) ?? null;
}

/**
 * The kaal window running at t, testing rahu, yamaganda, gulika, then abhijit,
 * so a bad window wins where Abhijit overlaps it.
 * @param kaal the four windows
 * @param t instant
 * @returns the window with its key, or null
 */
export function activeKaal(kaal: KaalWindows, t: Date): RunningKaal | null {
  const x = t.getTime();
  for (const key of KAAL_KEYS) {
    const w = kaal[key];
    if (w.start.getTime() <= x && x < w.end.getTime()) return { key, name: w.name, tone: w.tone, start: w.start, end: w.end };
  }
  return null;
}

/**
 * All divisions of the Vedic day holding t at a place, with what runs at t.
 * @param t instant
 * @param place latitude and longitude in degrees
 * @param mode hora mode, "equal" (default) or "unequal"
 * @throws when t is not a valid date or the latitude is invalid
 */
export function dayTimes(t: Date, place: GeoPoint, mode: HoraMode = 'equal'): DayTimes {
  const day = vedicDay(t, place);
  const divisions = { day, horas: horasOf(day, mode), choghadiya: choghadiyasOf(day), kaal: kaalWindows(day) };
  return dayTimesAt(
    withMoon(divisions, () => moonRiseSet(day, place)),
    t,
  );
}

/**
 * target with its `moon` found on the first read and kept from then on: the
 * Moon's searches cost as much as the Sun's, and few readers of a day show it.
 */
function withMoon<T extends object>(target: T, find: () => MoonTimes): T & { moon: MoonTimes } {
  return Object.defineProperty(target, 'moon', {
    configurable: true,
    enumerable: true,
    get: () => {
      const moon = find();
      Object.defineProperty(target, 'moon', { value: moon, configurable: true, enumerable: true, writable: true });
      return moon;
    },
  }) as T & { moon: MoonTimes };
}

/** What of a day's divisions does not depend on the instant within it. */
export type DayDivisions = Pick<DayTimes, 'day' | 'moon' | 'horas' | 'choghadiya' | 'kaal'>;

/**
 * A day's divisions with what runs at t: lets a caller that kept a day's
 * divisions follow the clock through it without searching the Sun again.
 * @param divisions the day's divisions (as `dayTimes` gave them)
 * @param t instant; outside the day nothing runs and it counts as night
 */
export function dayTimesAt(divisions: DayDivisions, t: Date): DayTimes {
  const { day, horas, choghadiya, kaal } = divisions;
  const x = t.getTime();
  // the Moon is read from the divisions only when this day's reader reads it
  const at = {
    day,
    horas,
    hora: runningSlot(horas, t),
    choghadiya,
    chogh: runningSlot(choghadiya, t),
    kaal,
    activeKaal: activeKaal(kaal, t),
    isDaytime: day.sunrise.getTime() <= x && x < day.sunset.getTime(),
  };
  return withMoon(at, () => divisions.moon);
}
