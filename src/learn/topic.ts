/** The record every explanation of the learning panel is drawn from. */

/** One row of a transits timeline: one stay of a graha in a rashi. */
export interface TimelineRow {
  /** "now" for the present stay, else the date the stay starts */
  when: string;
  /** how far ahead the stay starts ("in 3 months"); empty for the present stay */
  away: string;
  /** the rashi's name */
  what: string;
  /** "H" and the house from the lagna; empty without one */
  house: string;
  /** how long the stay holds the sign; empty for the last, open stay */
  held: string;
  /** stations and a backwards entry; may be empty */
  note: string;
  /** true on the present stay */
  current: boolean;
}

/** One explanation. Every text is plain text, escaped when drawn. */
export interface Topic {
  title: string;
  /** one-line subtitle; may be empty */
  sub: string;
  /** [label, value] pairs; labels may repeat */
  facts?: readonly (readonly [string, string])[];
  /** at least one paragraph */
  body: readonly string[];
  /** only on the generated transits topics */
  timeline?: readonly TimelineRow[];
}

/** What a topic is read against: the lagna of the profile being read and the instant being read. */
export interface LearnContext {
  /** rashi index 0 to 11 of house 1, or null without a profile */
  lagnaSign: number | null;
  /** the instant being read, ISO 8601 text */
  from: string;
}

/** A fact pair, typed for the tables. */
export type Fact = readonly [string, string];
