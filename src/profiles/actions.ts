/**
 * The main application's four profile actions. Each change is a list of
 * profile operations (see profileOps), which the page applies to the record
 * as stored at that moment (another window may have stored changes since
 * this page started) and adopts the answer.
 */
import type { Place } from '../places/places';
import { nextStamp } from '../storage/clock';
import type { ProfileChange } from './profileForm';
import { putProfile, RECENT_MAX, type ProfileFields, type ProfileOp } from './profileOps';
import { newProfile, type Profile } from './profiles';

export { RECENT_MAX };

const listOf = (s: ProfileFields): Profile[] => (Array.isArray(s.profiles) ? s.profiles : []);

/**
 * The time of a change to a profile, from the stamp clock: now, but always
 * later than the version it changes and than every stamp issued here, so
 * that on a computer whose clock runs behind (or was set back) an edit still
 * counts as newer than the copy it was made on, wherever the copy came from;
 * a copy with a damaged stamp (1e16, say) orders below the edit (see stampOrder).
 * @param nowMs the clock, ms since 1970
 * @param p the profile as it stands before the change
 * @returns a stamp in ms since 1970, an exact integer
 */
export function changeTime(nowMs: number, p: Profile): number {
  return nextStamp([p.updatedAt], nowMs);
}

/**
 * The operation that lays a change over one profile as the page holds it and
 * sets its `updatedAt`.
 * @param change keys, or a function of the profile answering them
 * @param nowMs the change's time in ms since 1970 (see changeTime)
 * @returns no operation when no profile has the id (it was deleted meanwhile)
 */
export function patchOps(s: ProfileFields, id: string, change: ProfileChange, nowMs: number): ProfileOp[] {
  const p = listOf(s).find((q) => q.id === id);
  if (!p) return [];
  const keys = typeof change === 'function' ? change(p) : change;
  return [putProfile({ ...p, ...keys, id, updatedAt: changeTime(nowMs, p) })];
}

/** The operations that append a profile, make it active and put it first in `recent`. */
export const addedOps = (profile: Profile): ProfileOp[] => [putProfile(profile), { op: 'pick', id: profile.id }];

/**
 * The operation that removes a profile and records its tombstone; the first
 * remaining profile becomes active when the active one is gone. `recent` is left as is.
 * @param nowMs the deletion time in ms since 1970 (see changeTime)
 * @returns no operation with fewer than two profiles or an unknown id
 */
export function deletedOps(s: ProfileFields, id: string, nowMs: number): ProfileOp[] {
  const list = listOf(s);
  const gone = list.find((p) => p.id === id);
  if (list.length < 2 || !gone) return [];
  return [{ op: 'remove', id, at: changeTime(nowMs, gone) }];
}

/** What the profile dialog is opened with by the add action. */
export interface ProfileDialogRequest {
  profile: Profile;
  place: Place | null;
  at: Date;
  title: string;
  saveLabel: string;
  note: string;
  /** One edit of the unsaved profile. */
  onChange: (change: Partial<Profile>) => void;
  /** The save button. */
  onSave: () => void;
}

/** What the actions need from the main application; S is its record (the settings). */
export interface ProfileHost<S extends ProfileFields = ProfileFields> {
  /** The page's in-memory settings record. */
  settings(): S;
  /**
   * The save path: applies the operations to the stored record and adopts the
   * answer, then drops caches, schedules a sync and redraws (the Settings tab
   * too with `redrawSettings`); with `render: false` it stores only.
   */
  save(ops: readonly ProfileOp[], options?: { render?: boolean; redrawSettings?: boolean }): void;
  render(): void;
  refreshProfilePicker(): void;
  openProfileDialog(request: ProfileDialogRequest): void;
  /** The instant being read (for the dialog's chart preview). */
  readingInstant(): Date;
  /** The clock in ms since 1970. */
  now(): number;
}

/** Makes the profile active (an unknown id does nothing), stores, redraws and refreshes the picker. */
export function pickProfile<S extends ProfileFields>(host: ProfileHost<S>, id: string): void {
  if (!listOf(host.settings()).some((p) => p.id === id)) return;
  host.save([{ op: 'pick', id }], { render: false });
  host.render();
  host.refreshProfilePicker();
}

/** Lays the change over the profile, stamps it now and runs the save path. */
export function patchProfile<S extends ProfileFields>(
  host: ProfileHost<S>,
  id: string,
  change: ProfileChange,
  redrawSettings = false,
): void {
  const ops = patchOps(host.settings(), id, change, host.now());
  if (ops.length > 0) host.save(ops, { redrawSettings });
}

/** Opens the dialog on an unsaved "Profile N"; only its save button adds it. */
export function addProfile<S extends ProfileFields>(host: ProfileHost<S>): void {
  const count = listOf(host.settings()).length;
  let draft = newProfile(`Profile ${count + 1}`, host.now());
  host.openProfileDialog({
    profile: draft,
    place: host.settings().place,
    at: host.readingInstant(),
    title: 'New profile',
    saveLabel: 'Add profile',
    note: 'Nothing is added until you press Add profile.',
    onChange: (change) => {
      draft = { ...draft, ...change, id: draft.id, updatedAt: host.now() };
    },
    onSave: () => {
      const profile = draft;
      host.save(addedOps(profile), { redrawSettings: true });
    },
  });
}

/** Deletes the profile and records its tombstone; with fewer than two profiles nothing happens. */
export function deleteProfile<S extends ProfileFields>(host: ProfileHost<S>, id: string): void {
  const ops = deletedOps(host.settings(), id, host.now());
  if (ops.length > 0) host.save(ops, { redrawSettings: true });
}
