/**
 * The frame's side of the Settings tab and of the profile actions: the
 * options the tab is drawn with, and the host through which the picker, the
 * editor and the dialog change the settings record.
 */
import { setAutostart, setWidgetMode } from '../desktop/bridge';
import type { Place } from '../places/places';
import { addProfile, deleteProfile, patchProfile, pickProfile, type ProfileDialogRequest, type ProfileHost } from '../profiles/actions';
import { openProfileDialog } from '../profiles/profileDialog';
import { buildProfileList, listenProfilePicker, openProfilePicker, refreshProfilePicker } from '../profiles/picker';
import type { Profile } from '../profiles/profiles';
import type { StoredChange } from '../storage/storage';
import { renderSettings } from '../views/settings';
import type { PageState } from './settings';

/** The browser's install offer as the offline web app reports it (all optional: absent means none). */
export interface InstallState {
  installed?: boolean;
  canInstall?: boolean;
  installHint?: string | null;
  /** Runs the held install function. */
  install?: () => Promise<unknown> | void;
}

/** What the Settings wiring needs of the main application. */
export interface SettingsHost {
  readonly settings: PageState;
  readonly desktop: boolean;
  readonly autostart: boolean;
  readonly install: InstallState;
  now(): number;
  readingInstant(): Date;
  store(change: StoredChange<PageState>): void;
  saveAndRender(change: StoredChange<PageState>, redrawSettings?: boolean): void;
  setAutostartState(on: boolean): void;
  render(): void;
  doc: Document;
}

/** Draws the Settings tab into `#pane-settings` from the settings record; nothing without the pane. */
export function drawSettingsTab(host: SettingsHost): void {
  const pane = host.doc.getElementById('pane-settings');
  if (!pane) return;
  const profiles = profileHost(host);
  const install = host.install;
  renderSettings(pane, {
    settings: host.settings,
    now: host.readingInstant(),
    desktop: host.desktop,
    autostart: host.autostart,
    installed: install.installed === true,
    canInstall: install.canInstall === true && typeof install.install === 'function',
    installHint: install.installHint ?? null,
    onInstall: () => {
      void Promise.resolve(install.install?.())
        .catch(() => {})
        .finally(() => drawSettingsTab(host));
    },
    onWidget: (on) => {
      void setWidgetMode(on, host.settings.widgetPos).then((mode) => {
        host.store({ widget: mode });
        drawSettingsTab(host);
      });
    },
    onAutostart: (on) => {
      void setAutostart(on).then((state) => {
        host.setAutostartState(state);
        drawSettingsTab(host);
      });
    },
    onChange: (change: { place?: Place; horaMode?: 'equal' | 'unequal' }, redraw = true) => host.saveAndRender(change, redraw),
    onProfilePatch: (id, change, redraw = false) => patchProfile(profiles, id, change, redraw),
    onAddProfile: () => addProfile(profiles),
    onDeleteProfile: (id) => deleteProfile(profiles, id),
    currentProfile: (id) => profileById(host.settings, id),
  });
}

function profileById(s: PageState, id: string): Profile | null {
  return (Array.isArray(s.profiles) ? s.profiles : []).find((p) => p.id === id) ?? null;
}

/** The profile actions' host on the main application. */
export function profileHost(host: SettingsHost): ProfileHost<PageState> {
  const self: ProfileHost<PageState> = {
    settings: () => host.settings,
    store: (change) => host.store(change),
    saveAndRender: (change, redrawSettings) => host.saveAndRender(change, redrawSettings),
    render: () => {
      // A pick changes whose form the Settings tab shows.
      if (host.settings.tab === 'settings') drawSettingsTab(host);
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
export function openPicker(host: SettingsHost): void {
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
export function editProfile(host: SettingsHost, profile: Profile): void {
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

/**
 * Draws the Settings tab again after another window stored the settings,
 * unless that would take away what is being done here: a field being typed
 * in, or a profile form typed into whose profile the other window deleted
 * (its save then says so, and what was typed stays).
 */
export function redrawSettingsTab(host: SettingsHost): void {
  const pane = host.doc.getElementById('pane-settings');
  if (!pane) return;
  const focused = host.doc.activeElement;
  if (focused instanceof HTMLElement && pane.contains(focused) && focused.matches('input, textarea, select')) return;
  const form = pane.querySelector<HTMLElement>('.pf-form[data-profile][data-edited]');
  if (form && !profileById(host.settings, form.dataset.profile ?? '')) return;
  drawSettingsTab(host);
}

/** At start: a pick or an add made in the profiles window reaches this page. */
export function listenProfiles(host: SettingsHost): void {
  const profiles = profileHost(host);
  listenProfilePicker({
    onPick: (id) => pickProfile(profiles, id),
    onAdd: () => addProfile(profiles),
  });
}
