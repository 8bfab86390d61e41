/**
 * The Settings tab's markup: where you are, the active profile, the hora
 * division, the desktop switches or the browser install card, and the
 * calculation conventions.
 */
import { ayanamsa } from '../../engine';
import { html, type SafeHtml } from '../../format/html';
import { DEFAULT_PLACE, formatLatLon, systemTimeZone, type Place } from '../../places/places';
import { profileFormHtml, type ProfileChange } from '../../profiles/profileForm';
import { activeProfileOf, type Profile } from '../../profiles/profiles';

/** The fields of the settings record the tab reads. */
export interface SettingsTabRecord {
  place: Place | null;
  profiles: readonly Profile[] | null;
  activeProfile: string | null;
  horaMode: string;
  widget: boolean;
}

/** Options of `renderSettings`. */
export interface SettingsOptions {
  settings: SettingsTabRecord;
  /** The reading instant. */
  now: Date;
  /** True inside the desktop program. */
  desktop: boolean;
  /** The start-at-login state last read. */
  autostart: boolean;
  /** The page runs as an installed web app. */
  installed?: boolean;
  /** The page holds the browser's install function. */
  canInstall?: boolean;
  /** A short install instruction for this browser, or none. */
  installHint?: string | null;
  onInstall?: () => void;
  onWidget: (on: boolean) => void;
  onAutostart: (on: boolean) => void;
  /** Where start at login is written and recorded, and why the last change was refused. */
  autostartInfo?: AutostartInfo;
  /** Lays keys over the settings record and stores it; the tab is drawn again unless `redraw` is false. */
  onChange: (change: { place?: Place; horaMode?: 'equal' | 'unequal' }, redraw?: boolean) => void;
  onProfilePatch: (id: string, change: ProfileChange, redraw?: boolean) => void;
  onAddProfile: () => void;
  onDeleteProfile: (id: string) => void;
  /** The latest stored version of a profile (default: the one drawn). */
  currentProfile?: (id: string) => Profile | null;
}

/** The hora divisions offered, in order. */
export const HORA_MODES: readonly { value: string; label: string }[] = Object.freeze([
  { value: 'equal', label: 'Equal — sunrise to sunrise in 24' },
  { value: 'unequal', label: 'Unequal — day in 12, night in 12' },
]);

/**
 * The tab's accuracy claim, from a comparison of sidereal positions with the
 * Swiss Ephemeris' Lahiri (worst about 19″, Venus near inferior conjunction).
 */
export const AGREEMENT_TEXT = 'to under half an arcminute';

/**
 * What the desktop program (Linux only) writes to start at login: the XDG
 * autostart entry, and the value that records it in its per-user store
 * (both under the default XDG config folder).
 */
export const AUTOSTART_ENTRY = '~/.config/autostart/korvan.desktop';
export const AUTOSTART_RECORD = '~/.config/korvan/registry.json';

/** What the program says of start at login: the paths it writes (null until known) and a refusal's reason. */
export interface AutostartInfo {
  entry: string | null;
  record: string | null;
  refused: string | null;
}

const cardHead = (left: string, right = ''): SafeHtml =>
  html`<div class="card-h"><span class="lbl">${left}</span>${right ? html`<span class="lbl">${right}</span>` : ''}</div>`;

const toggle = (id: string, label: string, on: boolean): SafeHtml =>
  html`<button type="button" class="tgl row-tgl${on ? ' is-on' : ''}" id="${id}" role="switch" aria-checked="${on ? 'true' : 'false'}"><span class="tgl-track"><span class="tgl-knob"></span></span><span class="tgl-lbl">${label}</span></button>`;

function placeCard(place: Place): SafeHtml {
  const zone = systemTimeZone();
  return html`<section class="card">${cardHead('Where you are', 'times the day')}
<div class="ro-field place-now"><span class="ro-val" dir="auto">${place.name}</span><span class="ro-note">${formatLatLon(place.lat, place.lon)} · ${place.tz ?? '—'}</span></div>
<div class="field"><label for="city">Change it</label><input type="text" id="city" dir="auto" placeholder="Any town or village…" autocomplete="off" spellcheck="false"><div class="ps-hits" id="city-hits"></div></div>
<p class="hint">Sunrise at this place sets every hora, choghadiya and kaal window in the app. A profile's birth place is separate: it only places that profile's chart.</p>
<details class="adv"><summary>Enter coordinates by hand</summary>
<div class="row2">
<div class="field"><label for="lat">Latitude</label><input type="text" id="lat" spellcheck="false" autocomplete="off" value="${place.lat}" aria-describedby="coord-note"></div>
<div class="field"><label for="lon">Longitude</label><input type="text" id="lon" spellcheck="false" autocomplete="off" value="${place.lon}" aria-describedby="coord-note"></div>
</div>
<p class="hint ss-warn" id="coord-note" role="alert" hidden></p>
<div class="field"><label for="tz">Timezone</label><input type="text" id="tz" spellcheck="false" value="${place.tz ?? ''}" aria-describedby="tz-note"><p class="hint ss-warn" id="tz-note" role="alert" hidden></p></div>
<button type="button" class="btn ghost" id="redetect">Detect from system</button>
<p class="hint">System timezone reads as <b>${zone ?? 'unknown'}</b>.</p>
</details></section>`;
}

