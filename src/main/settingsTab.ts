/**
 * The frame's side of the Settings tab: the options the tab is drawn with,
 * and its careful redraw after another window stored the settings.
 */
import { setWidgetMode, switchAutostart } from '../desktop/bridge';
import type { AutostartInfo } from '../tabs/settings/settingsMarkup';
import type { Place } from '../places/places';
import { addProfile, deleteProfile, patchProfile } from '../profiles/actions';
import { renderSettings } from '../tabs/settings';
import { profileById, profileHost, type ProfileWiringHost } from './profileWiring';

/** The browser's install offer as the offline web app reports it (all optional: absent means none). */
export interface InstallState {
  installed?: boolean;
  canInstall?: boolean;
  installHint?: string | null;
  /** Runs the held install function. */
  install?: () => Promise<unknown> | void;
}

/** What the Settings wiring needs of the main application. */
export interface SettingsHost extends ProfileWiringHost {
  readonly desktop: boolean;
  readonly autostart: boolean;
  readonly autostartInfo: AutostartInfo;
  readonly install: InstallState;
  setAutostartState(on: boolean, refused?: string | null): void;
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
    autostartInfo: host.autostartInfo,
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
        void host.save({ widget: mode }, { render: false });
        drawSettingsTab(host);
      });
    },
    onAutostart: (on) => {
      void switchAutostart(on).then(({ on: state, refused }) => {
        host.setAutostartState(state, refused);
        drawSettingsTab(host);
      });
    },
    onChange: (change: { place?: Place; horaMode?: 'equal' | 'unequal' }, redraw = true) =>
      void host.save(change, { redrawSettings: redraw }),
    onProfilePatch: (id, change, redraw = false) => patchProfile(profiles, id, change, redraw),
    onAddProfile: () => addProfile(profiles),
    onDeleteProfile: (id) => deleteProfile(profiles, id),
    currentProfile: (id) => profileById(host.settings, id),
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
