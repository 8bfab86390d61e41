/**
 * The life reading of each area for a person with a birth chart: its houses,
 * its karaka, its divisional chart, the yogas that touch it and what the
 * running dasha does to it.
 */
import type { RunningDasha } from '../engine/dasha';
import { GRAHA_KEYS, RASHIS, type GrahaKey } from '../engine/tables';
import { lordOfHouse, signOfHouse } from './chart';
import type { Band } from './chartTables';
import { d1Phrase, placementPhrase, vargaNote, type BirthCharts } from './birthWords';
import { drishtiSigns } from './drishti';
import { functionalRole } from './functionalRole';
import { areaNarrative, lifeAreas } from './lifeAreas';
import { AREA_VARGAS, LIFE_AREAS, type LifeArea } from './lifeAreaTables';
import type { Reading } from './reading';
import { DASHA_LEVEL_KEYS } from './readingProfile';
import { DIGNITY_PHRASES } from './vargaTables';
import type { DetectedYoga } from './yogas';
import { joinAnd, escapeRegExp, grahaName, ordinal, rashiName } from './words';

export interface LifeReadingGroup {
  head: string;
  lines: string[];
}

export interface LifeReadingSection {
  id: 'houses' | 'karaka' | 'varga' | 'yogas' | 'dasha';
  title: string;
  lines?: string[];
  groups?: LifeReadingGroup[];
  /** The yogas section only: every matching yoga's id, not only those shown. */
  yogaIds?: string[];
}

export interface LifeAreaRecord {
  id: string;
  label: string;
  of: string;
  houses: readonly number[];
  score: number;
  band: Band;
  seen: string;
  lean: string;
  sections: LifeReadingSection[];
  /** The karaka, the house lords and the grahas standing in the houses, in the order met. */
  involved: GrahaKey[];
}

/** The readings of the six areas over one span; the day and month spans carry more per area. */
export interface AreaReading<A = LifeAreaRecord> {
  span: 'day' | 'month' | 'life';
  /** The instant read; absent for the life span. */
  at?: Date;
  areas: A[];
}

/** The most yogas a life reading lists per area. */
const YOGAS_SHOWN = 8;

const LEVEL_WORDS = Object.freeze({ maha: 'mahadasha', antar: 'antardasha', pratyantar: 'pratyantardasha' });

const TONE_WORDS: Readonly<Record<string, string>> = Object.freeze({ good: 'favourable', bad: 'difficult' });

/** The birth-chart grahas aspecting a sign by whole-sign drishti, in GRAHAS order, leaving out those standing in it. */
function aspectingGrahas(charts: BirthCharts, sign: number): GrahaKey[] {
  return GRAHA_KEYS.filter((k) => {
    const g = charts.natal.grahas[k];
    return g && g.rashi.index !== sign && drishtiSigns(k, g.rashi.index).includes(sign);
  });
}

function housesSection(charts: BirthCharts, area: LifeArea, involve: (k: GrahaKey) => void): LifeReadingSection {
  const L = charts.natal.lagnaSign;
  const groups = area.houses.map((h): LifeReadingGroup => {
    const sign = signOfHouse(h, L);
    const lord = RASHIS[sign].lord;
    involve(lord);
    const standing = GRAHA_KEYS.filter((k) => charts.natal.grahas[k]?.rashi.index === sign);
    standing.forEach(involve);
    const aspecting = aspectingGrahas(charts, sign);
    const role = functionalRole(lord, L);
    const standingLine = standing.length
      ? `Standing in it: ${standing.map((k) => `${grahaName(k)} (${d1Phrase(charts, k)}; ${vargaNote(charts, k)})`).join('; ')}.`
      : 'Nothing stands in it, so its lord and the grahas aspecting it carry it.';
    const aspectLine = aspecting.length
      ? `Aspected by ${joinAnd(aspecting.map((k) => `${grahaName(k)} from the ${ordinal(charts.natal.grahas[k].house)}`))}.`
      : 'No graha casts drishti on it.';
    const rules = role.houses.length ? ` (rules the ${joinAnd(role.houses.map(ordinal))})` : '';
    const lordLine = `Its lord ${placementPhrase(charts, lord)}; ${role.label}${rules}. Across the vargas: ${vargaNote(charts, lord)}.`;
    return { head: `The ${ordinal(h)} — ${rashiName(sign)}`, lines: [standingLine, aspectLine, lordLine] };
  });
  return { id: 'houses', title: 'The houses', groups };
}

function karakaSection(charts: BirthCharts, area: LifeArea): LifeReadingSection {
  const k = area.karaka;
  return {
    id: 'karaka',
    title: 'The karaka',
    lines: [
      `${grahaName(k)} signifies ${area.label.toLowerCase()} for every chart. Here: ${placementPhrase(charts, k)}.`,
      `Across the vargas: ${vargaNote(charts, k)}.`,
    ],
  };
}

