/**
 * The chart context for a language model: everything read for a person at
 * one moment, as one Markdown text to paste into an assistant, with rules
 * that keep it from recomputing the positions. Pure: the text is built from
 * the records it is given, and nothing is sent anywhere.
 */
import { fixed, grahaLabel, houseFrom, ordinal, type DetectedYoga } from '../../analysis';
import {
  GRAHA_KEYS,
  RASHIS,
  formatDegMin,
  type DayTimes,
  type GrahaKey,
  type NakshatraPlacement,
  type NatalChart,
  type NextChange,
  type PanchangLimbs,
  type RashiPlacement,
  type RunningDasha,
  type SkySnapshot,
  type VedicDay,
} from '../../engine';
import { dayMonYear, time, weekdayDate, wrapText, formatterFor } from '../../format/format';
import { dayNote, sunTimes } from '../../format/polarDay';
import { shownDay } from '../../format/shownDay';
import { offsetAt } from '../../places/places';

/** The width the text wraps at; table rows are never wrapped. */
export const CONTEXT_WRAP = 78;

/** The person's record as the context reads it. */
export interface ContextProfile {
  name?: string | null;
  lagnaSign?: number;
  moonSign?: number;
  birth?: { date?: string | null; time?: string | null; lat?: number | null; lon?: number | null; place?: string | null } | null;
}

/** The parts of a person's reading that the context reads. */
export interface ContextReading {
  profile: ContextProfile;
  natal: NatalChart | null;
  dasha: RunningDasha | null;
  natalYogas: readonly DetectedYoga[] | null;
  transitYogas: readonly DetectedYoga[];
  sadeSati: { active: boolean; phase?: string; house: number };
  kantaka: { active: boolean; house: number };
}

/** What the frame passes to `composeChartContext`. */
export interface AiContextInput {
  p: ContextReading;
  snap: SkySnapshot;
  d: DayTimes | null;
  /** The reading instant. */
  now: Date;
  /** The place's zone, in which every date and time is written. */
  tz: string;
  changes?: readonly NextChange[] | null;
  /** False while a date other than today is previewed. */
  live: boolean;
  place: { name: string; lat: number; lon: number; tz: string } | null;
  panchang: PanchangLimbs | null;
}

/** A graha as a row reads it: a sky position, or a natal graha (which has no dignity or combustion). */
export interface RowGraha {
  key: GrahaKey;
  rashi: RashiPlacement;
  nakshatra: NakshatraPlacement;
  speed?: number;
  retrograde?: boolean;
  dignity?: string | null;
  combustion?: { separation: number } | null;
}

const DASH = '—';

/**
 * A zone's offset from UTC at an instant, as hours (with minutes when not whole).
 * @returns "+5:30", "+0", "-5", or "?" without a zone or for one the platform rejects
 */
export function utcOffsetText(tz: string | null | undefined, at: Date): string {
  if (!tz) return '?';
  let minutes: number;
  try {
    minutes = offsetAt(tz, at.getTime());
  } catch {
    return '?';
  }
  const abs = Math.abs(minutes);
  const h = Math.floor(abs / 60);
  const m = abs % 60;
  return `${minutes < 0 ? '-' : '+'}${h}${m ? `:${String(m).padStart(2, '0')}` : ''}`;
}

/**
 * A Markdown table: the head row, the separator row, then the rows.
 * @param heads column titles
 * @param rows rows already written ("| … |")
 */
export function markdownTable(heads: readonly string[], rows: readonly string[]): string[] {
  return [`| ${heads.join(' | ')} |`, `|${heads.map(() => '---').join('|')}|`, ...rows];
}

/**
 * One graha as a table row: name, rashi, degree, nakshatra and pada, house
 * from the lagna sign, with motion its daily speed, and its condition.
 * @param lagnaSign rashi index 0–11 of house 1
 */
export function contextGrahaRow(g: RowGraha, lagnaSign: number, withMotion: boolean): string {
  const cond: string[] = [];
  if (g.retrograde || g.key === 'rahu' || g.key === 'ketu') cond.push('retrograde');
  if (g.dignity) cond.push(g.dignity);
  if (g.combustion) cond.push(`combust (${fixed(g.combustion.separation, 1)}° from the Sun)`);
  const cells = [
    grahaLabel(g.key),
    `${g.rashi.sa} (${g.rashi.en})`,
    formatDegMin(g.rashi.deg),
    `${g.nakshatra.name} pada ${g.nakshatra.pada}`,
    ordinal(houseFrom(lagnaSign, g.rashi.index)),
  ];
  if (withMotion) {
    const speed = g.speed ?? 0;
    cells.push(`${speed >= 0 ? '+' : ''}${fixed(speed, 3)}°/day`);
  }
  cells.push(cond.length ? cond.join(', ') : DASH);
  return `| ${cells.join(' | ')} |`;
}

