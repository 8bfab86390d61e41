/**
 * One forecast bar taken apart: its place in the stretch shown, the areas that
 * moved since the bar before, the grahas that pulled it up or down, the sign
 * changes in the meantime and the strongest contacts.
 */
import { MS_PER_DAY } from '../engine/angles';
import { ingressesWithin } from '../engine/ingress';
import { GRAHA_KEYS, type GrahaKey } from '../engine/tables';
import { houseFrom } from './chart';
import type { Contact } from './contacts';
import type { Favour } from './favour';
import { forecastDays, forecastMonths, type BarUnit, type ForecastBar } from './forecast';
import { instantOf, readerOf, type AreaMark, type InstantReading, type ProfileReader, type ProfileSource } from './forecastSamples';
import type { AreaScore } from './lifeAreas';
import { LIFE_AREAS, ROLE_WEIGHTS, type AreaRole, type LifeAreaId } from './lifeAreaTables';
import { addLocalMonths } from './localMonths';
import { storedSign, type ReadingProfile } from './readingProfile';
import { roundHalfUp } from './round';
import { grahaName, ordinal, rashiName } from './words';

/** A graha that pulled a bar's areas up or down. */
export interface BarDriver {
  key: GrahaKey;
  /** Positive lifts. */
  pull: number;
  /** Its favour pct at the bar's middle, 50 when missing. */
  favour: number;
  /** At most three, in the order first met. */
  roles: string[];
  /** At most three area labels, hardest pull first. */
  areas: string[];
  factors: { label: string; delta: number; note: string }[];
  /** Its favour was amplified as a running dasha lord. */
  dasha: boolean;
}

/** A sign change in a bar's window. */
export interface BarChange {
  key: GrahaKey;
  date: Date;
  /** It falls before the bar's start, in the bar before. */
  before: boolean;
  /** The ingress was backwards. */
  retrograde: boolean;
  text: string;
  /** The graha's favour pct an hour before and an hour after, or null. */
  favourFrom: number | null;
  favourTo: number | null;
  /** The Gochara factor after the change, "label — note", or null. */
  why: string | null;
}

export interface MovedArea {
  id: LifeAreaId;
  label: string;
  to: number;
  from: number | null;
  delta: number;
}

export interface BarDetail {
  unit: BarUnit;
  start: Date;
  end: Date;
  mid: Date;
  score: number;
  mean: number;
  offset: number;
  rank: number;
  ties: number;
  lowest: boolean;
  of: number;
  areas: AreaMark[];
  drivers: { lifts: BarDriver[]; holds: BarDriver[] };
  moved: MovedArea[];
  changes: BarChange[];
  contacts: Contact[];
  chart: { lagna: string; moon: string | null; maha: GrahaKey | null; antar: GrahaKey | null };
}

const HOUR_MS = 3600000;
const CONTACTS_SHOWN = 5;
const DRIVERS_SHOWN = 3;

/**
 * The span of a bar.
 * @param bar a bar with its start and unit
 * @returns start, end (one calendar month later for a month bar, else 24 hours) and the middle instant
 */
export function barSpan(bar: Pick<ForecastBar, 'at' | 'unit'>): { start: Date; end: Date; mid: Date } {
  const start = new Date(bar.at.getTime());
  const end = bar.unit === 'month' ? addLocalMonths(start, 1) : new Date(start.getTime() + MS_PER_DAY);
  return { start, end, mid: new Date((start.getTime() + end.getTime()) / 2) };
}

/**
 * The bar before a bar, computed afresh.
 * @param profile the person, or a reader of them
 * @param bar the bar
 * @returns the month or day bar that ends where this one starts, or null when none is made
 */
export function previousBar(profile: ProfileSource, bar: Pick<ForecastBar, 'at' | 'unit'>): ForecastBar | null {
  try {
    const bars =
      bar.unit === 'month'
        ? forecastMonths(profile, { from: addLocalMonths(bar.at, -1), months: 1 })
        : forecastDays(profile, { from: new Date(bar.at.getTime() - MS_PER_DAY), days: 1 });
    return bars[0] ?? null;
  } catch {
    return null;
  }
}

