/**
 * The combination composer: a selection of grahas, link, house, nakshatra,
 * reading kind, dasha and conditions turned into a reading of titled
 * sections, effects and caveats. Every sentence is a fixed text or a fixed
 * template over the interpretation tables; nothing is computed from a sky.
 */
import {
  BHAVAS,
  CHART_KINDS,
  DASHA_LEVELS,
  DASHA_LEVELS_NOTE,
  DASHA_NOTE,
  GANA_TEXTS,
  GRAHA_LORE,
  HOUSE_CLASSES,
  LINK_KINDS,
  NAKSHATRA_LORE,
  NAKSHATRA_NATURE_TEXTS,
  PAIR_READINGS,
  grahaLabel,
  isBenefic,
  isMalefic,
  mutualRelation,
  naturalRelation,
  ordinal,
  pairKey,
  roundHalfUp,
  type Bhava,
  type NaturalRelation,
} from '../../analysis';
import { COMBUST_ORB, GRAHA_BY_KEY, NAKSHATRAS, RASHIS, type GrahaKey } from '../../engine';
import { autoDignity, nakshatraInSign, signDignityText } from './dignity';
import { houseClassNote, lordshipNote } from './notes';
import type {
  CombinationInput,
  CombinationReading,
  CombineCondition,
  ComposedCombinationReading,
  PairRegard,
  ReadingLine,
  ReadingLink,
  ReadingSection,
} from './reading';
import {
  DIGNITY_OPTIONS,
  GENERAL_CAVEAT,
  KARAKA_SELECTED_TEXT,
  NO_DASHA_CAVEAT,
  NO_LAGNA_CAVEAT,
  RELATION_WORDS,
  type Dignity,
} from './tables';
import { DASHA_LEVEL_KEYS, type CombineSelection, type DashaLevelKey } from './selection';
import { allPairs, joinAnd, ownValue, withArticle } from './words';
import { isObject } from '../../lib/records';

export const EMPTY_HEADLINE = 'Choose at least one graha.';

/** The rashi of a house (1–12) for a lagna (rashi 0–11). */
export const houseSign = (lagnaSign: number, house: number): number => (lagnaSign + house - 1) % 12;

/**
 * Whether a chosen nakshatra lies outside the chosen house for a lagna: the
 * house's rashi holds none of its padas. Without a lagna, a house or a
 * nakshatra nothing is outside.
 */
export function nakshatraOutsideHouse(sel: Pick<CombineSelection, 'house' | 'nakshatra'>, lagnaSign: number | null): boolean {
  const { house, nakshatra } = sel;
  return house !== null && nakshatra !== null && lagnaSign !== null && !nakshatraInSign(nakshatra, houseSign(lagnaSign, house));
}

interface DashaLord {
  level: DashaLevelKey;
  lord: GrahaKey;
}

const sa = (key: GrahaKey): string => GRAHA_BY_KEY[key].sa;
const line = (text: string, learn?: string): ReadingLine => (learn ? { text, learn } : { text });

function dashaLords(dasha: CombineSelection['dasha']): DashaLord[] {
  const out: DashaLord[] = [];
  for (const level of DASHA_LEVEL_KEYS) {
    const lord = dasha[level];
    if (lord) out.push({ level, lord });
  }
  return out;
}

function conditionsOf(grahas: readonly GrahaKey[], cond: CombineSelection['cond'], sign: number | null): CombineCondition[] {
  return grahas.map((key) => {
    const c = ownValue(cond, key);
    const stored = isObject(c) ? c : {};
    const auto = autoDignity(key, sign);
    const chosen = stored.dignity;
    const node = key === 'rahu' || key === 'ketu';
    // The nodes have no dignity table: a dignity stored for one is not used.
    const manual = !node && chosen !== 'auto' && ownValue(DIGNITY_OPTIONS, chosen) !== undefined;
    return {
      key,
      auto,
      dignity: manual ? (chosen as Dignity) : auto,
      manual,
      retro: node ? true : stored.retro === true,
    };
  });
}