/**
 * The yogas as bullets: name, group and tone, what the detection found, the rule.
 * @returns the lines; "_None detected._" for an empty or missing list
 */
export function yogaBullets(yogas: readonly DetectedYoga[] | null | undefined): string[] {
  if (!yogas || !yogas.length) return ['_None detected._'];
  return yogas.map((y) => `- **${y.name}** (${y.group}, ${y.tone}) — detected because: ${y.detail}. Rule: ${y.rule}`);
}

function grahaRows(grahas: Partial<Record<GrahaKey, RowGraha>>, lagnaSign: number, withMotion: boolean): string[] {
  return GRAHA_KEYS.flatMap((k) => {
    const g = grahas[k];
    return g ? [contextGrahaRow(g, lagnaSign, withMotion)] : [];
  });
}

const latLon = (lat: number, lon: number) => `${lat.toFixed(2)}°, ${lon.toFixed(2)}°`;

function personLines(p: ContextReading, L: number): string[] {
  const prof = p.profile;
  const name = prof.name || DASH;
  if (!p.natal) {
    return [
      `- Name: ${name}`,
      `- Lagna (ascendant): **${RASHIS[L].sa}**, entered by hand.`,
      '- No birth date, time or place is recorded, so there is **no birth chart, no dasha and no natal yoga** below. Treat anything that would need them as unknown rather than estimating it.',
    ];
  }
  const n = p.natal;
  const b = prof.birth ?? {};
  let born = `- Born: ${b.date || DASH}`;
  if (b.time) born += ` at ${b.time}`;
  if (b.place) born += `, ${b.place}`;
  if (typeof b.lat === 'number' && typeof b.lon === 'number') born += ` (${latLon(b.lat, b.lon)})`;
  const lagna = RASHIS[n.lagnaSign];
  return [
    `- Name: ${name}`,
    born,
    `- Lagna (ascendant): **${lagna.sa} (${lagna.en})** ${formatDegMin(n.lagnaDeg)}, lord ${grahaLabel(lagna.lord)}`,
    `- Janma rashi (natal Moon sign): **${RASHIS[n.moonSign].sa}**, nakshatra ${n.moonNakshatra} (lord ${grahaLabel(n.moonNakshatraLord)})`,
  ];
}

function birthChartLines(p: ContextReading, tz: string): string[] {
  const n = p.natal;
  if (!n) return [];
  const out = [
    '## Birth chart',
    '',
    ...markdownTable(['Graha', 'Rashi', 'Degree', 'Nakshatra', 'House', 'Condition'], grahaRows(n.grahas, n.lagnaSign, false)),
    '',
    '### Yogas in the birth chart',
    ...yogaBullets(p.natalYogas),
    '',
  ];
  if (p.dasha) {
    out.push('### Vimshottari dasha running now', '');
    const levels = [
      ['Mahadasha', p.dasha.maha],
      ['Antardasha', p.dasha.antar],
      ['Pratyantardasha', p.dasha.pratyantar],
    ] as const;
    for (const [name, period] of levels) {
      if (period) out.push(`- **${name}: ${grahaLabel(period.lord)}** — ${dayMonYear(period.start, tz)} to ${dayMonYear(period.end, tz)}`);
    }
    out.push('');
  }
  return out;
}

/** The sunrise and sunset, with what a day near the polar circles says of them. */
function sunLine(day: VedicDay, now: Date, tz: string): string {
  const { rise, set } = sunTimes(day, shownDay(day, now, tz), tz);
  const note = dayNote(day, now, tz);
  if (rise === DASH && set === DASH && note) return note;
  const both = `Sunrise ${rise}, sunset ${set}`;
  return note ? `${both}. ${note}` : both;
}