function rolePhrase(role: AreaRole, house: number | null): string {
  if (role === 'karaka' || house === null) return 'karaka';
  return `${{ in: 'in the', lord: 'lord of the', aspects: 'aspecting the' }[role]} ${ordinal(house)}`;
}

/**
 * The grahas that pull a bar's areas up and down.
 * @param areas the transit area scores at the bar's middle
 * @param favour the reading's transit favour there
 * @param options skipMoon (month bars) leaves out the Moon's parts
 * @returns at most three lifts (largest pull first) and three holds (most negative first)
 */
export function barDrivers(
  areas: readonly AreaScore[],
  favour: Partial<Record<GrahaKey, Favour>>,
  options: { skipMoon?: boolean } = {},
): { lifts: BarDriver[]; holds: BarDriver[] } {
  const byGraha = new Map<GrahaKey, { total: number; roles: string[]; byArea: Map<string, number> }>();
  for (const area of areas) {
    for (const part of area.parts) {
      if (options.skipMoon && part.key === 'moon') continue;
      const pull = (ROLE_WEIGHTS[part.role] ?? 1) * (part.score - 50);
      let g = byGraha.get(part.key);
      if (!g) byGraha.set(part.key, (g = { total: 0, roles: [], byArea: new Map() }));
      g.total += pull;
      g.byArea.set(area.label, (g.byArea.get(area.label) ?? 0) + pull);
      const phrase = rolePhrase(part.role, part.house);
      if (!g.roles.includes(phrase)) g.roles.push(phrase);
    }
  }
  const drivers = [...byGraha].map(([key, g]): BarDriver => {
    const f = favour[key];
    return {
      key,
      pull: g.total,
      favour: typeof f?.pct === 'number' ? f.pct : 50,
      roles: g.roles.slice(0, 3),
      areas: [...g.byArea]
        .filter(([, p]) => p !== 0 && Math.sign(p) === Math.sign(g.total))
        .sort((a, b) => Math.abs(b[1]) - Math.abs(a[1]))
        .slice(0, 3)
        .map(([label]) => label),
      factors: (f?.factors ?? []).map(({ label, delta, note }) => ({ label, delta, note })),
      dasha: f?.amplified === true,
    };
  });
  return {
    lifts: drivers
      .filter((d) => d.pull > 0)
      .sort((a, b) => b.pull - a.pull)
      .slice(0, DRIVERS_SHOWN),
    holds: drivers
      .filter((d) => d.pull < 0)
      .sort((a, b) => a.pull - b.pull)
      .slice(0, DRIVERS_SHOWN),
  };
}

/** A graha's favour pct at an instant, null when it cannot be read there. */
function favourAt(reader: ProfileReader, t: Date, key: GrahaKey): Favour | null {
  return reader.readAt(t)?.reading.favour[key] ?? null;
}

/** The sign changes in [window start, bar end), by date. */
function windowChanges(
  reader: ProfileReader,
  window: { start: Date; end: Date },
  barStart: Date,
  lagnaSign: number,
  skipMoon: boolean,
): BarChange[] {
  const days = Math.max(1, Math.ceil((window.end.getTime() - window.start.getTime()) / MS_PER_DAY));
  const out: BarChange[] = [];
  for (const key of GRAHA_KEYS) {
    if (skipMoon && key === 'moon') continue;
    let found;
    try {
      found = ingressesWithin(key, window.start, days);
    } catch {
      continue;
    }
    for (const i of found) {
      const t = i.date.getTime();
      if (t < window.start.getTime() || t >= window.end.getTime()) continue;
      const before = favourAt(reader, new Date(t - HOUR_MS), key);
      const after = favourAt(reader, new Date(t + HOUR_MS), key);
      const gochara = after?.factors.find((f) => f.label.includes('from natal Moon'));
      const verb = i.retrograde ? 'slips back' : 'moves';
      const from = ordinal(houseFrom(lagnaSign, i.fromSign));
      const into = ordinal(houseFrom(lagnaSign, i.toSign));
      out.push({
        key,
        date: i.date,
        before: t < barStart.getTime(),
        retrograde: i.retrograde,
        text: `${grahaName(key)} ${verb} from the ${from} into the ${into}, ${rashiName(i.toSign)}`,
        favourFrom: before?.pct ?? null,
        favourTo: after?.pct ?? null,
        why: gochara ? `${gochara.label} — ${gochara.note}` : null,
      });
    }
  }
  return out.sort((a, b) => a.date.getTime() - b.date.getTime());
}

