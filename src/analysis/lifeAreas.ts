/**
 * The six life areas scored from the favour of the grahas that touch their
 * houses, and put into words.
 */
import { RASHIS, type GrahaKey } from '../engine/tables';
import { bandOf } from './chart';
import type { Band } from './chartTables';
import { drishtiSigns } from './drishti';
import type { Favour } from './favour';
import { AREA_BAND_THRESHOLDS, AREA_NORMS, LIFE_AREAS, NORM_SPREAD, ROLE_WEIGHTS, type AreaRole, type LifeArea } from './lifeAreaTables';
import { roundHalfUp } from './round';
import { joinAnd, grahaName, ordinal } from './words';

/** One way a graha touches an area. */
export interface AreaPart {
  key: GrahaKey;
  role: AreaRole;
  /** 1–12; null for the karaka. */
  house: number | null;
  /** The graha's favour pct, 0–100. */
  score: number;
  weight: number;
}

export interface AreaScore extends LifeArea {
  /** 0–100, normalised when asked. */
  score: number;
  /** The score before normalising, whole. */
  raw: number;
  band: Band;
  parts: AreaPart[];
  /** The three parts that pull hardest. */
  why: AreaPart[];
}

/** What lifeAreas reads of a chart: its house rows and the favour of its grahas. */
export interface AreaChart {
  houses?: readonly { house: number; signIndex: number; grahas: readonly { key: GrahaKey }[] }[] | null;
  favour?: Partial<Record<GrahaKey, Pick<Favour, 'pct'>>> | null;
}

/** The words of one area. */
export interface AreaNarrative {
  id: string;
  label: string;
  of: string;
  houses: readonly number[];
  score: number;
  band: Band;
  seen: string;
  lean: string;
  lifts: GrahaKey[];
  holds: GrahaKey[];
}

/**
 * The band of an area score.
 * @param score 0–100
 * @returns "best" from 63, "good" from 55, "mixed" from 47, "bad" from 37, else "worst"
 */
export function areaBand(score: number): Band {
  return bandOf(score, AREA_BAND_THRESHOLDS);
}

const pullOf = (p: AreaPart) => p.weight * Math.abs(p.score - 50);

/**
 * The six area scores of a chart.
 * @param chart houses (twelve rows) and favour (graha key → {pct})
 * @param options kind "transit" (default) or "natal" picks the norms; normalise defaults to true
 * @returns the six areas in LIFE_AREAS order, or an empty list without houses
 */
export function lifeAreas(chart: AreaChart, options: { kind?: string; normalise?: boolean } = {}): AreaScore[] {
  const { kind = 'transit', normalise = true } = options;
  const rows = chart.houses;
  if (!rows || rows.length === 0) return [];
  const favour = chart.favour ?? {};
  const byHouse = new Map(rows.map((r) => [r.house, r]));
  const houseOfSign = new Map(rows.map((r) => [r.signIndex, r.house]));
  const aspecting = new Map<number, GrahaKey[]>();
  for (const row of rows) {
    for (const g of row.grahas) {
      for (const s of drishtiSigns(g.key, row.signIndex)) {
        const h = houseOfSign.get(s);
        if (h === undefined || h === row.house) continue;
        const list = aspecting.get(h) ?? [];
        list.push(g.key);
        aspecting.set(h, list);
      }
    }
  }
  return LIFE_AREAS.map((area): AreaScore => {
    const parts: AreaPart[] = [];
    const add = (key: GrahaKey, role: AreaRole, house: number | null) => {
      const pct = favour[key]?.pct;
      if (typeof pct === 'number' && Number.isFinite(pct)) parts.push({ key, role, house, score: pct, weight: ROLE_WEIGHTS[role] });
    };
    for (const h of area.houses) {
      const row = byHouse.get(h);
      if (!row) continue;
      for (const g of row.grahas) add(g.key, 'in', h);
      for (const k of aspecting.get(h) ?? []) add(k, 'aspects', h);
      add(RASHIS[row.signIndex].lord, 'lord', h);
    }
    add(area.karaka, 'karaka', null);
    const U = parts.reduce((s, p) => s + pullOf(p), 0);
    const raw = U > 0 ? 50 + parts.reduce((s, p) => s + pullOf(p) * (p.score - 50), 0) / U : 50;
    const norm = (AREA_NORMS as Record<string, (typeof AREA_NORMS)[keyof typeof AREA_NORMS] | undefined>)[area.id];
    const { mean, deviation } = norm ? (kind === 'natal' ? norm.natal : norm.transit) : { mean: 50, deviation: NORM_SPREAD };
    const scaled = normalise && U > 0 && deviation > 0 ? Math.min(100, Math.max(0, 50 + ((raw - mean) / deviation) * NORM_SPREAD)) : raw;
    const score = roundHalfUp(scaled);
    const why = [...parts].sort((a, b) => pullOf(b) - pullOf(a)).slice(0, 3);
    return { ...area, score, raw: roundHalfUp(raw), band: areaBand(score), parts, why };
  });
}

