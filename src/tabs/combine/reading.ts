/** The composed combination reading and the selection it is composed from. */
import type { NaturalRelation } from '../../analysis';
import type { GrahaKey } from '../../engine';
import type { CombineSelection } from './selection';
import type { Dignity } from './tables';

/** One line of a reading; `text` may hold runs between "**" marks. */
export interface ReadingLine {
  text: string;
  /** A topic key (kind:id); absent on lines that open no topic. */
  learn?: string;
}

export interface ReadingSection {
  id: string;
  title: string;
  lines: ReadingLine[];
  note?: string;
}

/** How one selected graha is placed. */
export interface CombineCondition {
  key: GrahaKey;
  /** The dignity by the chart's sign, or null without a sign (always for a node). */
  auto: Dignity | null;
  /** The dignity in force: the one chosen by hand, else `auto`. */
  dignity: Dignity | null;
  manual: boolean;
  retro: boolean;
}

/** How each of two grahas regards the other by nature. */
export interface PairRegard {
  a: GrahaKey;
  b: GrahaKey;
  ab: NaturalRelation;
  ba: NaturalRelation;
}

export interface ReadingLink {
  learn: string;
  label: string;
}

/** The reading of a selection without a valid graha. */
export interface EmptyCombinationReading {
  headline: string;
  sections: ReadingSection[];
  caveats: string[];
  empty: true;
}

export interface ComposedCombinationReading {
  headline: string;
  /** "effects" first. */
  sections: ReadingSection[];
  caveats: string[];
  empty: false;
  effects: ReadingLine[];
  conds: CombineCondition[];
  pairs: PairRegard[];
  nature: Partial<Record<GrahaKey, 'benefic' | 'malefic'>>;
  links: ReadingLink[];
  /** Rashi index 0–11 of the chosen house for the lagna, or null. */
  sign: number | null;
  /** Degrees apart used, 0–30, or null. */
  apart: number | null;
}

export type CombinationReading = EmptyCombinationReading | ComposedCombinationReading;

/** What `composeCombination` reads: the selection as `readSelection` answers it, with the chart's lagna. */
export interface CombinationInput extends CombineSelection {
  /** The chart's lagna, rashi 0–11, or null without a chart. */
  lagnaSign: number | null;
}