function vargaSection(charts: BirthCharts, area: LifeArea): LifeReadingSection {
  const groups: LifeReadingGroup[] = [];
  for (const { varga, house } of AREA_VARGAS[area.id]) {
    const chart = charts.vargas.byId[varga];
    if (!chart) continue;
    const row = chart.houses[house - 1];
    const nth = ordinal(house);
    const phrase = (k: GrahaKey) => DIGNITY_PHRASES[chart.grahas[k]!.dignity];
    const lines = [`The chart of ${chart.of}, with lagna ${rashiName(chart.lagnaSign)}.`];
    lines.push(
      row.grahas.length
        ? `In its ${nth}: ${row.grahas.map((g) => `${grahaName(g.key)} (${phrase(g.key)})`).join('; ')}.`
        : `Nothing stands in its ${nth}.`,
    );
    const lord = row.rashi.lord;
    const lg = chart.grahas[lord];
    if (lg) {
      const same = lg.repeats ? ', in the same rashi as in the D1' : '';
      lines.push(`Its lord ${grahaName(lord)} sits in the ${ordinal(lg.house)} of this chart, ${phrase(lord)}${same}.`);
    }
    const kg = chart.grahas[area.karaka];
    if (kg) lines.push(`The karaka ${grahaName(area.karaka)} is ${phrase(area.karaka)} here, in the ${ordinal(kg.house)}.`);
    const dignified = GRAHA_KEYS.filter((k) => chart.grahas[k]?.tone === 'ex' || chart.grahas[k]?.tone === 'own');
    lines.push(
      dignified.length
        ? `Dignified in this chart: ${joinAnd(dignified.map((k) => `${grahaName(k)} (${phrase(k)})`))}.`
        : 'No graha is dignified in this chart.',
    );
    groups.push({ head: `${chart.id} ${chart.name} — the ${nth}, ${rashiName(row.signIndex)}`, lines });
  }
  return { id: 'varga', title: 'In its divisional chart', groups };
}

/** Whether a yoga's detail names an involved graha, or one of the houses not as "the 10th from …". */
function touches(yoga: DetectedYoga, involved: readonly GrahaKey[], houses: readonly number[]): boolean {
  const names = involved.map((k) => escapeRegExp(grahaName(k)));
  if (names.length && new RegExp(`\\b(?:${names.join('|')})\\b`).test(yoga.detail)) return true;
  return houses.some((h) => new RegExp(`\\b${ordinal(h)}\\b(?!\\s+from\\b)`).test(yoga.detail));
}

function yogasSection(yogas: readonly DetectedYoga[], area: LifeArea, involved: readonly GrahaKey[]): LifeReadingSection {
  const matching = yogas.filter((y) => touches(y, involved, area.houses));
  const lines = matching.length
    ? matching.slice(0, YOGAS_SHOWN).map((y) => `${y.name} (${TONE_WORDS[y.tone] ?? 'mixed'}) — ${y.detail}`)
    : ["None of the birth chart's named yogas involves this area's houses, their lords or its karaka."];
  return { id: 'yogas', title: 'Yogas that touch it', lines, yogaIds: matching.map((y) => y.id) };
}

function dashaSection(charts: BirthCharts, dasha: RunningDasha | null, area: LifeArea, involved: readonly GrahaKey[]): LifeReadingSection {
  const L = charts.natal.lagnaSign;
  const lines: string[] = [];
  for (const level of DASHA_LEVEL_KEYS) {
    const lord = dasha?.[level]?.lord;
    if (!lord || !involved.includes(lord)) continue;
    const what: string[] = [];
    const rules = area.houses.filter((h) => lordOfHouse(h, L) === lord);
    if (rules.length) what.push(`rules the ${joinAnd(rules.map(ordinal))}`);
    const h = charts.natal.grahas[lord].house;
    if (area.houses.includes(h)) what.push(`stands in the ${ordinal(h)}`);
    if (lord === area.karaka) what.push('is its karaka');
    lines.push(`${grahaName(lord)} runs the ${LEVEL_WORDS[level]} and ${joinAnd(what)} — this area is part of what the period is about.`);
  }
  if (!lines.length) {
    lines.push(
      'None of the running dasha lords rules, stands in or signifies this area; it is part of the chart rather than of the current period.',
    );
  }
  return { id: 'dasha', title: 'In the running dasha', lines };
}

/**
 * The life reading of the six areas from a reading with a birth chart.
 * @param reading a Reading; its natal chart, vargas, natal houses and favour, natal yogas and running dasha are read
 * @returns the "life" AreaReading with one record per LIFE_AREAS row, or null without a natal chart or vargas
 */
export function lifeAreaReading(
  reading: Pick<Reading, 'natal' | 'vargas' | 'natalHouses' | 'natalFavour' | 'natalYogas' | 'dasha'>,
): AreaReading<LifeAreaRecord> | null {
  const { natal, vargas } = reading;
  if (!natal || !vargas) return null;
  const charts: BirthCharts = { natal, vargas };
  const scores = lifeAreas({ houses: reading.natalHouses, favour: reading.natalFavour }, { kind: 'natal' });
  const areas = LIFE_AREAS.map((area): LifeAreaRecord => {
    const involved: GrahaKey[] = [area.karaka];
    const involve = (k: GrahaKey) => {
      if (!involved.includes(k)) involved.push(k);
    };
    const sections = [housesSection(charts, area, involve), karakaSection(charts, area), vargaSection(charts, area)];
    sections.push(yogasSection(reading.natalYogas ?? [], area, involved), dashaSection(charts, reading.dasha, area, involved));
    const score = scores.find((s) => s.id === area.id);
    const words = score ? areaNarrative(score) : null;
    return {
      id: area.id,
      label: area.label,
      of: area.of,
      houses: area.houses,
      score: score ? score.score : 50,
      band: score ? score.band : 'mixed',
      seen: words ? words.seen : '',
      lean: words ? words.lean : '',
      sections,
      involved,
    };
  });
  return { span: 'life', areas };
}