/** "Mixed company", "All malefic" or "All benefic" for the "together" section (no topic). */
function companyLine(benefics: readonly GrahaKey[], malefics: readonly GrahaKey[]): string {
  if (benefics.length && malefics.length) {
    return `Mixed company: ${benefics.map(sa).join(', ')} benefic against ${malefics.map(sa).join(', ')} malefic. A mixed group is read as neither — the benefics soften the result and the malefics keep it from being easy.`;
  }
  if (malefics.length) {
    return 'All malefic. The combination is demanding wherever it falls, which classical sources read as capacity for hard things rather than as misfortune — provided the house can use it.';
  }
  return 'All benefic. Comfortable, and worth asking what is being made easy — benefics in a house that needed pressure can leave it unattended.';
}

function effectsCompanyLine(benefics: readonly GrahaKey[], malefics: readonly GrahaKey[]): string {
  if (benefics.length && malefics.length) {
    return `**Mixed company** — ${joinAnd(benefics.map(sa))} benefic, ${joinAnd(malefics.map(sa))} malefic: the benefic side softens it and the malefic side keeps it from being easy.`;
  }
  if (malefics.length) {
    return '**All malefic** — demanding wherever it falls, which the classical sources read as capacity for hard things rather than misfortune, where the house can use it.';
  }
  return '**All benefic** — comfortable; worth asking what is being made easy.';
}

const upper = (s: string): string => s.charAt(0).toUpperCase() + s.slice(1);

function togetherSection(grahas: readonly GrahaKey[], benefics: GrahaKey[], malefics: GrahaKey[]): ReadingSection {
  const lines: ReadingLine[] = [];
  for (const [a, b] of allPairs(grahas)) {
    const reading = ownValue(PAIR_READINGS, pairKey(a, b));
    if (reading) lines.push(line(`**${sa(a)} with ${sa(b)}** — ${reading}`));
    const rel = mutualRelation(a, b);
    if (!rel) continue;
    lines.push(
      line(
        rel.mutual
          ? `Naturally ${RELATION_WORDS[rel.ab]}: ${sa(a)} and ${sa(b)} read each other the same way.`
          : `Not mutual — ${sa(a)} counts ${sa(b)} ${withArticle(rel.ab)}, while ${sa(b)} counts ${sa(a)} ${withArticle(rel.ba)}. The combination is felt differently from each side.`,
      ),
    );
  }
  lines.push(line(companyLine(benefics, malefics)));
  return { id: 'together', title: 'How they sit together', lines };
}

function houseSection(
  house: number,
  bhava: Bhava,
  sign: number | null,
  grahas: readonly GrahaKey[],
  benefics: GrahaKey[],
  malefics: GrahaKey[],
  caveats: string[],
): ReadingSection {
  const n = ordinal(house);
  const lines: ReadingLine[] = [
    line(`**${bhava.name}**, the house of ${bhava.of}. It carries ${bhava.signifies.join(', ')}.`, `house:${house}`),
  ];
  for (const c of bhava.classes) lines.push(line(HOUSE_CLASSES[c]));
  const karakaText = grahas.includes(bhava.karaka) ? KARAKA_SELECTED_TEXT : '.';
  lines.push(line(`Its natural karaka is ${grahaLabel(bhava.karaka)}${karakaText}`, `graha:${bhava.karaka}`));
  if (bhava.classes.includes('dusthana')) {
    if (malefics.length) {
      lines.push(
        line(
          `${malefics.map(sa).join(' and ')} in a dusthana is classically better than it sounds: a malefic here has something to work against, and the difficulty of the house is what it is suited to.`,
        ),
      );
    }
    if (benefics.length) {
      lines.push(
        line(
          `${benefics.map(sa).join(' and ')} in a dusthana is the harder placement. A benefic here spends its quality on the house rather than on the native, and what it signifies elsewhere may go unattended.`,
        ),
      );
    }
  }
  if (sign !== null) {
    const r = RASHIS[sign];
    lines.push(line(`For this lagna the ${n} is ${r.sa} (${r.en}), ruled by ${grahaLabel(r.lord)}.`, `rashi:${sign}`));
    if (grahas.includes(r.lord)) {
      lines.push(
        line(
          `${sa(r.lord)} rules this house and is among those selected — a lord in its own house, which strengthens the matters of the house and ties them to itself.`,
        ),
      );
    }
    for (const g of grahas) {
      const d = signDignityText(g, sign);
      if (d) lines.push(line(`${sa(g)} is ${d} in ${r.sa}.`, `graha:${g}`));
    }
  } else {
    caveats.push(NO_LAGNA_CAVEAT);
  }
  return { id: 'house', title: `The ${n} house`, lines };
}

