/**
 * What stands out in a person's chart, in two ranked lists: what the birth
 * chart carries and what is running at the instant read.
 */
import { MS_PER_DAY, norm360, signedDelta } from '../engine/angles';
import { COMBUST_ORB, GRAHA_KEYS, RASHIS, type GrahaKey } from '../engine/tables';
import type { Band } from './chartTables';
import { SEVEN_GRAHAS } from './chartTables';
import { d1Phrase, natalPlace, type BirthCharts } from './birthWords';
import { ASPECT_BY_ID } from './contactTables';
import { functionalRole } from './functionalRole';
import type { Reading } from './reading';
import { fixed, roundHalfUp } from './round';
import type { VimshopakaBand } from './vargas';
import { escapeRegExp, grahaName, ordinal, rashiName } from './words';

export interface Highlight {
  /** 1 (most important) to 6. */
  rank: number;
  tone: Band;
  title: string;
  detail: string;
  /** A learning topic key, kind and id joined by a colon. */
  learn: string;
}

export interface HighlightLists {
  birth: Highlight[];
  now: Highlight[];
}

/** The tone of a Vimshopaka band; the nodes' band has none. */
export const BAND_TONE: Readonly<Partial<Record<VimshopakaBand, Band>>> = Object.freeze({
  high: 'best',
  medium: 'good',
  little: 'mixed',
  lowest: 'worst',
});

/** A dasha with fewer days left than this shows its countdown. */
const COUNTDOWN_DAYS = 60;
/** The least impact of a contact that makes a highlight, and how many at most. */
const CONTACT_MIN_IMPACT = 55;
const CONTACTS_SHOWN = 3;
const BAD_YOGAS_SHOWN = 4;
const FAVOURABLE_YOGA = /mahapurusha|raja|dhana|gajakesari|viparita/i;
const NEECHA_BHANGA = /neecha bhanga/i;

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

function toneOf(charts: BirthCharts, key: GrahaKey, fallback: Band): Band {
  const band = charts.vargas.strength[key]?.band;
  return (band && BAND_TONE[band]) ?? fallback;
}

const rankOrder = (list: Highlight[]) => list.sort((a, b) => a.rank - b.rank);

