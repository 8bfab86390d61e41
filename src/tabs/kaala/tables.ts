/** Fixed texts of the Kaala tab and its month calendar. */
import type { DialMode } from '../../drawings/dayDial';

/** The dial's modes with their button labels, in button order. */
export const DIAL_MODES: readonly { readonly mode: DialMode; readonly label: string }[] = Object.freeze([
  Object.freeze({ mode: 'hora' as const, label: 'Hora' }),
  Object.freeze({ mode: 'choghadiya' as const, label: 'Choghadiya' }),
  Object.freeze({ mode: 'kaal' as const, label: 'Kaal' }),
]);

/** The dial card's title per mode. */
export const DIAL_TITLES: Readonly<Record<DialMode, string>> = Object.freeze({
  hora: 'Hora · 24 of the Vedic day',
  choghadiya: 'Choghadiya · 8 by day, 8 by night',
  kaal: 'Kaal windows across the daylight',
});

/** Column heads of the month grid; weeks start on Monday. */
export const WEEKDAY_HEADS: readonly string[] = Object.freeze(['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']);
