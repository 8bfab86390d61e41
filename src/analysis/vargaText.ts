/**
 * The sentences on one divisional chart and on one graha in it.
 */
import { GRAHA_KEYS, RASHIS, type GrahaKey } from '../engine/tables';
import type { Bhava } from './bhavas';
import { isDignified } from './vargaDignity';
import { DIGNITY_PHRASES, TONE_PHRASES } from './vargaTables';
import type { VargaChart, VargaCharts } from './vargas';
import { joinAnd, grahaName, ordinal, rashiName } from './words';

function chartOf(vc: VargaCharts, id: string): VargaChart {
  const chart = vc.byId[id];
  if (!chart) throw new RangeError(`no varga ${id}`);
  return chart;
}

const others = (ids: readonly string[], id: string) => ids.filter((x) => x !== id);

/**
 * The sentences on one chart: its dignified grahas, those that repeat their
 * D1 sign, and its debilitated grahas.
 * @param vc from vargaCharts
 * @param id a varga id, "D1" … "D60"
 * @returns one to three sentences
 * @throws RangeError for an id that is not one of the sixteen
 */
export function vargaSummary(vc: VargaCharts, id: string): string[] {
  const chart = chartOf(vc, id);
  const present = GRAHA_KEYS.filter((k) => chart.grahas[k]);
  const count = (k: GrahaKey) => vc.strength[k]?.dignified.length ?? 0;
  const lines: string[] = [];
  const strong = present.filter((k) => isDignified(chart.grahas[k]!.dignity)).sort((a, b) => count(b) - count(a));
  if (strong.length) {
    const items = strong.map((k) => {
      const rest = others(vc.strength[k]?.dignified ?? [], id);
      const tail = rest.length
        ? ` — and dignified in ${rest.length} other chart${rest.length > 1 ? 's' : ''} (${rest.join(', ')}), so this is a repeated strength`
        : ' — its only dignity among the sixteen';
      return `${grahaName(k)}, ${DIGNITY_PHRASES[chart.grahas[k]!.dignity]}${tail}`;
    });
    lines.push(`Strong here: ${items.join('; ')}.`);
  } else {
    lines.push('No graha is in its own sign, exaltation or moolatrikona in this chart.');
  }
  const repeating = present.filter((k) => chart.grahas[k]!.repeats);
  if (id !== 'D1' && repeating.length) {
    const verb = repeating.length === 1 ? 'holds' : 'hold';
    const navamsha = id === 'D9' ? ', which in the Navamsha is called vargottama' : '';
    lines.push(`${joinAnd(repeating.map(grahaName))} ${verb} the same rashi here as in the D1 — a repeated signature${navamsha}.`);
  }
  const weak = present.filter((k) => chart.grahas[k]!.dignity === 'debilitated');
  if (weak.length) {
    const items = weak.map((k) => {
      const rest = others(vc.strength[k]?.debilitated ?? [], id);
      return `${grahaName(k)}, debilitated${rest.length ? `, as also in ${rest.join(', ')}` : ', and only here'}`;
    });
    lines.push(`Weakest here: ${items.join('; ')}.`);
  }
  return lines;
}

/**
 * Two sentences on one graha in one chart: where it stands, and what that
 * placement works through.
 * @param vc from vargaCharts
 * @param id a varga id
 * @param key graha key
 * @param texts bhava: the BHAVAS table (index 1–12); karaka: graha key → its significations
 * @returns [placement, reading]
 * @throws RangeError for an unknown varga id or a graha the chart does not hold
 */
export function vargaPlacementLines(
  vc: VargaCharts,
  id: string,
  key: GrahaKey,
  texts: { bhava: readonly (Bhava | null)[]; karaka: Readonly<Partial<Record<GrahaKey, readonly string[]>>> },
): [string, string] {
  const chart = chartOf(vc, id);
  const g = chart.grahas[key];
  if (!g) throw new RangeError(`the ${id} holds no ${key}`);
  const name = grahaName(key);
  const house = ordinal(g.house);
  const first = `${name} in ${rashiName(g.sign)}, the ${house} — ${DIGNITY_PHRASES[g.dignity]}${g.repeats ? '; the same rashi as in the D1' : ''}${g.retrograde ? '; vakri' : ''}.`;
  const houseOf = texts.bhava[g.house]?.of ?? '';
  if (key === 'rahu' || key === 'ketu') {
    const lord = grahaName(RASHIS[g.sign].lord);
    return [
      first,
      `In the ${id}, the chart of ${chart.of}, it works through the ${house}'s ${houseOf}, read through ${lord}, the lord of ${rashiName(g.sign)}.`,
    ];
  }
  const signifies = joinAnd((texts.karaka[key] ?? []).slice(0, 2));
  return [first, `In the ${id}, the chart of ${chart.of}, ${name}'s ${signifies} meet the ${house}'s ${houseOf}; ${TONE_PHRASES[g.tone]}.`];
}
