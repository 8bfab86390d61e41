/** The transits topic: where a graha goes next, rashi by rashi, with dates, and its text helpers. */
import { GRAHAS, MS_PER_DAY, RASHIS, SIGN_STAY_HINTS, signTimeline, type SignStay } from '../engine';
import { MONTH_NAMES } from '../format/format';
import type { LearnContext, TimelineRow, Topic } from './topic';

/** Days in a mean month and a Julian year, for the stay lengths. */
const DAYS_PER_MONTH = 30.44;
const DAYS_PER_YEAR = 365.25;

/**
 * A date as day, short month and year in the computer's own zone: "5 Mar 2026".
 * @param d any valid date
 */
export function timelineDate(d: Date): string {
  return `${d.getDate()} ${MONTH_NAMES[d.getMonth()].slice(0, 3)} ${d.getFullYear()}`;
}

/**
 * How long a span holds: "45d" under 60 days, "3 months" under 400, else "2.5 years" or "12 years".
 * @param days length in days, rounded to whole days first
 */
export function stayLength(days: number): string {
  const d = Math.round(days);
  if (d < 60) return `${d}d`;
  if (d < 400) return `${Math.max(2, Math.round(d / DAYS_PER_MONTH))} months`;
  const years = d / DAYS_PER_YEAR;
  return `${years < 10 ? (Math.round(years * 10) / 10).toString() : Math.round(years)} years`;
}

/**
 * How far ahead something starts: "now" at zero or fewer whole days, else "in " and its `stayLength`.
 * @param days days from the reading instant
 */
export function awayText(days: number): string {
  return Math.round(days) <= 0 ? 'now' : `in ${stayLength(days)}`;
}

function readingInstant(ctx: LearnContext | null | undefined, nowMs: number): Date {
  const t = ctx && typeof ctx.from === 'string' ? Date.parse(ctx.from) : NaN;
  return new Date(Number.isFinite(t) ? t : nowMs);
}

function lagnaOf(ctx: LearnContext | null | undefined): number | null {
  const l = ctx?.lagnaSign;
  return typeof l === 'number' && Number.isInteger(l) && l >= 0 && l < 12 ? l : null;
}

function rashiName(sign: number): string {
  const r = RASHIS[sign];
  return r.en ? `${r.sa} · ${r.en}` : r.sa;
}

/** A stay entered against the graha's usual direction: backwards for a planet, forwards for a node (a loop). */
function loopsBack(s: SignStay, node: boolean): boolean {
  return s.retrograde !== null && s.retrograde !== node;
}

function stayNote(s: SignStay, node: boolean): string {
  const notes = loopsBack(s, node) ? [s.retrograde ? 'entered walking backwards' : 'entered moving forwards'] : [];
  for (const st of s.stations) notes.push(`turns ${st.state === 'Direct' ? 'direct' : 'retrograde'} ${timelineDate(st.date)}`);
  return notes.join(' · ');
}

/**
 * The topic of a graha's coming rashi stays: the present stay and the next 12.
 * @param id a graha key; anything else gives null
 * @param ctx the lagna gives each stay its house; `from` is the reading instant (else now)
 * @param nowMs the clock, ms since 1970
 * @returns null also when no ingress is found
 */
export function transitsTopic(id: string, ctx: LearnContext | null | undefined, nowMs: number = Date.now()): Topic | null {
  const graha = GRAHAS.find((g) => g.key === id);
  if (!graha) return null;
  const at = readingInstant(ctx, nowMs);
  const lagna = lagnaOf(ctx);
  const stays = signTimeline(graha.key, at, { count: 12 });
  if (stays.length === 0) return null;
  const house = (sign: number): number | null => (lagna === null ? null : ((((sign - lagna) % 12) + 12) % 12) + 1);
  // Counting repeated signs instead would also count the Moon closing its
  // circle as a retrograde loop, and each loop twice.
  const node = graha.key === 'rahu' || graha.key === 'ketu';
  const reentries = stays.filter((s) => loopsBack(s, node)).length;
  const timeline: TimelineRow[] = stays.map((s) => {
    const h = house(s.sign);
    return {
      when: s.current ? 'now' : timelineDate(s.from),
      away: s.current ? '' : awayText((s.from.getTime() - at.getTime()) / MS_PER_DAY),
      what: rashiName(s.sign),
      house: h === null ? '' : `H${h}`,
      held: s.days === null ? '' : stayLength(s.days),
      note: stayNote(s, node),
      current: s.current,
    };
  });
  const first = stays[0];
  const last = stays[stays.length - 1];
  const lastDate = timelineDate(last.from);
  const firstHouse = house(first.sign);
  const name = graha.en;
  const body = [
    `Every rashi ${name} enters between now and ${lastDate}, in order, with the date it arrives and how long it holds the sign.`,
    lagna === null
      ? 'No profile is loaded, so these are rashis rather than houses. Pick a profile and the same list gains the house each sign is for that chart.'
      : 'The house beside each rashi is that sign counted from this profile’s lagna, so the list reads as “and then it is working on this part of the chart”.',
  ];
  if (reentries > 0) {
    body.push(
      `${name} re-enters a rashi it has already left ${reentries === 1 ? 'once' : `${reentries} times`} in this span. That is a retrograde loop: it crosses the boundary, turns back, and crosses it again. ` +
        'The dates come from walking the ephemeris forward and watching for each crossing, not from projecting the present speed, which is the only way to catch a loop like this.',
    );
  }
  body.push('A date here is where the graha will be, and nothing more. Nothing about it says what any of it will feel like.');
  return {
    title: `${name} · what comes next`,
    sub: 'rashi by rashi, with dates',
    facts: [
      ['Now in', firstHouse === null ? rashiName(first.sign) : `${rashiName(first.sign)} · house ${firstHouse}`],
      ['Leaves', first.to ? timelineDate(first.to) : '—'],
      ['Typical stay', SIGN_STAY_HINTS[graha.key] ?? '—'],
      ['Shown', `${stays.length} stays, to ${lastDate}`],
    ],
    body,
    timeline,
  };
}
