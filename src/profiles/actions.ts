/**
 * The main application's four profile actions. Each change is written as a
 * pure function of the record that holds the profiles (the settings), so the
 * page applies it to the record as stored at that moment (another window may
 * have stored changes since this page started) and adopts the answer.
 */
import type { Place } from '../places/places';
import type { StoredChange } from '../storage/storage';
import type { ProfileChange } from './profileForm';
import { addTombstone, newProfile, type Profile, type Tombstone } from './profiles';

/** The fields of the stored record that the profile actions read and change; the settings extend them. */
export interface ProfileFields {
  profiles: Profile[] | null;
  activeProfile: string | null;
  /** ids of the profiles picked last, newest first */
  recent: string[];
  tombstones: Tombstone[];
  /** where the user is: the place a new profile's dialog starts from */
  place: Place | null;
}

/** How many recently picked profile ids are kept. */
export const RECENT_MAX = 8;

const listOf = (s: ProfileFields): Profile[] => (Array.isArray(s.profiles) ? s.profiles : []);

function withRecent(recent: readonly string[] | undefined, id: string): string[] {
  return [id, ...(recent ?? []).filter((r) => r !== id)].slice(0, RECENT_MAX);
}

/**
 * The record with the profile made active and its id first in `recent`.
 * @returns the same record when no profile has the id
 */
export function withPick<S extends ProfileFields>(s: S, id: string): S {
  if (!listOf(s).some((p) => p.id === id)) return s;
  return { ...s, activeProfile: id, recent: withRecent(s.recent, id) };
}

/**
 * The time of a change to a profile: now, but always later than the version
 * it changes, so that on a computer whose clock runs behind an edit still
 * counts as newer than the copy it was made on (wherever the copy came from).
 * @param nowMs the clock, ms since 1970
 * @param p the profile as it stands before the change
 */
export function changeTime(nowMs: number, p: Profile): number {
  return Math.max(nowMs, (p.updatedAt ?? 0) + 1);
}

/**
 * The record with the change laid over one profile and its `updatedAt` set.
 * @param change keys, or a function of the profile as stored answering them
 * @param nowMs the change's time in ms since 1970 (see changeTime)
 * @returns the same record when no profile has the id (it was deleted meanwhile)
 */
export function withPatch<S extends ProfileFields>(s: S, id: string, change: ProfileChange, nowMs: number): S {
  const list = listOf(s);
  if (!list.some((p) => p.id === id)) return s;
  const keys = (p: Profile) => (typeof change === 'function' ? change(p) : change);
  return { ...s, profiles: list.map((p) => (p.id === id ? { ...p, ...keys(p), id, updatedAt: changeTime(nowMs, p) } : p)) };
}

/** The record with the profile appended, made active and put first in `recent`. */
export function withAdded<S extends ProfileFields>(s: S, profile: Profile): S {
  const list = listOf(s).filter((p) => p.id !== profile.id);
  return { ...s, profiles: [...list, profile], activeProfile: profile.id, recent: withRecent(s.recent, profile.id) };
}

/**
 * The record without the profile, its tombstone recorded; the first remaining
 * profile becomes active when the active one is gone. `recent` is left as is.
 * @param nowMs the deletion time in ms since 1970 (see changeTime)
 * @returns the same record with fewer than two profiles or an unknown id
 */
export function withDeleted<S extends ProfileFields>(s: S, id: string, nowMs: number): S {
  const list = listOf(s);
  if (list.length < 2 || !list.some((p) => p.id === id)) return s;
  const gone = list.find((p) => p.id === id)!;
  const profiles = list.filter((p) => p.id !== id);
  const active = profiles.some((p) => p.id === s.activeProfile) ? s.activeProfile : profiles[0].id;
  return { ...s, profiles, tombstones: addTombstone(s.tombstones, id, changeTime(nowMs, gone)), activeProfile: active };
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
  /** The plain store: applies the change to the stored record and adopts the answer; no redraw. */
  store(change: StoredChange<S>): void;
  /** The save path: stores the change like `store`, drops caches, schedules a sync, redraws. */
  saveAndRender(change: StoredChange<S>, redrawSettings: boolean): void;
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
  host.store((s) => withPick(s, id));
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
  const at = host.now();
  host.saveAndRender((s) => withPatch(s, id, change, at), redrawSettings);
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
      host.saveAndRender((s) => withAdded(s, profile), true);
    },
  });
}

/** Deletes the profile and records its tombstone; with fewer than two profiles nothing happens. */
export function deleteProfile<S extends ProfileFields>(host: ProfileHost<S>, id: string): void {
  if (listOf(host.settings()).length < 2) return;
  const at = host.now();
  host.saveAndRender((s) => withDeleted(s, id, at), true);
}
