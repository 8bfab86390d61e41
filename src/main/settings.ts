/**
 * The main application's lasting state, `Settings`, stored as one JSON record:
 * its defaults, the repairs made when it is loaded, and the one way to change
 * it in storage without discarding what another window stored meanwhile.
 */
import { HOSTS } from '../config/hosts';
import { initialPlace, type Place } from '../places/places';
import { applyTombstones, dropSampleProfiles, type Profile, type Tombstone } from '../profiles/profiles';
import { readStored, updateStored, type StoredChange } from '../storage/storage';

/** The running version text. */
export { APP_VERSION } from '../config/version';

/** Storage key of the settings record. */
export const SETTINGS_KEY = 'korvan.settings.v1';
/** Storage key of the journal record. */
export const JOURNAL_KEY = 'korvan.journal.v1';
/** Storage key of the account record. */
export const ACCOUNT_KEY = 'korvan.account.v1';

/** The six tab ids, in tab order. */
export const TAB_IDS = Object.freeze(['snapshot', 'personal', 'kaala', 'journal', 'combine', 'settings'] as const);
export type TabId = (typeof TAB_IDS)[number];

/** The version manifest's address on the maker's web host. */
export const DEFAULT_UPDATE_URL = `${HOSTS.web}/downloads/version.json`;

/** Manifest addresses of earlier versions, replaced by the default at load. */
export const LEGACY_UPDATE_URLS: readonly string[] = Object.freeze([
  `${HOSTS.raw}/korvan-app/korvan/main/version.json`,
  `${HOSTS.gist}/korvan-app/7c1e0b9a4d2f4e3a8b5c6d7e8f901234/raw/version.json`,
]);

/** The aspect kinds of the transit contacts, in their shown order. */
export const CONTACT_KINDS = Object.freeze(['conjunction', 'sextile', 'square', 'trine', 'opposition'] as const);

/** The panel window's outer top-left corner in physical pixels. */
export interface WidgetPos {
  x: number;
  y: number;
}

/** The Combine tab's stored choice. */
export interface CombineSelection {
  grahas: string[];
  relation: string;
  house: number;
  nakshatra: number;
  kind: string;
  dasha: Record<string, unknown>;
  profileId: string | null;
  dashaFrom: unknown;
  cond: Record<string, unknown>;
  apart: unknown;
  [key: string]: unknown;
}

/** The settings record; keys from other versions are carried along unchanged. */
export interface Settings {
  tab: string;
  horaMode: string;
  dialMode: string;
  calOpen: boolean;
  showAspects: boolean;
  updateUrl: string;
  updateLastCheck: number;
  chartLayer: string;
  areaMode: string;
  balaMode: string;
  dashaMode: string;
  dashaOpen: { maha: string | null; antar: string | null };
  contactKinds: string[];
  contactMoon: boolean;
  contactLines: boolean;
  tombstones: Tombstone[];
  widget: boolean;
  widgetPos: WidgetPos | null;
  place: Place | null;
  profiles: Profile[] | null;
  activeProfile: string | null;
  recent: string[];
  combine: CombineSelection;
  [key: string]: unknown;
}

function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object') {
    for (const v of Object.values(value)) deepFreeze(v);
    Object.freeze(value);
  }
  return value;
}

/** Every key with its default, in record order; frozen: take `defaultSettings()` for a record to change. */
export const SETTINGS_DEFAULTS: Readonly<Settings> = deepFreeze<Settings>({
  tab: 'snapshot',
  horaMode: 'equal',
  dialMode: 'hora',
  calOpen: false,
  showAspects: false,
  updateUrl: DEFAULT_UPDATE_URL,
  updateLastCheck: 0,
  chartLayer: 'both',
  areaMode: 'transit',
  balaMode: 'transit',
  dashaMode: 'running',
  dashaOpen: { maha: null, antar: null },
  contactKinds: [...CONTACT_KINDS],
  contactMoon: true,
  contactLines: true,
  tombstones: [],
  widget: false,
  widgetPos: null,
  place: null,
  profiles: null,
  activeProfile: null,
  recent: [],
  combine: {
    grahas: ['sun', 'saturn'],
    relation: 'conjunct',
    house: 10,
    nakshatra: 12,
    kind: 'transit',
    dasha: {},
    profileId: null,
    dashaFrom: null,
    cond: {},
    apart: null,
  },
});

