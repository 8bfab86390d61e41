/**
 * A reading written out as plain text, one fact a line, for the golden-file
 * test: every field of the record, the highlights and both sets of area
 * scores and the life reading, in a form a reviewer can read line by line.
 */
import type { GrahaKey } from '../../engine/tables';
import { collectHighlights } from '../highlights';
import { areaNarrative, lifeAreas } from '../lifeAreas';
import { lifeAreaReading } from '../lifeReading';
import type { HouseRow, Reading } from '../reading';
import type { Favour } from '../favour';
import type { GrahaBala } from '../bala';
import type { ChartGraha } from '../chart';

const deg = (x: number) => x.toFixed(2);
const day = (d: Date) => d.toISOString().slice(0, 16).replace('T', ' ');

function favourLines(table: Partial<Record<GrahaKey, Favour>>): string[] {
  return Object.values(table).map(
    (f) =>
      `  ${f.key} ${f.pct} ${f.band}${f.amplified ? ' amplified' : ''}: ${f.factors.map((x) => `${x.label} ${x.delta} (${x.note})`).join('; ')}`,
  );
}

function balaLines(list: GrahaBala[]): string[] {
  return list.map(
    (b) => `  ${b.key} h${b.house} ${b.virupas} virupas ${b.pct}% ${b.band}: ${b.parts.map((p) => `${p.id} ${p.value}`).join(', ')}`,
  );
}

function houseLines(rows: HouseRow<ChartGraha>[]): string[] {
  return rows.map((r) => `  ${r.house} ${r.rashi.sa}: ${r.grahas.map((g) => g.key).join(', ')}`);
}