function skyLines(input: AiContextInput): string[] {
  const { now, tz, place, d, panchang } = input;
  const year = formatterFor(tz, { year: 'numeric' }).format(now);
  const offset = utcOffsetText(place?.tz ?? null, now);
  const out = ['## The sky at the moment being read', ''];
  out.push(
    `- Moment: **${weekdayDate(now, tz)} ${year}, ${time(now, tz)}** (local time, UTC${offset})${input.live ? '' : ' — a date being previewed, not the present moment'}`,
  );
  out.push(place ? `- Place: ${place.name || DASH} (${latLon(place.lat, place.lon)}, UTC${offset})` : `- Place: ${DASH}`);
  if (d?.day) out.push(`- ${sunLine(d.day, now, tz)}`);
  if (panchang) {
    const { tithi, nakshatra, yoga, karana, vara } = panchang;
    out.push(
      `- Panchang: tithi **${tithi.paksha} ${tithi.name}**, nakshatra **${nakshatra.name}**, yoga **${yoga.name}**, karana **${karana.name}**, vara **${vara.sa}**`,
    );
  }
  if (d?.hora) out.push(`- Hora running now: ${grahaLabel(d.hora.lord)}`);
  out.push('');
  return out;
}

function changeLine(c: NextChange, tz: string): string {
  const what =
    c.type === 'ingress'
      ? `enters ${RASHIS[c.toSign].sa}${c.retrograde ? ' (retrograde)' : ''}`
      : `turns ${c.state === 'Direct' ? 'direct' : 'retrograde'}`;
  return `- ${grahaLabel(c.graha)} ${what} on ${dayMonYear(c.date, tz)}`;
}

/** Wraps every line over 78 characters but table rows; bullets continue indented by two blanks. */
function wrapLines(lines: readonly string[]): string[] {
  return lines.flatMap((l) => {
    if (l.startsWith('|') || l.length <= CONTEXT_WRAP) return [l];
    return wrapText(l, CONTEXT_WRAP, l.startsWith('- ') ? '  ' : '').split('\n');
  });
}

/**
 * The chart context of a reading at a moment, as Markdown text.
 * @returns the text, ending with "My question: " (its blank kept, no line feed)
 */
export function composeChartContext(input: AiContextInput): string {
  const { p, snap, tz } = input;
  const L = p.natal ? p.natal.lagnaSign : Number.isInteger(p.profile.lagnaSign) ? (p.profile.lagnaSign as number) : 0;
  const sade = p.sadeSati;
  const lines = [
    '# Vedic (sidereal) chart context',
    '',
    `The positions below are **already calculated** and are **sidereal**, using the Lahiri (Chitrapaksha) ayanamsa of ${snap.ayanamsa.toFixed(4)}° for this moment, with **whole-sign houses**. Do not convert them to tropical, and do not recompute them from the date — they come from an ephemeris and will not match a figure worked out from memory. Degrees are within the sign.`,
    '',
    '## The person',
    '',
    ...personLines(p, L),
    '',
    ...birthChartLines(p, tz),
    ...skyLines(input),
    p.natal
      ? "_Houses below are counted from the birth lagna, so this is the transit read into the person's own chart._"
      : '_Houses below are counted from the lagna entered by hand._',
    '',
    ...markdownTable(['Graha', 'Rashi', 'Degree', 'Nakshatra', 'House', 'Motion', 'Condition'], grahaRows(snap.grahas, L, true)),
    '',
    '### Yogas in the transit chart',
    ...yogaBullets(p.transitYogas),
    '',
    '### Saturn relative to the natal Moon',
    sade.active
      ? `- Sade Sati is running — **${sade.phase}** phase (Saturn in the ${ordinal(sade.house)} from the natal Moon).`
      : '- Sade Sati is not running.',
    ...(p.kantaka.active ? [`- Kantaka Shani is running (Saturn in the ${ordinal(p.kantaka.house)} from the natal Moon).`] : []),
    '',
  ];
  const changes = input.changes ?? [];
  if (changes.length) lines.push('### Next change for each graha', '', ...changes.map((c) => changeLine(c, tz)), '');
  lines.push(
    '## How to use this',
    '',
    `- Work from the positions above. Do not recalculate them, and do not silently switch to tropical signs — the two differ by roughly ${Math.round(snap.ayanamsa)}° and every sign placement here would change.`,
    "- Houses are whole-sign: the lagna's whole rashi is the 1st house, the next rashi the 2nd, and so on. There are no cusps to interpolate.",
    '- Say which placement you are reasoning from, so the answer can be checked against the tables rather than taken on trust.',
    '- Where a classical source would disagree with another, say so instead of picking one silently.',
    '- Do not predict specific events, dates, health outcomes or deaths. Describe what the chart carries and what the classical significations of these placements are.',
    '',
    '---',
    '',
    'My question: ',
  );
  return wrapLines(lines).join('\n');
}