function profilesCard(options: SettingsOptions, active: Profile | null): SafeHtml {
  const count = Array.isArray(options.settings.profiles) ? options.settings.profiles.length : 0;
  const body = active
    ? html`${profileFormHtml(active, 'set-', { now: options.now, hints: true })}<button type="button" class="btn pf-save" id="psave">Save profile</button>`
    : html`<p class="hint">The sky is the same for everyone. A profile reads it into your own houses: it takes a name and a birth date, time and place, from which the lagna, the Moon and the time zone follow.</p>`;
  return html`<section class="card">${cardHead('Profiles', `${count} saved`)}${body}
<div class="row2 pf-actions"><button type="button" class="btn" id="padd">Add profile</button><button type="button" class="btn ghost" id="pdel"${count < 2 ? html` disabled` : ''}>Delete this one</button></div></section>`;
}

function reckoningCard(horaMode: string): SafeHtml {
  const options = HORA_MODES.map((m) => html`<option value="${m.value}"${m.value === horaMode ? html` selected` : ''}>${m.label}</option>`);
  return html`<section class="card">${cardHead('Reckoning')}
<div class="field"><label for="hora-mode">Hora division</label><select id="hora-mode">${options}</select></div>
<p class="hint">Equal is what most panchang software reports, and it is the default. Unequal is the older reckoning, in which a summer day hora runs longer than a night one; away from the equator the two can differ by half an hour.</p></section>`;
}

function desktopCard(widget: boolean, autostart: boolean, info: AutostartInfo | undefined): SafeHtml {
  return html`<section class="card">${cardHead('Desktop')}
${toggle('widget-tgl', 'Keep on the desktop', widget)}
<p class="hint">Pins the panel to the wallpaper instead of opening it from the tray. It stops floating over your work: other windows cover it, and clicking elsewhere no longer dismisses it. Drag it by its header and it comes back where you left it; the tray icon lifts it above other windows, and clicking away settles it back.</p>
${toggle('autostart-tgl', 'Start at login', autostart)}
<p class="hint">Writes the autostart entry <b>${info?.entry ?? AUTOSTART_ENTRY}</b>, which starts this program when you log in, and records the choice in <b>${info?.record ?? AUTOSTART_RECORD}</b>; nothing anywhere else. Turning it off removes both.</p>${
    info?.refused ? html`<p class="hint autostart-refused" role="alert">Start at login was not changed: ${info.refused}</p>` : ''
  }</section>`;
}

function installCard(options: SettingsOptions): SafeHtml {
  const offline = 'It works offline either way, because every figure is computed on this device.';
  let body: SafeHtml;
  if (options.installed) {
    body = html`<p class="hint">Running as an installed app, and it works with no network: every position, the panchang and the dasha are computed on this device. Signed out, nothing is sent anywhere; signed in, only your saved charts travel.</p>`;
  } else if (options.canInstall) {
    body = html`<button type="button" class="btn pf-save" id="do-install">Install KORVAN</button><p class="hint">Adds it to your applications: it opens in its own window and keeps working offline.</p>`;
  } else {
    const how = options.installHint
      ? html`To install: <b>${options.installHint}</b>.`
      : html`This browser has not offered an install. Chrome, Edge and Android browsers do; Firefox and iOS Safari put it behind a menu.`;
    body = html`<p class="hint">${how} ${offline}</p>`;
  }
  return html`<section class="card">${cardHead('Install', options.installed ? 'installed' : 'runs in the browser')}${body}</section>`;
}

function calculationCard(now: Date): SafeHtml {
  const cell = (k: string, v: string, t: string) =>
    html`<div class="kv-cell"><span class="kv-k">${k}</span><span class="kv-v">${v}</span><span class="kv-t">${t}</span></div>`;
  return html`<section class="card">${cardHead('Calculation')}
<div class="kv">${cell('Ayanamsa', 'Lahiri', `${ayanamsa(now).toFixed(4)}°`)}${cell('Zodiac', 'Sidereal', 'Chitrapaksha')}${cell('Nodes', 'Mean', 'Rahu / Ketu')}</div>
<p class="hint">Lahiri is anchored to the Indian Calendar Reform Committee's value of 23°15′00″ at 1956 March 21.0 UT and carried forward by IAU 2006 precession, the same definition the Swiss Ephemeris uses; the positions agree with the Swiss Ephemeris ${AGREEMENT_TEXT}.</p></section>`;
}

/** The whole tab: two columns of cards. */
export function settingsMarkup(options: SettingsOptions): SafeHtml {
  const place = options.settings.place ?? DEFAULT_PLACE;
  const active = activeProfileOf(options.settings);
  return html`<div class="cols settings">
<div class="col">${placeCard(place)}</div>
<div class="col">${profilesCard(options, active)}${reckoningCard(options.settings.horaMode)}${options.desktop ? desktopCard(options.settings.widget, options.autostart, options.autostartInfo) : installCard(options)}${calculationCard(options.now)}</div>
</div>`;
}
