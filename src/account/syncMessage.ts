/**
 * What the page says of a sync: the loud message of one "Sync now", and the
 * Account modal's note of the profiles that stay on this device.
 */
import { joinAnd } from '../lib/text';
import { RECORD_FAULTS, type HeldBack } from './syncRecords';

/** Counts of one sync over all of its exchanges. */
export interface SyncCounts {
  /** how many sent records the service applied */
  pushed: number;
  /** how many records were sent */
  sent: number;
  /** how many sent records the next sync sends again, the service having not applied them */
  resend: number;
  /** how many records were received and taken */
  pulled: number;
  /** how many received records could not be read and were left out */
  unreadable: number;
}

const counted = (n: number, one: string, many: string): string => `${n} ${n === 1 ? one : many}`;

/**
 * The loud message of a sync: "Synced — …" or "Already up to date.", and
 * what did not go as it should: changes the service did not apply (they go
 * again) and received records that could not be read (left out).
 */
export function syncMessage(t: SyncCounts): string {
  const short = t.resend > 0;
  const sent = short ? `${t.pushed} of ${t.sent}` : `${t.pushed}`;
  const parts = [t.pushed || t.pulled || short || t.unreadable ? `Synced — ${sent} sent, ${t.pulled} received.` : 'Already up to date.'];
  if (short) parts.push(`The service did not apply every change, so the next sync sends ${t.resend} again.`);
  if (t.unreadable) {
    const records = counted(t.unreadable, 'received record', 'received records');
    parts.push(`${records} could not be read and ${t.unreadable === 1 ? 'was' : 'were'} skipped.`);
  }
  return parts.join(' ');
}

/**
 * The note of the local profiles and deletions that are not synced because
 * another device could not read them, with why; null when every one travels.
 */
export function heldBackNote(held: HeldBack): string | null {
  const n = held.profiles.length + held.deletions.length;
  if (n === 0) return null;
  const what: string[] = [];
  if (held.profiles.length) what.push(counted(held.profiles.length, 'profile', 'profiles'));
  if (held.deletions.length) what.push(counted(held.deletions.length, 'deletion', 'deletions'));
  const why = joinAnd([...new Set([...held.profiles, ...held.deletions])].map((f) => RECORD_FAULTS[f]));
  const one = n === 1;
  return `${joinAnd(what)} ${one ? 'is' : 'are'} not synced: other devices could not read ${one ? 'it' : 'them'} as stored (${why}). ${one ? 'It stays' : 'They stay'} on this device as ${one ? 'it is' : 'they are'}.`;
}
