/** The divisional charts as a Markdown text for a language model. */
import { DIGNITY_PHRASES, VARGA_SCHEMES, VIMSHOPAKA_POINTS, type Reading } from '../../analysis';
import { GRAHAS, RASHIS } from '../../engine';
import { ordinal } from '../../format/format';
import { VARGA_BAND_WORDS } from './vargaTables';

const list = (ids: readonly string[]) => (ids.length ? ids.join(', ') : 'none');

/** The sixteen charts, the strength across them and how to use them, as Markdown. */
export function vargaPrompt(r: Pick<Reading, 'vargas' | 'vargaYogas' | 'profile'>): string {
  const vc = r.vargas;
  const birth = r.profile.birth;
  const out = [
    '# Divisional charts (vargas)',
    '',
    "Everything below is **already calculated** from the birth chart: sidereal (Lahiri), whole-sign houses, and Parashara's rule for each varga (Parashara hora for the D2, Parashara drekkana for the D3, Parashara trimshamsha for the D30). Do not recompute the charts — work from these placements.",
    '',
    '## The person',
    `- Name: ${r.profile.name || '—'}`,
    `- Born: ${birth?.date || '—'}${birth?.time ? ` at ${birth.time}` : ''}${(birth as { place?: string } | null | undefined)?.place ? `, ${(birth as { place?: string }).place}` : ''}`,
  ];
  if (!vc) return out.join('\n');
  const d1 = vc.charts[0];
  out.push(`- D1 lagna: ${RASHIS[d1.lagnaSign].sa} (${RASHIS[d1.lagnaSign].en})`, '', '## The sixteen charts');
  for (const c of vc.charts) {
    out.push('', `### ${c.id} ${c.name} — ${c.of} (Vimshopaka weight ${c.weight} of 20)`, `- Lagna: ${RASHIS[c.lagnaSign].sa}`);
    for (const g of GRAHAS) {
      const p = c.grahas[g.key];
      if (!p) continue;
      out.push(
        `- ${g.sa} (${g.en}): ${RASHIS[p.sign].sa}, ${ordinal(p.house)} house — ${DIGNITY_PHRASES[p.dignity]}${p.repeats ? '; same rashi as in the D1' : ''}${p.retrograde ? '; retrograde' : ''}`,
      );
    }
  }
  out.push('', '## Strength across the sixteen');
  for (const g of GRAHAS) {
    const s = vc.strength[g.key];
    if (!s) continue;
    const vo = s.vargottama ? '; vargottama' : '';
    if (s.vimshopaka === null) {
      out.push(`- ${g.sa}: a shadow graha, without an agreed dignity table; same rashi as the D1 in ${list(s.repeats)}${vo}.`);
      continue;
    }
    const scheme = (key: 'dashavarga' | 'shodashavarga', of: number) => {
      const st = s.schemes[key];
      return `${st?.count ?? 0} of ${of}${st?.name ? ` (${st.name})` : ''}`;
    };
    out.push(
      `- ${g.sa}: Vimshopaka ${s.vimshopaka.toFixed(2)} of 20 (${VARGA_BAND_WORDS[s.band]}); own, exalted or moolatrikona in ${list(s.dignified)}; debilitated in ${list(s.debilitated)}; same rashi as the D1 in ${list(s.repeats)}${vo}; Dashavarga count ${scheme('dashavarga', 10)}, Shodashavarga ${scheme('shodashavarga', 16)}.`,
    );
  }
  out.push('');
  if (r.vargaYogas && r.vargaYogas.length) {
    out.push('## Varga yogas', ...r.vargaYogas.map((y) => `- ${y.name}: ${y.detail}`), '');
  }
  const weights = vc.charts.map((c) => `${c.id} ${c.weight}`).join(', ');
  const points = Object.entries(VIMSHOPAKA_POINTS)
    .map(([k, v]) => `${k} ${v}`)
    .join(', ');
  out.push(
    '## How to use this',
    `- Vimshopaka weights used: ${weights}. Points per chart: ${points}. Debilitation at 0 is this app's own addition; Parashara scores a debilitated graha by its relation to the sign's lord.`,
    "- Relationships are Parashara's compound ones: natural friendship combined with the temporary friendship read from the D1.",
    `- Vaisheshikamsha counts own sign, exaltation and moolatrikona in the ${Object.values(VARGA_SCHEMES)
      .map((s) => s.name)
      .join(', ')} schemes.`,
    '- Say which chart and placement you are reasoning from, and where sources disagree, say so.',
    '- Do not predict specific events, dates, health outcomes or deaths. Describe what the charts carry.',
    '',
    '---',
    '',
    'My question: ',
  );
  return out.join('\n');
}