interface GrahaWeight {
  key: GrahaKey;
  favour: number;
  weight: number;
  phrase: string;
}

function rolePhrase(p: AreaPart): string {
  if (p.role === 'karaka' || p.house === null) return 'as its karaka';
  const which = { in: 'in the', lord: 'ruling the', aspects: 'aspecting the', karaka: '' }[p.role];
  return `${which} ${ordinal(p.house)}`;
}

/** Names grouped by phrase, in the order the phrases first occur: "Guru and Shukra in the 10th and Budha ruling the 6th". */
function grahaGroups(list: readonly GrahaWeight[]): string {
  const groups = new Map<string, string[]>();
  for (const g of list) {
    const names = groups.get(g.phrase) ?? [];
    names.push(grahaName(g.key));
    groups.set(g.phrase, names);
  }
  return joinAnd([...groups].map(([phrase, names]) => `${joinAnd(names)} ${phrase}`));
}

/**
 * The words of one area: who stands in its houses, and who lifts it or holds it back.
 * @param area an AreaScore of lifeAreas
 * @param options skipMoon (default false) drops the Moon's parts first: the month's view, where the Moon passes through every sign
 * @returns the narrative; lifts and holds are at most three graha keys each, heaviest first
 */
export function areaNarrative(area: AreaScore, options: { skipMoon?: boolean } = {}): AreaNarrative {
  const skipMoon = options.skipMoon ?? false;
  const parts = skipMoon ? area.parts.filter((p) => p.key !== 'moon') : area.parts;
  const seenHouses: string[] = [];
  for (const h of area.houses) {
    const keys = [...new Set(parts.filter((p) => p.role === 'in' && p.house === h).map((p) => p.key))];
    if (keys.length) seenHouses.push(`${joinAnd(keys.map(grahaName))} in the ${ordinal(h)}`);
  }
  const seen = seenHouses.length
    ? `${seenHouses.join('; ')}.`
    : `Nothing stands in the ${joinAnd(area.houses.map(ordinal))}${skipMoon ? ' this month, bar the Moon passing through' : ''}.`;
  const byGraha = new Map<GrahaKey, { sum: number; weight: number; heaviest: AreaPart }>();
  for (const p of parts) {
    const g = byGraha.get(p.key);
    if (!g) byGraha.set(p.key, { sum: p.score * p.weight, weight: p.weight, heaviest: p });
    else {
      g.sum += p.score * p.weight;
      g.weight += p.weight;
      if (p.weight > g.heaviest.weight) g.heaviest = p;
    }
  }
  const grahas: GrahaWeight[] = [...byGraha].map(([key, g]) => ({
    key,
    favour: g.weight > 0 ? g.sum / g.weight : 50,
    weight: g.weight,
    phrase: rolePhrase(g.heaviest),
  }));
  const heaviestFirst = (list: GrahaWeight[]) => list.sort((a, b) => b.weight - a.weight).slice(0, 3);
  const lifts = heaviestFirst(grahas.filter((g) => g.favour >= 58));
  const holds = heaviestFirst(grahas.filter((g) => g.favour <= 42));
  const leans: string[] = [];
  if (lifts.length) leans.push(`Lifted by ${grahaGroups(lifts)}.`);
  if (holds.length) leans.push(`Held back by ${grahaGroups(holds)}.`);
  return {
    id: area.id,
    label: area.label,
    of: area.of,
    houses: area.houses,
    score: area.score,
    band: area.band,
    seen,
    lean: leans.length ? leans.join(' ') : 'Nothing here leans much either way for this chart.',
    lifts: lifts.map((g) => g.key),
    holds: holds.map((g) => g.key),
  };
}
