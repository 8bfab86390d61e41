/** What the Personal tab reads and the callbacks through which it changes state. */
import type { GenericReading, Reading } from '../../analysis';
import type { NextChange, TransitClockRow } from '../../engine';
import type { ChooserProfile } from './controlsMarkup';
import type { DashaOpen } from './dashaMarkup';

/** The dasha card's view: the running periods, or the whole life's. */
export type DashaMode = 'running' | 'life';

/** The context every learning topic opened from the tab carries. */
export interface PersonalLearnContext {
  /** Rashi index of house 1; null in the generic view. */
  lagnaSign: number | null;
  /** The reading instant as ISO text. */
  from: string;
}

export type LearnCall = (kind: string, id: string, ctx?: PersonalLearnContext) => void;

/** The options of the view without a profile. */
export interface GenericOptions {
  generic: GenericReading | null;
  clock: readonly TransitClockRow[];
  changes: readonly NextChange[];
  /** The reading instant. */
  now: Date;
  /** The frame's clock: the day scrubber counts its offsets from its local day. */
  present: Date;
  tz: string;
  profiles: readonly ChooserProfile[];
  onLearn?: LearnCall;
  showAspects?: boolean;
  onAspects?: (on: boolean) => void;
  dayOffset?: number;
  onScrub?: (days: number) => void;
  live?: boolean;
  onAddProfile?: () => void;
  onPickProfile?: () => void;
}

export interface PersonalOptions extends GenericOptions {
  reading: Reading<ChooserProfile & Reading['profile']> | null;
  activeId?: string | null;
  layer?: string;
  onLayer?: (layer: string) => void;
  areaMode?: string;
  balaMode?: string;
  onScoredMode?: (name: string, mode: string) => void;
  dashaMode?: DashaMode;
  /** Stored open rows; whole numbers or numeric text, null to follow the running period. */
  dashaOpen?: { maha: unknown; antar: unknown };
  onDasha?: (change: { mode?: DashaMode; open?: DashaOpen }) => void;
  onSendAi?: () => void;
  onEditProfile?: () => void;
  yogaTab?: string | null;
  onYogaTab?: (tab: string) => void;
  vargaAt?: number;
  onVargaAt?: (index: number) => void;
  onVargaAi?: () => void;
}