/** The Moon sign as entered, when there is no reading to take it from. */
function moonName(profile: ReadingProfile): string | null {
  const sign = storedSign(profile.moonSign);
  return sign === null ? null : rashiName(sign);
}

/** Where a bar stands in the stretch shown. */
function stretchFigures(bar: ForecastBar, stretch: readonly ForecastBar[]) {
  const scores = stretch.map((b) => b.score);
  const mean = scores.length ? scores.reduce((s, x) => s + x, 0) / scores.length : bar.score;
  return {
    mean,
    offset: bar.score - mean,
    rank: 1 + scores.filter((s) => s > bar.score).length,
    ties: stretch.filter((b) => b.score === bar.score && b.at.getTime() !== bar.at.getTime()).length,
    lowest: stretch.length > 1 && !scores.some((s) => s < bar.score),
    of: Math.max(1, stretch.length),
  };
}

/**
 * One bar taken apart for the detail sheet.
 * @param profile the person
 * @param bar the bar
 * @param options prev: the bar before in the series (computed when missing); stretch: the whole series shown (default empty)
 * @returns the detail, or null when the bar has no valid instant; parts that cannot be read at their instant are left empty
 */
export function barDetail(
  profile: ReadingProfile,
  bar: ForecastBar,
  options: { prev?: ForecastBar | null; stretch?: readonly ForecastBar[] } = {},
): BarDetail | null {
  const at = instantOf(bar?.at);
  if (!at) return null;
  const unit: BarUnit = bar.unit === 'month' ? 'month' : 'day';
  const { start, end, mid } = barSpan({ at, unit });
  const reader = readerOf(profile);
  const prev = options.prev ?? previousBar(reader, { at, unit });
  const windowStart = prev ? instantOf(prev.at) : null;
  const window = { start: windowStart ?? new Date(start.getTime() - (unit === 'month' ? 30 : 1) * MS_PER_DAY), end };
  const here: InstantReading | null = reader.readAt(mid);
  const reading = here?.reading ?? null;
  const lagnaSign = reading?.houses[0]?.signIndex ?? storedSign(profile.lagnaSign) ?? 0;
  const midScores = new Map(here?.areas.map((a) => [a.id, a.score]) ?? []);
  const byId: Partial<Record<LifeAreaId, number>> = bar.byId ?? {};
  const prevById: Partial<Record<LifeAreaId, number>> | null = prev?.byId ?? null;
  const moved = LIFE_AREAS.map((a): MovedArea => {
    const to = byId[a.id] ?? 50;
    const was = prevById?.[a.id];
    const from = typeof was === 'number' ? was : null;
    return { id: a.id, label: a.label, to, from, delta: from === null ? 0 : to - from };
  }).sort((a, b) => Math.abs(b.delta) - Math.abs(a.delta));
  return {
    unit,
    start,
    end,
    mid,
    score: bar.score,
    ...stretchFigures(bar, options.stretch ?? []),
    areas: LIFE_AREAS.map((a) => {
      const own = byId[a.id];
      return { id: a.id, label: a.label, score: typeof own === 'number' ? roundHalfUp(own) : (midScores.get(a.id) ?? 50) };
    }),
    drivers: here ? barDrivers(here.areas, here.reading.favour, { skipMoon: unit === 'month' }) : { lifts: [], holds: [] },
    moved,
    changes: windowChanges(reader, window, start, lagnaSign, unit === 'month'),
    contacts: (reading?.contacts ?? []).slice(0, CONTACTS_SHOWN),
    chart: {
      lagna: rashiName(lagnaSign),
      moon: reading ? reading.moonRashi.sa : moonName(profile),
      maha: reading?.dasha?.maha.lord ?? null,
      antar: reading?.dasha?.antar.lord ?? null,
    },
  };
}
