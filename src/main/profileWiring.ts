/**
 * The frame's side of the profile actions: the host through which the
 * picker, the editor and the dialog change the page state, and the picker
 * and the edit button wired to it.
 */
import { addProfile, patchProfile, pickProfile, type ProfileDialogRequest, type ProfileHost } from '../profiles/actions';
import { openProfileDialog } from '../profiles/profileDialog';
import { buildProfileList, listenProfilePicker, openProfilePicker, refreshProfilePicker } from '../profiles/picker';
import type { Profile } from '../profiles/profiles';
import type { WriteOutcome } from '../storage/record';
import type { SaveOptions } from './paneHost';
import type { PageState, SettingsChange } from './settings';

/** What the profile wiring needs of the main application. */
export interface ProfileWiringHost {
  readonly settings: PageState;
  now(): number;
  readingInstant(): Date;
  /** Saves a change of the settings (see MainApp.save). */
  save(change: SettingsChange, options?: SaveOptions): Promise<WriteOutcome>;
  render(): void;
  /** Draws the Settings tab again when it is the open one. */
  drawSettingsIfOpen(): void;
}

/** The profile with this id in the page state, or null. */
export function profileById(s: PageState, id: string): Profile | null {
  return (Array.isArray(s.profiles) ? s.profiles : []).find((p) => p.id === id) ?? null;
}

/** The profile actions' host on the main application. */
export function profileHost(host: ProfileWiringHost): ProfileHost<PageState> {
  const self: ProfileHost<PageState> = {
    settings: () => host.settings,
    save: (change, options) => void host.save(change, options),
    render: () => {
      // A pick changes whose form the Settings tab shows.
      host.drawSettingsIfOpen();
      host.render();
    },
    refreshProfilePicker: () => refreshProfilePicker(buildProfileList(host.settings)),
    openProfileDialog: (req: ProfileDialogRequest) => {
      let draft = req.profile;
      openProfileDialog({
        editing: req.profile,
        place: req.place,
        now: req.at,
        title: req.title,
        saveLabel: req.saveLabel,
        note: req.note,
        patch: (change) => {
          const keys = typeof change === 'function' ? change(draft) : change;
          draft = { ...draft, ...keys, id: draft.id };
          req.onChange(keys);
        },
        current: () => draft,
        onSave: req.onSave,
      });
    },
    readingInstant: () => host.readingInstant(),
    now: () => host.now(),
  };
  return self;
}

/** The choose-profile control of the tabs: the picker with the profile list and the two actions. */
export function openPicker(host: ProfileWiringHost): void {
  const profiles = profileHost(host);
  openProfilePicker(buildProfileList(host.settings), {
    onPick: (id) => pickProfile(profiles, id),
    onAdd: () => addProfile(profiles),
  });
}

/**
 * The Personal tab's edit button: the dialog on the active profile, every
 * edit stored at once.
 */
export function editProfile(host: ProfileWiringHost, profile: Profile): void {
  const profiles = profileHost(host);
  openProfileDialog({
    editing: profile,
    place: host.settings.place,
    now: host.readingInstant(),
    patch: (change, redraw) => patchProfile(profiles, profile.id, change, redraw),
    current: () => profileById(host.settings, profile.id) ?? profile,
    exists: () => profileById(host.settings, profile.id) !== null,
  });
}

/** At start: a pick or an add made in the profiles window reaches this page. */
export function listenProfiles(host: ProfileWiringHost): void {
  const profiles = profileHost(host);
  listenProfilePicker({
    onPick: (id) => pickProfile(profiles, id),
    onAdd: () => addProfile(profiles),
  });
}