const routeText = (ab: NaturalRelation): string =>
  ab === 'enemy'
    ? 'Results tend to arrive by a route the graha would not have chosen.'
    : ab === 'friend'
      ? 'The route is a cooperative one.'
      : 'The dispositor neither helps nor hinders.';

function nakshatraSection(index: number, grahas: readonly GrahaKey[]): ReadingSection {
  const nak = NAKSHATRAS[index];
  const lore = NAKSHATRA_LORE[index];
  const lord = nak.lord;
  const lines: ReadingLine[] = [
    line(`**${nak.name}** — deity ${lore.deity}, symbol ${lore.symbol}. It is about ${lore.of}.`, `nakshatra:${index}`),
    line(GANA_TEXTS[lore.gana]),
    line(NAKSHATRA_NATURE_TEXTS[lore.nature]),
    line(`Its lord is ${grahaLabel(lord)}, and a graha here delivers through him whatever its sign promises.`, `graha:${lord}`),
  ];
  if (grahas.includes(lord)) {
    lines.push(
      line(
        `${sa(lord)} both rules this nakshatra and is among those selected — the graha is in its own nakshatra, which is the tightest version of this link and lets it act on its own terms.`,
      ),
    );
  } else {
    for (const g of grahas) {
      const rel = mutualRelation(g, lord);
      if (!rel) continue;
      const back = rel.mutual ? ' — and the regard is returned. ' : `, though ${sa(lord)} counts it ${withArticle(rel.ba)}. `;
      lines.push(line(`${sa(g)} delivers through ${sa(lord)}, whom it counts ${withArticle(rel.ab)}${back}${routeText(rel.ab)}`));
    }
  }
  return { id: 'nakshatra', title: `${nak.name} nakshatra`, lines };
}

const subPeriodText = (ab: NaturalRelation): string =>
  ab === 'friend'
    ? 'The sub-period runs with what the period above was going to give.'
    : ab === 'enemy'
      ? 'The sub-period tends to spend itself arguing with its own permission.'
      : 'The sub-period neither carries the period above nor fights it.';

const periodText = (ab: NaturalRelation): string =>
  ab === 'friend'
    ? 'The period is disposed to let this act.'
    : ab === 'enemy'
      ? 'The period is not disposed to it — likelier friction than opening.'
      : 'The period neither carries it nor blocks it.';

