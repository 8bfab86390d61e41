/**
 * Filtering the contact list for display, and summing a day's contacts into
 * one figure with a tone and a lean.
 */
import { bandOf } from './chart';
import type { Band } from './chartTables';
import { ASPECT_IDS, SUMMARY_GAIN, SUMMARY_LEAN_THRESHOLDS, SUMMARY_PIVOT, type AspectId } from './contactTables';
import type { Contact } from './contacts';
import { roundHalfUp } from './round';

export type SummaryBand = 'heavy' | 'marked' | 'usual' | 'light';

export interface ContactSummary {
  /** 0–100. */
  impact: number;
  band: SummaryBand;
  tone: number;
  lean: Band;
  count: number;
  counts: Record<Band, number>;
  strongest: Contact | null;
}

/**
 * The contacts of the chosen kinds, without the transit Moon's when moon is false.
 * @param list the contacts (missing counts as empty)
 * @param options kinds (default all five aspect ids) and moon (default true)
 * @returns the kept contacts in their order
 */
export function filterContacts(
  list: readonly Contact[] | null | undefined,
  options: { kinds?: readonly AspectId[]; moon?: boolean } = {},
): Contact[] {
  const { kinds = ASPECT_IDS, moon = true } = options;
  return (list ?? []).filter((c) => kinds.includes(c.kind) && (moon || c.transit !== 'moon'));
}

/**
 * The band of a day's summary impact.
 * @returns "heavy" from 72, "marked" from 57, "usual" from 40, else "light"
 */
export function summaryBand(impact: number): SummaryBand {
  if (impact >= 72) return 'heavy';
  if (impact >= 57) return 'marked';
  return impact >= 40 ? 'usual' : 'light';
}

/**
 * One figure for a list of contacts from its three strongest, with the
 * impact-weighted tone and the tally of leans.
 * @returns the summary; an empty list reads 0, "light", "mixed"
 */
export function contactSummary(list: readonly Contact[]): ContactSummary {
  const counts: Record<Band, number> = { best: 0, good: 0, mixed: 0, bad: 0, worst: 0 };
  if (!list.length) return { impact: 0, band: 'light', tone: 0, lean: 'mixed', count: 0, counts, strongest: null };
  const ranked = [...list].sort((a, b) => b.impact - a.impact);
  const top = (i: number) => ranked[i]?.impact ?? 0;
  const s = 0.5 * top(0) + 0.3 * top(1) + 0.2 * top(2);
  const impact = Math.max(0, Math.min(100, roundHalfUp(50 + SUMMARY_GAIN * (s - SUMMARY_PIVOT))));
  let weighted = 0;
  let total = 0;
  for (const c of list) {
    weighted += c.tone * c.impact;
    total += c.impact;
    counts[c.lean] += 1;
  }
  const tone = total > 0 ? weighted / total : 0;
  return {
    impact,
    band: summaryBand(impact),
    tone,
    lean: bandOf(tone, SUMMARY_LEAN_THRESHOLDS),
    count: list.length,
    counts,
    strongest: ranked[0],
  };
}
