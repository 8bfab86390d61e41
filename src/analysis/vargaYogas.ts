/**
 * The yogas that only the divisional charts show: a vargottama lagna or
 * graha, dignity repeated across the Dashavarga, debilitation in both the D1
 * and the D9, and natal raja yogas carried by grahas strong across the vargas.
 */
import { GRAHA_KEYS, type GrahaKey } from '../engine/tables';
import { SEVEN_GRAHAS } from './chartTables';
import type { VargaCharts, VargaStrength } from './vargas';
import { VARGA_SCHEMES } from './vargaTables';
import { joinAnd, grahaName, rashiName } from './words';

export interface VargaYoga {
  id: string;
  name: string;
  group: string;
  tone: 'good' | 'bad';
  detail: string;
  /** Only on the Dashavarga kind: the number of dignified Dashavarga charts. */
  strength?: number;
}

/** The fields of a natal yoga that the varga yogas read. */
export interface NatalYogaRef {
  id: string;
  name: string;
  group: string;
  tone: string;
  detail: string;
}

const TITLE_SCHEMES = ['shodashavarga', 'saptavarga', 'shadvarga'] as const;

function vaisheshika(key: GrahaKey, st: VargaStrength): VargaYoga | null {
  const dasha = st.schemes.dashavarga;
  if (!dasha || dasha.count < 2 || !dasha.name) return null;
  const titles: string[] = [];
  for (const scheme of TITLE_SCHEMES) {
    const s = st.schemes[scheme];
    if (!s?.name || titles.some((t) => t.startsWith(s.name!))) continue;
    titles.push(`${s.name} in the ${VARGA_SCHEMES[scheme].name}`);
  }
  const name = grahaName(key);
  const named = titles.length ? `; ${joinAnd(titles)}` : '';
  return {
    id: `vaisheshika-${key}`,
    name: `${dasha.name} ${name}`,
    group: 'Varga · Raja',
    tone: 'good',
    strength: dasha.count,
    detail: `${name} is in its own sign, exaltation or moolatrikona in ${dasha.count} of the ten Dashavarga charts (${dasha.in.join(', ')})${named}. The more charts that repeat a graha's dignity, the more of a raja yoga it becomes.`,
  };
}

/**
 * The varga yogas of a birth chart.
 * @param vc from vargaCharts, or null
 * @param natalYogas the birth chart's detected yogas (id, name, group, tone, detail are read)
 * @returns good before bad, then by strength, highest first; empty without vc
 */
export function vargaYogas(vc: VargaCharts | null | undefined, natalYogas: readonly NatalYogaRef[] = []): VargaYoga[] {
  if (!vc) return [];
  const out: VargaYoga[] = [];
  const d1 = vc.byId.D1;
  if (vc.lagnaVargottama) {
    out.push({
      id: 'vargottama-lagna',
      name: 'Vargottama lagna',
      group: 'Varga',
      tone: 'good',
      detail: `The lagna is ${rashiName(d1.lagnaSign)} in both the D1 and the D9 — the self the chart is built on is the same in the chart of the body and the chart of inner strength.`,
    });
  }
  const strength = (k: GrahaKey) => vc.strength[k];
  for (const key of GRAHA_KEYS) {
    const st = strength(key);
    if (!st?.vargottama) continue;
    const name = grahaName(key);
    out.push({
      id: `vargottama-${key}`,
      name: `Vargottama ${name}`,
      group: 'Varga',
      tone: 'good',
      detail: `${name} is in ${rashiName(st.per.D1.sign)} in both the D1 and the D9. A graha whose rashi and navamsha agree is reckoned as strong as if it were in its own sign.`,
    });
  }
  for (const key of SEVEN_GRAHAS) {
    const st = strength(key);
    const yoga = st && vaisheshika(key, st);
    if (yoga) out.push(yoga);
  }
  for (const key of SEVEN_GRAHAS) {
    const st = strength(key);
    if (st?.per.D1.dignity !== 'debilitated' || st.per.D9.dignity !== 'debilitated') continue;
    const name = grahaName(key);
    out.push({
      id: `neecha-both-${key}`,
      name: `${name} debilitated in D1 and D9`,
      group: 'Varga',
      tone: 'bad',
      detail: `${name} is debilitated in both the rashi and the navamsha — the weakness repeated, which is what makes it count.`,
    });
  }
  const carriers = GRAHA_KEYS.filter((k) => {
    const st = strength(k);
    return st && ((st.schemes.dashavarga?.count ?? 0) >= 3 || st.vargottama);
  });
  for (const yoga of natalYogas) {
    if (!yoga.group.includes('Raja') || yoga.tone !== 'good') continue;
    const named = carriers.filter((k) => new RegExp(`\\b${grahaName(k)}\\b`).test(yoga.detail));
    if (!named.length) continue;
    const items = named.map((k) => {
      const st = strength(k)!;
      const marks = [st.schemes.dashavarga?.name, st.vargottama ? 'vargottama' : null].filter((m): m is string => !!m);
      return `${grahaName(k)} (${marks.join(', ')})`;
    });
    out.push({
      id: `raja-varga-${yoga.id}`,
      name: `${yoga.name}, carried across the vargas`,
      group: 'Varga · Raja',
      tone: 'good',
      detail: `${joinAnd(items)} — named in this raja yoga and dignified across several vargas, so the yoga rests on more than the birth chart alone.`,
    });
  }
  const rank = (y: VargaYoga) => (y.tone === 'good' ? 0 : 1);
  return out.sort((a, b) => rank(a) - rank(b) || (b.strength ?? 0) - (a.strength ?? 0));
}
