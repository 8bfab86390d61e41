/**
 * Which festivals and observances a calendar day lists, from its sunrise
 * tithi, its lunar month, the tithis at the observance times, the tithis no
 * sunrise touches, and the Sun's change of sign.
 */
import {
  EKADASHI_NOTE,
  FESTIVALS,
  FIFTEENTH_OBSERVANCE,
  MAKARA_INDEX,
  MAKARA_SANKRANTI_NOTE,
  SANKRANTI_NOTE,
  type ObservanceTime,
} from './festivals';
import { festivalTithiIndex, type LunarMonth, type ShortTithi } from './lunarMonth';
import type { RashiPlacement } from './sky';

export type FestivalKind = 'festival' | 'observance' | 'sankranti';

export interface FestivalEntry {
  name: string;
  note: string;
  kind: FestivalKind;
  /** the observance time key, for kind "festival" only */
  at?: ObservanceTime;
  /** listed only because its tithi begins after the day's sunrise and ends before the next */
  skipped?: true;
}

/** A short tithi taken at an observance time. */
export interface TimedTithi extends ShortTithi {
  time: Date;
}

/** A tithi that no sunrise touches, with the lunar month it belongs to (null without one). */
export interface SkippedTithi extends ShortTithi {
  masaIndex: number | null;
  /** that month is adhika (false without a month) */
  masaAdhika: boolean;
}

/** The sign the Sun entered, as its `RASHIS` row with its index. */
export type SignEntered = Pick<RashiPlacement, 'index' | 'sa' | 'en' | 'lord' | 'glyph'>;

export interface FestivalInput {
  /** the tithi at sunrise */
  t: ShortTithi;
  masa: LunarMonth | null;
  sunSignChanged: SignEntered | null;
  at: Record<ObservanceTime, TimedTithi>;
  skipped: readonly SkippedTithi[];
  /**
   * The tithi at an observance time of the calendar day before, taken at that
   * day's own instant (its own sunrise, sunset and next sunrise). Asked only
   * for a festival whose tithi held at sunrise and ended before its time.
   */
  before: (u: ObservanceTime) => ShortTithi;
}

/**
 * The festival entries of one day, in `FESTIVALS` order, then Ekadashi, then
 * Purnima or Amavasya, then Sankranti. A festival is listed when its tithi
 * holds at its observance time in its month, when it is a skipped tithi of this
 * day, or when its tithi held at sunrise but ended before the observance time
 * and did not hold at that time on the day before, taken at that day's own
 * instant (sunsets and sunrises drift by minutes from day to day, and a 06:00
 * fallback day across a change of summer time lasts 23 or 25 hours: the
 * instant 24 hours back would miss a tithi that began in between on both days,
 * or list it on both). Festivals are held in the nija
 * month: no row matches a day or a skipped tithi of an adhika month, while the
 * tithi observances and the Sankranti are listed in every month. The
 * Ekadashi, Purnima and Amavasya observances go by the sunrise tithi and by
 * the tithis this day skips, so no paksha goes without them.
 * @param input the day's sunrise tithi, month, observance tithis, skipped tithis, sign change and the day before's tithis
 * @throws what input.before throws
 */
export function festivalsOn(input: FestivalInput): FestivalEntry[] {
  const { t, masa, sunSignChanged, at, skipped, before } = input;
  const out: FestivalEntry[] = [];
  if (masa) {
    for (const [i, p, n, name, note, time] of FESTIVALS) {
      const u: ObservanceTime = time || 'sunrise';
      const f = at[u];
      const g = festivalTithiIndex(p, n);
      const w = skipped.some((s) => s.masaIndex === i && !s.masaAdhika && s.paksha === p && s.withinPaksha === n);
      let held: boolean;
      if (masa.index !== i || masa.adhika) {
        held = false;
      } else {
        const k = t.index === g && f.index === (g + 1) % 30 && before(u).index !== g;
        held = f.index === g || k;
      }
      if (held) out.push({ name, note, kind: 'festival', at: u });
      else if (w) out.push({ name, note, kind: 'festival', at: u, skipped: true });
    }
  }
  // A tithi that begins and ends between two sunrises is observed on the day whose span holds it.
  const held = [t, ...skipped];
  const mark = (s: ShortTithi) => (s === t ? {} : { skipped: true as const });
  for (const s of held) {
    if (s.withinPaksha === 11) out.push({ name: `${s.paksha} Ekadashi`, note: EKADASHI_NOTE, kind: 'observance', ...mark(s) });
  }
  for (const s of held) {
    if (s.withinPaksha !== 15) continue;
    const o = FIFTEENTH_OBSERVANCE[s.paksha];
    out.push({ name: o.name, note: o.note, kind: 'observance', ...mark(s) });
  }
  if (sunSignChanged) {
    const note = sunSignChanged.index === MAKARA_INDEX ? MAKARA_SANKRANTI_NOTE : SANKRANTI_NOTE;
    out.push({ name: `${sunSignChanged.sa} Sankranti`, note, kind: 'sankranti' });
  }
  return out;
}
