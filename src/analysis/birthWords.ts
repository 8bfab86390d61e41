/**
 * Short phrases about a birth-chart graha that the life readings and the
 * highlights share: where it stands and how it fares across the vargas.
 */
import type { NatalChart } from '../engine/natal';
import type { GrahaKey } from '../engine/tables';
import { DIGNITY_PHRASES } from './vargaTables';
import type { VargaCharts, VimshopakaBand } from './vargas';
import { fixed } from './round';
import { grahaName, ordinal, rashiName } from './words';

/** A birth chart with its divisional charts: what these phrases read. */
export interface BirthCharts {
  natal: NatalChart;
  vargas: VargaCharts;
}

const BAND_WORDS: Readonly<Record<VimshopakaBand, string>> = Object.freeze({
  high: 'high',
  medium: 'medium',
  little: 'little',
  lowest: 'the weakest',
  none: '',
});

/**
 * The D1 dignity phrase of a graha.
 * @returns a DIGNITY_PHRASES text ("exalted", "in a friend's sign" …)
 */
export function d1Phrase(charts: BirthCharts, key: GrahaKey): string {
  const g = charts.vargas.byId.D1.grahas[key];
  return g ? DIGNITY_PHRASES[g.dignity] : DIGNITY_PHRASES.neutral;
}

/**
 * Where a birth-chart graha stands: "the 10th, Makara".
 * @returns the ordinal of its natal house and its sign's Sanskrit name
 */
export function natalPlace(charts: BirthCharts, key: GrahaKey): string {
  const g = charts.natal.grahas[key];
  return `the ${ordinal(g.house)}, ${rashiName(g.rashi.index)}`;
}

/**
 * A graha's standing across the sixteen charts in a few words.
 * @returns "Vimshopaka 13.9, medium; Gopuramsha; dignified in 5 of 16", or for a node "vargottama" or "a shadow graha, without a dignity table"
 */
export function vargaNote(charts: BirthCharts, key: GrahaKey): string {
  const st = charts.vargas.strength[key];
  if (!st || st.vimshopaka === null) return st?.vargottama ? 'vargottama' : 'a shadow graha, without a dignity table';
  const bits = [`Vimshopaka ${fixed(st.vimshopaka, 1)}, ${BAND_WORDS[st.band]}`];
  const title = st.schemes.dashavarga?.name;
  if (title) bits.push(title);
  if (st.vargottama) bits.push('vargottama');
  if (st.dignified.length) bits.push(`dignified in ${st.dignified.length} of 16`);
  if (st.debilitated.length) bits.push(`debilitated in ${st.debilitated.join(', ')}`);
  return bits.join('; ');
}

/**
 * A birth-chart graha's placement: "Shani in the 10th, Makara — in its own sign, vakri".
 * @returns name, natal house and sign, D1 dignity phrase, and ", vakri" when retrograde (never for a node)
 */
export function placementPhrase(charts: BirthCharts, key: GrahaKey): string {
  const g = charts.natal.grahas[key];
  const vakri = g.retrograde && key !== 'rahu' && key !== 'ketu' ? ', vakri' : '';
  return `${grahaName(key)} in ${natalPlace(charts, key)} — ${d1Phrase(charts, key)}${vakri}`;
}