function birthList(charts: BirthCharts, yogas: Reading['natalYogas']): Highlight[] {
  const { natal, vargas } = charts;
  const L = natal.lagnaSign;
  const out: Highlight[] = [];
  const add = (h: Highlight) => out.push(h);
  const name = grahaName;
  const place = (k: GrahaKey) => natalPlace(charts, k);
  const strength = (k: GrahaKey) => vargas.strength[k];
  const natalYogas = yogas ?? [];

  const lagnaLord = RASHIS[L].lord;
  add({
    rank: 1,
    tone: toneOf(charts, lagnaLord, 'mixed'),
    title: `Lagna lord ${name(lagnaLord)} in ${place(lagnaLord)}`,
    detail: `${capitalised(d1Phrase(charts, lagnaLord))} in the birth chart; Vimshopaka ${fixed(strength(lagnaLord)?.vimshopaka ?? 0, 1)} across the sixteen. The graha the whole chart answers to.`,
    learn: `graha:${lagnaLord}`,
  });

  for (const k of SEVEN_GRAHAS) {
    const role = functionalRole(k, L);
    if (role.label !== 'yogakaraka') continue;
    add({
      rank: 2,
      tone: toneOf(charts, k, 'good'),
      title: `Yogakaraka ${name(k)} in ${place(k)}`,
      detail: `Rules the ${role.houses.map(ordinal).join(' and ')} for ${rashiName(L)} lagna — an angle and a trine at once, the most favourable lordship a lagna gives. Here it is ${d1Phrase(charts, k)}.`,
      learn: `graha:${k}`,
    });
  }

  let atma: GrahaKey = SEVEN_GRAHAS[0];
  for (const k of SEVEN_GRAHAS) if (norm360(natal.grahas[k].lon) % 30 > norm360(natal.grahas[atma].lon) % 30) atma = k;
  add({
    rank: 4,
    tone: toneOf(charts, atma, 'mixed'),
    title: `Atmakaraka ${name(atma)}`,
    detail: `Furthest through its sign of the seven, at ${fixed(norm360(natal.grahas[atma].lon) % 30, 1)}° — Jaimini's significator of the self, in ${place(atma)}.`,
    learn: `graha:${atma}`,
  });

  for (const k of GRAHA_KEYS) {
    const dignity = vargas.byId.D1.grahas[k]?.dignity;
    if (dignity === 'exalted') {
      add({
        rank: 3,
        tone: 'best',
        title: `${name(k)} exalted, in ${place(k)}`,
        detail: `At its strongest by sign in the birth chart; dignified in ${strength(k)?.dignified.length ?? 0} of the sixteen charts.`,
        learn: `graha:${k}`,
      });
    } else if (dignity === 'debilitated') {
      // The detail also names the cancelling graha: only "<name> debilitated in" speaks of this one.
      const own = new RegExp(`\\b${escapeRegExp(name(k))} debilitated in\\b`);
      const bhanga = natalYogas.find((y) => NEECHA_BHANGA.test(y.name) && own.test(y.detail));
      if (bhanga) {
        add({
          rank: 3,
          tone: 'mixed',
          title: `${name(k)} debilitated, in ${place(k)} — with neecha bhanga`,
          detail: `Its debility is cancelled by the conditions of Neecha Bhanga: ${bhanga.detail}`,
          learn: `graha:${k}`,
        });
      } else {
        const again = (strength(k)?.debilitated ?? []).filter((id) => id !== 'D1');
        add({
          rank: 3,
          tone: 'worst',
          title: `${name(k)} debilitated, in ${place(k)}`,
          detail: `At its weakest by sign in the birth chart${again.length ? `, and debilitated again in ${again.join(', ')}` : ''}.`,
          learn: `graha:${k}`,
        });
      }
    }
  }

  if (vargas.lagnaVargottama) {
    add({
      rank: 3,
      tone: 'best',
      title: `Vargottama lagna — ${rashiName(L)}`,
      detail: 'The lagna is the same rashi in the D1 and the D9.',
      learn: 'concept:vargas',
    });
  }

  for (const k of GRAHA_KEYS) {
    const st = strength(k);
    if (!st) continue;
    if (st.vargottama) {
      add({
        rank: 4,
        tone: 'good',
        title: `${name(k)} vargottama`,
        detail: `In ${rashiName(natal.grahas[k].rashi.index)} in both the D1 and the D9 — reckoned as strong as its own sign.`,
        learn: 'concept:vargas',
      });
    }
    const dasha = st.schemes.dashavarga;
    if (dasha && dasha.count >= 4) {
      add({
        rank: 3,
        tone: 'best',
        title: `${name(k)} — ${dasha.name}`,
        detail: `Own sign, exaltation or moolatrikona in ${dasha.count} of the ten Dashavarga charts (${dasha.in.join(', ')}): a dignity the charts repeat.`,
        learn: 'concept:vargas',
      });
    }
    if (st.band === 'lowest' && st.vimshopaka !== null) {
      add({
        rank: 4,
        tone: 'worst',
        title: `${name(k)} weak across the vargas`,
        detail: `Vimshopaka ${fixed(st.vimshopaka, 1)} of 20 — little dignity in any of the sixteen.`,
        learn: 'concept:vargas',
      });
    }
  }

  const favourable = natalYogas.filter(
    (y) => y.tone === 'good' && FAVOURABLE_YOGA.test(`${y.group} ${y.name}`) && !NEECHA_BHANGA.test(y.name),
  );
  if (favourable.length) {
    add({
      rank: 5,
      tone: 'good',
      title: `Yogas: ${favourable.map((y) => y.name.replace(/ Yoga$/, '')).join(', ')}`,
      detail: `${favourable.length} of the birth chart's favourable named combinations — raja, dhana and the great ones. Each is in the yogas card on Personal with the rule that fired it.`,
      learn: `yoga:${favourable[0].id}`,
    });
  }

  for (const y of natalYogas.filter((y) => y.tone === 'bad').slice(0, BAD_YOGAS_SHOWN)) {
    add({ rank: 4, tone: 'bad', title: y.name, detail: y.detail, learn: `yoga:${y.id}` });
  }

  const vakri = SEVEN_GRAHAS.filter((k) => natal.grahas[k].retrograde);
  if (vakri.length) {
    add({
      rank: 6,
      tone: 'mixed',
      title: `Vakri at birth: ${vakri.map(name).join(', ')}`,
      detail: 'Retrograde when born — classically stronger for moving against their course, and turned inward.',
      learn: 'concept:retrograde',
    });
  }

  const sunLon = natal.grahas.sun.lon;
  const combust = GRAHA_KEYS.filter((k) => {
    const orb = COMBUST_ORB[k];
    return orb !== undefined && Math.abs(signedDelta(natal.grahas[k].lon - sunLon)) <= orb;
  });
  if (combust.length) {
    add({
      rank: 6,
      tone: 'bad',
      title: `Combust at birth: ${combust.map(name).join(', ')}`,
      detail: "Within the Sun's orb in the birth chart — their significations serve the Sun's and lose their own voice.",
      learn: 'concept:combust',
    });
  }
  return rankOrder(out);
}