/** The whole reading and what is built from it, as text. */
export function readingText(r: Reading, at: Date): string {
  const out: string[] = [];
  const section = (title: string, lines: string[]) => out.push(`# ${title}`, ...lines);
  section('profile', [`  ${r.profile.id}`]);
  if (r.natal) {
    const n = r.natal;
    section('natal', [
      `  birth ${day(n.birth)} at ${n.lat}, ${n.lon}; ascendant ${deg(n.ascendant)} lagna ${n.lagnaSign} moon sign ${n.moonSign} ${n.moonNakshatra} (${n.moonNakshatraLord})`,
      ...Object.values(n.grahas).map(
        (g) => `  ${g.key} ${deg(g.lon)} ${g.rashi.sa} h${g.house}${g.retrograde ? ' R' : ''} ${g.nakshatra.name} ${g.nakshatra.pada}`,
      ),
    ]);
  } else section('natal', ['  none']);
  section(
    'dasha',
    r.dasha
      ? (['maha', 'antar', 'pratyantar'] as const).map(
          (l) => `  ${l} ${r.dasha![l].lord} ${day(r.dasha![l].start)} – ${day(r.dasha![l].end)}`,
        )
      : ['  none'],
  );
  section(
    'dashaLife',
    (r.dashaLife ?? []).map((p) => `  ${p.lord} ${day(p.start)} – ${day(p.end)} ages ${p.ageStart.toFixed(2)}–${p.ageEnd.toFixed(2)}`),
  );
  section('favour', favourLines(r.favour));
  section('bala', balaLines(r.bala));
  section('natalFavour', r.natalFavour ? favourLines(r.natalFavour) : ['  none']);
  section('natalBala', r.natalBala ? balaLines(r.natalBala) : ['  none']);
  section(
    'transitYogas',
    r.transitYogas.map((y) => `  ${y.id} (${y.tone}): ${y.detail}`),
  );
  section(
    'natalYogas',
    (r.natalYogas ?? []).map((y) => `  ${y.id} (${y.tone}): ${y.detail}`),
  );
  if (r.vargas) {
    const v = r.vargas;
    section('vargas', [
      `  lagnaVargottama ${v.lagnaVargottama}`,
      ...v.charts.map(
        (c) =>
          `  ${c.id} lagna ${c.lagnaSign}: ${Object.values(c.grahas)
            .map((g) => `${g.key} ${g.sign} ${g.dignity}`)
            .join(', ')}`,
      ),
      ...Object.values(v.strength).map(
        (s) =>
          `  ${s.key} vimshopaka ${s.vimshopaka} ${s.band}; dignified ${s.dignified.join(' ')}; debilitated ${s.debilitated.join(' ')}; vargottama ${s.vargottama}; dashavarga ${s.schemes.dashavarga?.count ?? '-'} ${s.schemes.dashavarga?.name ?? ''}`,
      ),
    ]);
  } else section('vargas', ['  none']);
  section(
    'vargaYogas',
    (r.vargaYogas ?? []).map((y) => `  ${y.id} (${y.tone}) ${y.name}: ${y.detail}`),
  );
  section('lagna', [`  ${r.lagna.sa}`]);
  section('houses', houseLines(r.houses));
  section('natalHouses', r.natalHouses ? houseLines(r.natalHouses) : ['  none']);
  section('moonRashi', [`  ${r.moonRashi.sa}`]);
  section('sadeSati', [`  ${JSON.stringify(r.sadeSati)}`]);
  section('kantaka', [`  ${JSON.stringify(r.kantaka)}`]);
  section(
    'natalHits',
    r.natalHits.map((h) => `  ${h.transit} on ${h.natal} ${h.orb.toFixed(3)}° in ${h.sign.sa}${h.returning ? ' return' : ''}`),
  );
  section(
    'contacts',
    (r.contacts ?? []).map(
      (c) =>
        `  ${c.id} orb ${c.orb} ${c.applying ? 'applying' : 'separating'} impact ${c.impact} ${c.band} ${c.lean}: ${c.text} [${c.why.join('; ')}]`,
    ),
  );
  section(
    'dashaPlacement',
    r.dashaPlacement.map((d) => `  ${d.level} ${d.key} ${d.rashi.sa} h${d.house}${d.retrograde ? ' R' : ''}`),
  );
  const hl = collectHighlights(r, at);
  for (const list of ['birth', 'now'] as const) {
    section(
      `highlights ${list}`,
      hl[list].map((h) => `  ${h.rank} ${h.tone} | ${h.title} | ${h.detail} | ${h.learn}`),
    );
  }
  for (const kind of ['transit', 'natal'] as const) {
    const chart = kind === 'transit' ? r : { houses: r.natalHouses, favour: r.natalFavour };
    section(
      `lifeAreas ${kind}`,
      lifeAreas(chart, { kind }).flatMap((a) => {
        const w = areaNarrative(a);
        return [
          `  ${a.id} score ${a.score} raw ${a.raw} ${a.band}; why ${a.why.map((p) => `${p.key}/${p.role}`).join(' ')}`,
          `    parts ${a.parts.map((p) => `${p.key}/${p.role}/${p.house ?? '-'}/${p.score}x${p.weight}`).join(' ')}`,
          `    ${w.seen} ${w.lean} lifts ${w.lifts.join(' ')} holds ${w.holds.join(' ')}`,
        ];
      }),
    );
  }
  const life = lifeAreaReading(r);
  section(
    'life reading',
    (life?.areas ?? []).flatMap((a) => [
      `## ${a.id} ${a.score} ${a.band} involved ${a.involved.join(' ')}`,
      `  ${a.seen} ${a.lean}`,
      ...a.sections.flatMap((s) => [
        `  ${s.title}${s.yogaIds ? ` [${s.yogaIds.join(' ')}]` : ''}`,
        ...(s.lines ?? []).map((l) => `    ${l}`),
        ...(s.groups ?? []).flatMap((g) => [`    ${g.head}`, ...g.lines.map((l) => `      ${l}`)]),
      ]),
    ]),
  );
  return `${out.join('\n')}\n`;
}
