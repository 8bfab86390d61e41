/**
 * The computer's zone as the page's Intl resolves it, asked once per task:
 * every key and zone one render builds shares one answer, and the next task
 * asks again, so a change of the computer's zone is seen at once.
 */
import { systemTimeZone } from '../places/places';

let asked: string | null = null;

/** The computer's IANA zone, or "UTC" when Intl names none. */
export function computerZone(): string {
  if (asked === null) {
    asked = systemTimeZone() || 'UTC';
    queueMicrotask(() => (asked = null));
  }
  return asked;
}
