/**
 * The yoga catalogue and its detection over a chart.
 */
import type { YogaChart } from './yogaChart';
import { YOGA_DETECT, type YogaDetect } from './yogaRules';
import { YOGA_TEXTS, type YogaText, type YogaTone } from './yogaTexts';

export interface YogaRule extends YogaText {
  readonly detect: YogaDetect;
}

export interface DetectedYoga extends YogaRule {
  /** What the detection found. */
  detail: string;
}

/** The 49 yogas in catalogue order, each with its detection. */
export const YOGA_CATALOGUE: readonly YogaRule[] = Object.freeze(YOGA_TEXTS.map((t) => Object.freeze({ ...t, detect: YOGA_DETECT[t.id] })));

const BY_ID = new Map(YOGA_CATALOGUE.map((y) => [y.id, y]));
const TONE_ORDER: Readonly<Record<YogaTone, number>> = { good: 0, mixed: 1, bad: 2 };

/**
 * A catalogue entry by id.
 * @returns the rule, or null for an unknown id
 */
export function yogaById(id: string): YogaRule | null {
  return BY_ID.get(id) ?? null;
}

/**
 * Every yoga that holds in a chart; each rule runs on its own, and one that
 * fails (a graha missing, say) counts as no match.
 * @param chart from yogaChart
 * @returns the matches, good before mixed before bad, then by name
 */
export function detectYogas(chart: YogaChart): DetectedYoga[] {
  const found: DetectedYoga[] = [];
  for (const rule of YOGA_CATALOGUE) {
    let detail: string | null;
    try {
      detail = rule.detect(chart);
    } catch {
      detail = null;
    }
    if (detail) found.push({ ...rule, detail });
  }
  return found.sort((a, b) => TONE_ORDER[a.tone] - TONE_ORDER[b.tone] || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}