/** A fresh deep copy of the defaults; nothing in it is shared with another copy. */
export function defaultSettings(): Settings {
  return structuredClone(SETTINGS_DEFAULTS) as Settings;
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

/** What the load-time repairs read besides the stored record. */
export interface RepairContext {
  /** The page address's query string ("?tab=kaala"); only the load passes it. */
  search?: string;
  /** The computer's zone for choosing a missing place (default: detected). */
  systemZone?: string | null;
}

/**
 * The stored record laid over the defaults and repaired, in a fixed order.
 * Pure: the input is not changed, and nothing is read from storage.
 * @param stored the parsed stored record (anything that is not an object counts as empty)
 * @param context the address query and the computer's zone
 * @returns a complete Settings record
 */
export function repairSettings(stored: unknown, context: RepairContext = {}): Settings {
  // 1. Stored keys replace defaults whole (a stored `combine` is not merged key by key).
  const s: Settings = { ...defaultSettings(), ...(isObject(stored) ? structuredClone(stored) : {}) };
  // 2.
  if (LEGACY_UPDATE_URLS.includes(s.updateUrl)) s.updateUrl = DEFAULT_UPDATE_URL;
  // 3.
  if (!isObject(s.dashaOpen)) s.dashaOpen = { maha: null, antar: null };
  // 4.
  if (!Array.isArray(s.contactKinds)) s.contactKinds = [...CONTACT_KINDS];
  s.contactKinds = s.contactKinds.filter((k) => (CONTACT_KINDS as readonly unknown[]).includes(k));
  // 5.
  if (!Array.isArray(s.tombstones)) s.tombstones = [];
  // 6.
  if (!isObject(s.place) || typeof s.place.lat !== 'number' || !Number.isFinite(s.place.lat)) {
    s.place = initialPlace(context.systemZone);
  }
  // 7.
  const profiles = Array.isArray(s.profiles) ? s.profiles.filter(isObject) as Profile[] : [];
  s.profiles = applyTombstones(dropSampleProfiles(profiles), s.tombstones);
  const ids = new Set(s.profiles.map((p) => p.id));
  // 8.
  s.recent = (Array.isArray(s.recent) ? s.recent : []).filter((id) => ids.has(id));
  // 9.
  if (isObject(s.combine) && s.combine.profileId != null && !ids.has(s.combine.profileId)) {
    s.combine = { ...s.combine, profileId: null, dashaFrom: null, dasha: {} };
  }
  // 10.
  if (s.activeProfile === null || !ids.has(s.activeProfile)) s.activeProfile = s.profiles[0]?.id ?? null;
  // 11.
  const asked = context.search ? new URLSearchParams(context.search).get('tab') : null;
  if (asked !== null && (TAB_IDS as readonly string[]).includes(asked)) s.tab = asked;
  if (!(TAB_IDS as readonly unknown[]).includes(s.tab)) s.tab = 'snapshot';
  // 12.
  if (!['natal', 'transit', 'both'].includes(s.chartLayer)) s.chartLayer = 'both';
  // 13.
  if (!['natal', 'transit'].includes(s.areaMode)) s.areaMode = 'transit';
  if (!['natal', 'transit'].includes(s.balaMode)) s.balaMode = 'transit';
  return s;
}

/**
 * The repaired settings record of this page: reads storage once, never writes.
 * @returns a fresh Settings record (the defaults with the detected place when nothing readable is stored)
 */
export function loadSettings(): Settings {
  const search = typeof location === 'object' ? location.search : '';
  return repairSettings(readStored<unknown>(SETTINGS_KEY, {}), { search });
}

/**
 * Stores one change of the settings: the record is read again from storage,
 * repaired, changed and written, so what another window stored meanwhile is
 * kept. The caller makes the answer its in-memory record.
 * @param change a function of the current record answering the next one, or a patch of keys
 * @returns the record as stored
 */
export function updateSettings(change: StoredChange<Settings>): Settings {
  return updateStored<Settings>(SETTINGS_KEY, {} as Settings, change, (stored) => repairSettings(stored));
}