function dashaSection(
  lords: readonly DashaLord[],
  grahas: readonly GrahaKey[],
  house: number | null,
  sign: number | null,
  nakshatra: number | null,
): ReadingSection {
  const levelName = (l: DashaLevelKey) => DASHA_LEVELS[l].name;
  const lower = (l: DashaLevelKey) => levelName(l).toLowerCase();
  const lines: ReadingLine[] = [line(DASHA_NOTE, 'concept:dasha')];
  for (const { level, lord } of lords) {
    const t = DASHA_LEVELS[level];
    lines.push(line(`**${t.name} — ${grahaLabel(lord)}**, ${t.of}. ${t.how}`, `graha:${lord}`));
    if (grahas.includes(lord)) {
      lines.push(
        line(
          `${sa(lord)} runs the ${lower(level)} and is part of this combination — the configuration is not merely present in the sky, it is the one this period belongs to.`,
        ),
      );
    }
  }
  if (lords.length >= 2) {
    lines.push(line(DASHA_LEVELS_NOTE));
    for (let i = 1; i < lords.length; i++) {
      const up = lords[i - 1];
      const down = lords[i];
      if (up.lord === down.lord) {
        lines.push(
          line(
            `${sa(down.lord)} runs both the ${lower(up.level)} and the ${lower(down.level)} — its own sub-period, and the most concentrated form the period takes.`,
          ),
        );
        continue;
      }
      const rel = mutualRelation(down.lord, up.lord);
      if (!rel) continue;
      const back = rel.mutual ? ' and the regard is returned. ' : `, while ${sa(up.lord)} counts it ${withArticle(rel.ba)}. `;
      lines.push(
        line(`${sa(down.lord)} under ${sa(up.lord)}: it counts ${sa(up.lord)} ${withArticle(rel.ab)}${back}${subPeriodText(rel.ab)}`),
      );
    }
  }
  for (const { level, lord } of lords) {
    if (grahas.includes(lord)) continue;
    for (const g of grahas) {
      const rel = mutualRelation(g, lord);
      if (!rel) continue;
      lines.push(
        line(`${sa(g)} in a ${sa(lord)} ${lower(level)}: ${sa(g)} counts ${sa(lord)} ${withArticle(rel.ab)}. ${periodText(rel.ab)}`),
      );
    }
  }
  for (const { level, lord } of lords) {
    if (house !== null && sign !== null && RASHIS[sign].lord === lord) {
      lines.push(
        line(`${sa(lord)} also rules the ${ordinal(house)} for this lagna, so the ${lower(level)} and the house are the same subject.`),
      );
    }
    if (nakshatra !== null && NAKSHATRAS[nakshatra].lord === lord) {
      lines.push(
        line(
          `${sa(lord)} also rules ${NAKSHATRAS[nakshatra].name}, so a graha there delivers straight into the ${lower(level)} — the tightest link between a transit and a dasha.`,
        ),
      );
    }
  }
  return { id: 'dasha', title: `Running dasha — ${lords.map((l) => sa(l.lord)).join(' / ')}`, lines };
}

/** The apart band of a conjunction d degrees wide. */
function apartBand(d: number): string {
  if (d <= 3) return 'one fused influence, the pairing at its most literal: neither acts without the other';
  if (d <= 10) return 'close enough to act together; the blend is real, and each keeps its own voice';
  return 'wide — they share the house more than the moment, and each reads more on its own terms';
}

interface EffectsInput {
  grahas: readonly GrahaKey[];
  relKey: string;
  benefics: GrahaKey[];
  malefics: GrahaKey[];
  house: number | null;
  bhava: Bhava | null;
  sign: number | null;
  nakshatra: number | null;
  lagnaSign: number | null;
  apart: number | null;
  conds: readonly CombineCondition[];
  lords: readonly DashaLord[];
}

