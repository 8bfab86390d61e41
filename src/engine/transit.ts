/**
 * Views of the coming sign changes built on the ingress and station searches:
 * where each graha stands in its sign and when it leaves, the next change of
 * every graha, and the run of signs one graha passes through.
 */
import { addHours, MS_PER_DAY, norm360 } from './angles';
import { INGRESS_RESTART_HOURS, nextIngress, nextStation, signIndexOf, stationsWithin, type Ingress, type Station } from './ingress';
import { dailyMotion, siderealLongitude, type SkySnapshot } from './sky';
import { GRAHA_KEYS, RASHIS, type GrahaKey, type Rashi } from './tables';

/** An ingress or a station with the days until it from the asking instant. */
export type NextChange = (Ingress | Station) & { days: number };

/** Where a graha stands in its sign at one instant, and when it leaves. */
export interface TransitClockRow {
  graha: GrahaKey;
  /** Sidereal degrees, [0, 360). */
  lon: number;
  /** Degrees a day, signed. */
  speed: number;
  /** Always true for rahu and ketu, else speed < 0. */
  retrograde: boolean;
  sign: Rashi;
  signIndex: number;
  /** 0 to 1 through the sign in the direction of motion. */
  progress: number;
  /** The next ingress within 900 days, or null. */
  exit: Ingress | null;
  /** Days until exit, fractional, or null. */
  daysLeft: number | null;
}

/** One stay of a graha in a sign. */
export interface SignStay {
  sign: number;
  /** The asking instant for the current stay, else the entering ingress. */
  from: Date;
  /** The next ingress, or null for the last, open-ended stay. */
  to: Date | null;
  /** The entering ingress was backwards; null for the current stay. */
  retrograde: boolean | null;
  /** True for the first row only. */
  current: boolean;
  /** (to − from) in days, or null. */
  days: number | null;
  /** Stations with from ≤ date < to (from ≤ date when to is null). */
  stations: Station[];
}

function isNode(graha: GrahaKey): boolean {
  return graha === 'rahu' || graha === 'ketu';
}

function daysBetween(from: Date, to: Date): number {
  return (to.getTime() - from.getTime()) / MS_PER_DAY;
}

/**
 * Each graha's place in its sign and its exit.
 * @param at the asking instant
 * @param grahas graha keys, default the nine in GRAHAS order
 * @param exitOf finds a graha's next ingress after an instant (default nextIngress; a cache may answer instead)
 * @param sky the sky at `at` when already computed: its longitudes and daily motions are the ones this would compute
 * @returns one row per graha, in the order asked
 * @throws as nextIngress
 */
export function transitClock(
  at: Date,
  grahas: readonly GrahaKey[] = GRAHA_KEYS,
  exitOf: (graha: GrahaKey, at: Date) => Ingress | null = nextIngress,
  sky?: SkySnapshot,
): TransitClockRow[] {
  return grahas.map((graha) => {
    const lon = sky ? sky.grahas[graha].lon : siderealLongitude(graha, at);
    const speed = sky ? sky.grahas[graha].speed : dailyMotion(graha, at);
    const exit = exitOf(graha, at);
    const signIndex = signIndexOf(lon);
    const deg = norm360(lon) % 30;
    const retrograde = isNode(graha) || speed < 0;
    return {
      graha,
      lon,
      speed,
      retrograde,
      sign: RASHIS[signIndex],
      signIndex,
      progress: retrograde ? (30 - deg) / 30 : deg / 30,
      exit,
      daysLeft: exit ? daysBetween(at, exit.date) : null,
    };
  });
}

/**
 * The next change of each graha: its next ingress or, when strictly earlier,
 * its next station (within 900 days each).
 * @param at the asking instant
 * @param grahas graha keys, default the nine in GRAHAS order
 * @param exitOf the next ingress of a graha (default a fresh search; the transit clock's cache gives it again)
 * @returns one change per graha that has one, sorted by date; equal dates keep the GRAHAS order
 * @throws as nextIngress
 */
export function nextChanges(
  at: Date,
  grahas: readonly GrahaKey[] = GRAHA_KEYS,
  exitOf: (graha: GrahaKey, at: Date) => Ingress | null = nextIngress,
): NextChange[] {
  const out: NextChange[] = [];
  for (const graha of grahas) {
    const i = exitOf(graha, at);
    // only a station before the ingress is the change: the walk need not go past it
    const s = nextStation(graha, at, i ? daysBetween(at, i.date) : undefined);
    const e = i && s ? (s.date.getTime() < i.date.getTime() ? s : i) : (i ?? s);
    if (e) out.push({ ...e, days: daysBetween(at, e.date) });
  }
  const rank = (g: GrahaKey) => GRAHA_KEYS.indexOf(g);
  return out.sort((a, b) => a.date.getTime() - b.date.getTime() || rank(a.graha) - rank(b.graha));
}

/**
 * The signs a graha passes through from an instant: the current stay, then
 * one stay per ingress, each with the stations inside it.
 * @param graha graha key
 * @param from the asking instant
 * @param options count: ingresses to follow (default 12); maxDays: limit of each ingress search in days (default 14600)
 * @returns count + 1 stays when every ingress is found (the last open-ended), or an empty list when none is
 * @throws as nextIngress
 */
export function signTimeline(
  graha: GrahaKey,
  from: Date,
  { count = 12, maxDays = 14600 }: { count?: number; maxDays?: number } = {},
): SignStay[] {
  const ingresses: Ingress[] = [];
  let o = from;
  while (ingresses.length < count) {
    const e = nextIngress(graha, o, maxDays);
    if (!e) break;
    ingresses.push(e);
    o = addHours(e.date, INGRESS_RESTART_HOURS);
  }
  if (ingresses.length === 0) return [];
  const stations = stationsWithin(graha, from, daysBetween(from, ingresses[ingresses.length - 1].date));
  const rows: Omit<SignStay, 'days' | 'stations'>[] = [
    { sign: signIndexOf(siderealLongitude(graha, from)), from, to: ingresses[0].date, retrograde: null, current: true },
    ...ingresses.map((e, k) => ({
      sign: e.toSign,
      from: e.date,
      to: ingresses[k + 1]?.date ?? null,
      retrograde: e.retrograde,
      current: false,
    })),
  ];
  return rows.map((r) => {
    const start = r.from.getTime();
    const stop = r.to ? r.to.getTime() : Infinity;
    return {
      ...r,
      days: r.to ? daysBetween(r.from, r.to) : null,
      stations: stations.filter((s) => s.date.getTime() >= start && s.date.getTime() < stop),
    };
  });
}