function nowList(
  charts: BirthCharts,
  reading: Pick<Reading, 'dasha' | 'sadeSati' | 'kantaka' | 'natalHits' | 'contacts'>,
  at: Date,
): Highlight[] {
  const out: Highlight[] = [];
  const L = charts.natal.lagnaSign;
  for (const level of ['maha', 'antar'] as const) {
    const period = reading.dasha?.[level];
    if (!period) continue;
    const v = period.lord;
    const daysLeft = (period.end.getTime() - at.getTime()) / MS_PER_DAY;
    const countdown = daysLeft < COUNTDOWN_DAYS ? ` — ends in ${Math.max(0, roundHalfUp(daysLeft))} days` : '';
    const st = charts.vargas.strength[v];
    const score = st?.vimshopaka == null ? '—' : fixed(st.vimshopaka, 1);
    const title = st?.schemes.dashavarga?.name;
    const houses = functionalRole(v, L).houses;
    const rules = houses.length ? `It rules the ${houses.map(ordinal).join(' and ')} here.` : '';
    out.push({
      rank: level === 'maha' ? 1 : 2,
      tone: toneOf(charts, v, 'mixed'),
      title: `${grahaName(v)} ${level === 'maha' ? 'mahadasha' : 'antardasha'}${countdown}`,
      detail:
        `${grahaName(v)} sits in ${natalPlace(charts, v)}, ${d1Phrase(charts, v)}; across the vargas Vimshopaka ${score}${title ? `, ${title}` : ''}. ${rules}`.trim(),
      learn: 'concept:dasha',
    });
  }
  const ss = reading.sadeSati;
  if (ss.active) {
    out.push({
      rank: 2,
      tone: 'bad',
      title: `Sade Sati — ${ss.phase}`,
      detail: `Shani is ${ss.house === 1 ? 'over' : `${ordinal(ss.house)} from`} the natal Moon — the seven-and-a-half-year passage.`,
      learn: 'concept:sadesati',
    });
  }
  if (reading.kantaka.active) {
    out.push({
      rank: 3,
      tone: 'bad',
      title: `Kantaka Shani — the ${ordinal(reading.kantaka.house)} from the Moon`,
      detail: 'Shani in the 4th or 8th from the natal Moon.',
      learn: 'concept:kantaka',
    });
  }
  for (const hit of reading.natalHits) {
    if (!hit.returning) continue;
    out.push({
      rank: 3,
      tone: 'mixed',
      title: `${grahaName(hit.transit)} return`,
      detail: `${grahaName(hit.transit)} is back within ${fixed(hit.orb, 1)}° of where it stood at birth.`,
      learn: `graha:${hit.transit}`,
    });
  }
  const strong = (reading.contacts ?? []).filter((c) => c.impact >= CONTACT_MIN_IMPACT).slice(0, CONTACTS_SHOWN);
  for (const c of strong) {
    // "natal lagna", not "natal the lagna"; the reason is a sentence of its own
    const natalName = c.natal === 'lagna' ? 'lagna' : grahaName(c.natal);
    const reason = c.why[0] ? ` ${capitalised(c.why[0])}.` : '';
    out.push({
      rank: 4,
      tone: c.lean,
      title: `Transit ${grahaName(c.transit)} — ${ASPECT_BY_ID[c.kind].name} — natal ${natalName}`,
      detail: `${fixed(c.orb, 1)}° ${c.applying ? 'and closing' : 'and opening'}; impact ${c.impact}.${reason}`,
      learn: 'concept:contacts',
    });
  }
  return rankOrder(out);
}

/**
 * The birth and now highlights of a reading.
 * @param reading a Reading; natal, vargas, natalYogas, dasha, sadeSati, kantaka, natalHits and contacts are read
 * @param at the instant read, for the dasha countdowns
 * @returns both lists sorted by rank (ties in the order added); both empty without a natal chart or vargas
 */
export function collectHighlights(
  reading: Pick<Reading, 'natal' | 'vargas' | 'natalYogas' | 'dasha' | 'sadeSati' | 'kantaka' | 'natalHits' | 'contacts'>,
  at: Date,
): HighlightLists {
  const { natal, vargas } = reading;
  if (!natal || !vargas) return { birth: [], now: [] };
  const charts: BirthCharts = { natal, vargas };
  return { birth: birthList(charts, reading.natalYogas), now: nowList(charts, reading, at) };
}

/**
 * The bodies of the sky wheel.
 * @param map graha key → longitude in degrees, or → a record with lon
 * @returns {key, lon} in GRAHAS order, leaving out keys that are missing or not finite
 */
export function wheelBodies(map: Readonly<Record<string, unknown>> | null | undefined): { key: GrahaKey; lon: number }[] {
  const out: { key: GrahaKey; lon: number }[] = [];
  if (!map) return out;
  for (const key of GRAHA_KEYS) {
    const v = map[key];
    const lon = typeof v === 'number' ? v : typeof v === 'object' && v !== null ? (v as { lon?: unknown }).lon : undefined;
    if (typeof lon === 'number' && Number.isFinite(lon)) out.push({ key, lon });
  }
  return out;
}