function effectLines(e: EffectsInput): ReadingLine[] {
  const { grahas, sign } = e;
  const out: ReadingLine[] = [];
  if (grahas.length >= 2) {
    for (const [a, b] of allPairs(grahas)) {
      const reading = ownValue(PAIR_READINGS, pairKey(a, b));
      if (reading) out.push(line(`**${sa(a)} with ${sa(b)}** — ${reading}`, `relation:${e.relKey}`));
    }
    out.push(line(effectsCompanyLine(e.benefics, e.malefics)));
  } else {
    const g = grahas[0];
    out.push(line(`**${sa(g)}** — ${GRAHA_LORE[g].role}; it signifies ${joinAnd(GRAHA_LORE[g].karaka.slice(0, 4))}.`, `graha:${g}`));
  }
  if (e.house !== null && e.bhava) {
    const where = sign !== null ? `${ordinal(e.house)}, ${RASHIS[sign].sa}` : ordinal(e.house);
    const text = `**In the ${where}** — it works through ${joinAnd(e.bhava.signifies.slice(0, 3))}. ${houseClassNote(e.bhava, grahas)}`;
    out.push(line(text.trim(), `house:${e.house}`));
  }
  if (e.relKey === 'conjunct' && grahas.length >= 2 && e.apart !== null) {
    const d = roundHalfUp(e.apart, 1);
    out.push(line(`**${d}° apart** — ${apartBand(d)}.`, 'relation:conjunct'));
    if (grahas.includes('sun')) {
      for (const g of grahas) {
        const orb = COMBUST_ORB[g];
        if (orb === undefined || orb < d) continue;
        out.push(
          line(
            `**${sa(g)} is combust**, within ${orb}° of Surya — its significations serve the Sun's purpose and lose their own voice, one of the weakest conditions a graha can be in.`,
            'concept:combust',
          ),
        );
      }
    }
  }
  for (const c of e.conds) {
    const parts: string[] = [];
    const opt = c.dignity ? DIGNITY_OPTIONS[c.dignity] : null;
    if (opt?.side) {
      const inSign = sign !== null && !c.manual ? ` in ${RASHIS[sign].sa}` : '';
      parts.push(`${opt.label}${inSign}, ${opt.lead}: ${GRAHA_LORE[c.key][opt.side]}`);
    }
    if (c.retro && c.key !== 'rahu' && c.key !== 'ketu') {
      parts.push(
        'vakri — classically stronger for moving against its course, and turned back on itself: what it gives comes by revisiting, delay or a second attempt',
      );
    }
    if (parts.length) out.push(line(`**${sa(c.key)}** ${parts.join('; ')}.`, `graha:${c.key}`));
  }
  if (e.lagnaSign !== null) {
    for (const g of grahas) {
      if (g === 'rahu' || g === 'ketu') continue;
      const note = lordshipNote(g, e.lagnaSign, e.house);
      if (note) out.push(line(`**${sa(g)} for this lagna** ${note}.`, `graha:${g}`));
    }
  }
  if (e.nakshatra !== null) {
    const nak = NAKSHATRAS[e.nakshatra];
    let text = `**Through ${nak.name}** — ${NAKSHATRA_LORE[e.nakshatra].of}. Its lord is ${sa(nak.lord)}`;
    if (grahas.includes(nak.lord)) {
      text += ', one of these grahas, so it acts on its own terms';
    } else {
      const rels = grahas.flatMap((g) => {
        const r = naturalRelation(g, nak.lord);
        return r ? [{ g, r }] : [];
      });
      if (rels.length) {
        text += `; ${rels.map(({ g, r }) => `${sa(g)} counts it ${withArticle(r)}`).join(', ')}`;
        if (rels.some(({ r }) => r === 'enemy')) text += ' — results arrive by a route not of their choosing';
        else if (rels.every(({ r }) => r === 'friend')) text += ' — a cooperative route';
      }
    }
    out.push(line(`${text}.`, `nakshatra:${e.nakshatra}`));
  }
  if (e.lords.length) {
    const own = e.lords.find((l) => grahas.includes(l.lord));
    const lower = (l: DashaLevelKey) => DASHA_LEVELS[l].name.toLowerCase();
    if (own) {
      out.push(
        line(
          `**In its own period** — ${sa(own.lord)} runs the ${lower(own.level)}, so this is the combination the period belongs to, not only one present in the sky.`,
          'concept:dasha',
        ),
      );
    } else {
      const first = e.lords[0];
      const rels = grahas.map((g) => naturalRelation(g, first.lord));
      const that = rels.every((r) => r === 'friend')
        ? 'disposed to let it act'
        : rels.some((r) => r === 'enemy')
          ? 'not disposed to it — likelier friction than opening'
          : 'neither carrying it nor blocking it';
      out.push(line(`**In a ${sa(first.lord)} ${lower(first.level)}** — the period is ${that}.`, 'concept:dasha'));
    }
  }
  return out;
}

/**
 * Composes the reading of a combination.
 * @param sel the selection as `readSelection` answers it, plus `lagnaSign` (rashi index 0–11 or null)
 * @returns the reading; `empty` when no graha is selected
 */
export function composeCombination(sel: CombinationInput): CombinationReading {
  const { grahas, house, nakshatra, lagnaSign } = sel;
  if (!grahas.length) return { headline: EMPTY_HEADLINE, sections: [], caveats: [], empty: true };

  const relKey = sel.relation;
  const link = LINK_KINDS[relKey];
  const kind = CHART_KINDS[sel.kind];
  const lords = kind.dasha ? dashaLords(sel.dasha) : [];
  const bhava = house !== null ? BHAVAS[house] : null;
  const sign = house !== null && lagnaSign !== null ? houseSign(lagnaSign, house) : null;
  const benefics = grahas.filter(isBenefic);
  const malefics = grahas.filter(isMalefic);
  const many = grahas.length >= 2;

  const headline = [
    joinAnd(grahas.map(sa)),
    many ? link.short : '',
    house !== null ? `in the ${ordinal(house)} house` : '',
    nakshatra !== null ? `in ${NAKSHATRAS[nakshatra].name}` : '',
  ]
    .filter(Boolean)
    .join(' ');

  const caveats: string[] = [];
  const sections: ReadingSection[] = [
    { id: 'kind', title: `${kind.name} — ${kind.short}`, lines: [line(kind.how)] },
    {
      id: 'grahas',
      title: many ? 'What each brings' : 'The graha',
      lines: grahas.map((g) => {
        const lore = GRAHA_LORE[g];
        return line(`**${grahaLabel(g)}** — ${lore.role}. ${upper(lore.nature)}. It signifies ${lore.karaka.join(', ')}.`, `graha:${g}`);
      }),
    },
    { id: 'story', title: 'Character', lines: grahas.map((g) => line(`**${sa(g)}** — ${GRAHA_LORE[g].story}`, `graha:${g}`)) },
  ];
  if (many) {
    sections.push(togetherSection(grahas, benefics, malefics));
    sections.push({
      id: 'relation',
      title: `${link.name} — ${link.short}`,
      lines: [line(link.how, `relation:${relKey}`)],
      note: link.caveat,
    });
  }
  if (house !== null && bhava) sections.push(houseSection(house, bhava, sign, grahas, benefics, malefics, caveats));
  if (nakshatra !== null) sections.push(nakshatraSection(nakshatra, grahas));
  if (lords.length) sections.push(dashaSection(lords, grahas, house, sign, nakshatra));
  else if (kind.dasha) caveats.push(NO_DASHA_CAVEAT);
  caveats.push(GENERAL_CAVEAT);
  if (grahas.length >= 3) {
    caveats.push(
      `${grahas.length} grahas in one place is a crowd. Classical readings of three or more are dominated by whichever is strongest, and the pairings above are the parts rather than the whole.`,
    );
  }

  const conds = conditionsOf(grahas, sel.cond, sign);
  const apart = relKey === 'conjunct' && many ? sel.apart : null;
  const effects = effectLines({ grahas, relKey, benefics, malefics, house, bhava, sign, nakshatra, lagnaSign, apart, conds, lords });

  if (nakshatra !== null && sign !== null && nakshatraOutsideHouse(sel, lagnaSign)) {
    caveats.unshift(
      `${NAKSHATRAS[nakshatra].name} does not fall in ${RASHIS[sign].sa}, the ${ordinal(house as number)} for this lagna; it is read as chosen.`,
    );
  }
  sections.unshift({ id: 'effects', title: 'Effects', lines: effects });

  const pairs: PairRegard[] = many
    ? allPairs(grahas).map(([a, b]) => ({ a, b, ab: naturalRelation(a, b) ?? 'neutral', ba: naturalRelation(b, a) ?? 'neutral' }))
    : [];
  const nature: ComposedCombinationReading['nature'] = {};
  for (const g of grahas) nature[g] = isBenefic(g) ? 'benefic' : 'malefic';
  const links: ReadingLink[] = grahas.map((g) => ({ learn: `graha:${g}`, label: sa(g) }));
  if (many) links.push({ learn: `relation:${relKey}`, label: link.name });
  if (house !== null) links.push({ learn: `house:${house}`, label: `The ${ordinal(house)} house` });
  if (sign !== null) links.push({ learn: `rashi:${sign}`, label: RASHIS[sign].sa });
  if (nakshatra !== null) links.push({ learn: `nakshatra:${nakshatra}`, label: `${NAKSHATRAS[nakshatra].name} nakshatra` });
  if (lords.length) links.push({ learn: 'concept:dasha', label: 'Dasha' });

  return { headline, sections, caveats, empty: false, effects, conds, pairs, nature, links, sign, apart };
}
