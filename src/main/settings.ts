/**
 * The page's whole lasting state, `PageState`, stored as one JSON record:
 * its defaults, the repairs made when it is loaded, and its operations, the
 * one way to change it in storage without discarding what another window
 * stored meanwhile: set one field (the later of two settings by their stamp
 * wins), or one of the profile operations.
 */
import { ASPECT_IDS, type AspectId } from '../analysis';
import { HOSTS } from '../config/hosts';
import type { WidgetPos } from '../desktop/bridge';
import { dialModeOf, type DialMode } from '../drawings/dayDial';
import type { DashaMode } from '../tabs/personal';
import { initialPlace, type Place } from '../places/places';
import type { ProfileFields } from '../profiles/profileOps';
import { applyProfileOps, isProfileOp, isStoredProfile, type ProfileOp } from '../profiles/profileOps';
import { applyTombstones, dropSampleProfiles, type Profile, type Tombstone } from '../profiles/profiles';
import { isObject, jsonWithin } from '../lib/records';
import { defaultSelection, readSelection, type CombineSelection } from '../tabs/combine/selection';
import { nextStamp, stampOrder } from '../storage/clock';
import { storedRecord, type StoredRecord } from '../storage/record';
import type { RecordShape } from '../storage/shape';
import { readStored } from '../storage/storage';

/** The running version text. */
export { APP_VERSION } from '../config/version';

/** Storage key of the settings record. */
export const SETTINGS_KEY = 'korvan.settings.v1';
export { ACCOUNT_KEY } from '../account/record';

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

/** How the Vedic day is cut into horas: 24 equal ones, or 12 of daylight and 12 of night. */
export type HoraModeSetting = 'equal' | 'unequal';
/** Which chart the Personal tab's kundli shows. */
export type ChartLayer = 'natal' | 'transit' | 'both';
/** Which chart a Personal tab reading is read from. */
export type ReadingChart = 'natal' | 'transit';

/**
 * The settings record as the page holds it: the open tab, the place, the
 * profiles, the Combine selection and every other setting, each value of
 * its type once loaded. Keys that a stored record carries beyond these (from other
 * versions) are held in `carried` and written back unchanged beside them.
 */
export interface PageState extends ProfileFields {
  tab: TabId;
  horaMode: HoraModeSetting;
  dialMode: DialMode;
  calOpen: boolean;
  showAspects: boolean;
  updateUrl: string;
  updateLastCheck: number;
  chartLayer: ChartLayer;
  areaMode: ReadingChart;
  balaMode: ReadingChart;
  dashaMode: DashaMode;
  dashaOpen: { maha: string | null; antar: string | null };
  contactKinds: AspectId[];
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
  /** Each field's last setting's stamp (see storage/clock), so that an earlier setting applied late loses to a later one. */
  changedAt: Record<string, number>;
  /**
   * Stored keys of other versions, by name, in a map without a prototype (so
   * a key such as "__proto__" is a key like any other); never stored as a key of its own.
   */
  carried: Record<string, unknown>;
}

function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object') {
    for (const v of Object.values(value)) deepFreeze(v);
    Object.freeze(value);
  }
  return value;
}

/** Every key with its default, in record order; frozen: take `defaultSettings()` for a record to change. */
export const SETTINGS_DEFAULTS: Readonly<PageState> = deepFreeze<PageState>({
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
  contactKinds: [...ASPECT_IDS],
  contactMoon: true,
  contactLines: true,
  tombstones: [],
  widget: false,
  widgetPos: null,
  place: null,
  profiles: null,
  activeProfile: null,
  recent: [],
  combine: defaultSelection(),
  changedAt: {},
  carried: {},
});

/** The keys of the record, `carried` aside. */
const KNOWN_KEYS: ReadonlySet<string> = new Set(Object.keys(SETTINGS_DEFAULTS).filter((k) => k !== 'carried'));

/** A fresh deep copy of the defaults; nothing in it is shared with another copy. */
export function defaultSettings(): PageState {
  return structuredClone(SETTINGS_DEFAULTS);
}

/** What the load-time repairs read besides the stored record. */
export interface RepairContext {
  /** The page address's query string ("?tab=kaala"); only the load passes it. */
  search?: string;
  /** The computer's zone for choosing a missing place (default: detected). */
  systemZone?: string | null;
}

/** Whether a value is a place on Earth: latitude within ±90° and longitude within ±180°, both finite. */
function isEarthPoint(v: unknown): v is Place {
  if (!isObject(v)) return false;
  const { lat, lon } = v;
  return (
    typeof lat === 'number' &&
    Number.isFinite(lat) &&
    Math.abs(lat) <= 90 &&
    typeof lon === 'number' &&
    Number.isFinite(lon) &&
    Math.abs(lon) <= 180
  );
}

const isTombstone = (v: unknown): v is Tombstone =>
  isObject(v) && typeof v.id === 'string' && typeof v.deletedAt === 'number' && Number.isFinite(v.deletedAt);

/** The nesting and length (JSON characters) beyond which one stored field cannot be read. */
const FIELD_MAX_DEPTH = 64;

/**
 * The copy the repairs made of each stored field value they read, and those
 * copies themselves: a value is checked and copied once, not at every repair
 * of a record that still holds it, so an unchanged field keeps its identity
 * from write to write (see storage/jsonTexts).
 */
const fieldCopies = new WeakMap<object, unknown>();

/** A stored field as the repairs take it: a copy, or undefined when it is too deep or cannot be copied. */
function copyField(value: unknown): unknown {
  const known = typeof value === 'object' && value !== null ? fieldCopies.get(value) : undefined;
  if (known !== undefined) return known;
  if (!jsonWithin(value, FIELD_MAX_DEPTH, Infinity)) return undefined;
  let copy: unknown;
  try {
    copy = structuredClone(value);
  } catch {
    return undefined;
  }
  if (typeof value === 'object' && value !== null && typeof copy === 'object' && copy !== null) {
    fieldCopies.set(value, copy);
    fieldCopies.set(copy, copy);
  }
  return copy;
}

/**
 * The stored profile entries found readable: an entry is checked once, not
 * at every repair of a record that still holds it. It is kept as it is,
 * not copied: a profile, like every value of a record, is never changed
 * once made (a change is a new version, put by its operation).
 */
const readableProfiles = new WeakSet<object>();

/** Whether a stored profile entry is one a reader can hold (see isStoredProfile), asked once per entry. */
function readableProfile(p: unknown): p is Profile {
  if (typeof p !== 'object' || p === null) return false;
  if (readableProfiles.has(p)) return true;
  if (!isStoredProfile(p)) return false;
  readableProfiles.add(p);
  return true;
}

/** The stored profiles that can be read (the same list when all can); each one left out is damage. */
function readableList(list: unknown[], damaged: (what: string) => void): Profile[] {
  if (list.every(readableProfile)) return list;
  damaged('profiles');
  return list.filter(readableProfile);
}

function stampsOf(v: unknown): Record<string, number> {
  const out: Record<string, number> = {};
  if (!isObject(v)) return out;
  for (const [key, at] of Object.entries(v)) if (SETTABLE_KEYS.has(key) && typeof at === 'number' && Number.isFinite(at)) out[key] = at;
  return out;
}

/**
 * The stored record laid over the defaults and repaired, in a fixed order.
 * Pure: the input is not changed, and nothing is read from storage.
 * @param stored the parsed stored record (anything that is not an object counts as empty)
 * @param context the address query and the computer's zone
 * @param damage when given, receives a word for each stored value that was
 *   damaged rather than merely absent or old (the record, the place, list entries of the wrong shape)
 * @returns a complete page state
 */
export function repairSettings(stored: unknown, context: RepairContext = {}, damage?: string[]): PageState {
  const damaged = (what: string): void => void damage?.push(what);
  if (stored !== undefined && stored !== null && !isObject(stored)) damaged('record');
  // Stored keys replace defaults whole (a stored `combine` is not merged key by key);
  // keys of other versions are carried aside, unchanged.
  const s = defaultSettings();
  s.carried = Object.create(null) as Record<string, unknown>;
  const known = s as unknown as Record<string, unknown>;
  // One field that cannot be read whole (nested past any record's depth) is damage, not the end of the start.
  for (const [key, raw] of Object.entries(isObject(stored) ? stored : {})) {
    // Each profile is bounded on its own, so one that cannot be read leaves the others.
    const value = key === 'profiles' && Array.isArray(raw) ? readableList(raw, damaged) : copyField(raw);
    // Left out (the stored text is copied aside at the first write): no write could store it again.
    if (value === undefined && raw !== undefined) {
      damaged(key);
      continue;
    }
    if (KNOWN_KEYS.has(key)) known[key] = value;
    else s.carried[key] = value;
  }
  // A manifest address of an earlier version becomes today's.
  if (LEGACY_UPDATE_URLS.includes(s.updateUrl)) s.updateUrl = DEFAULT_UPDATE_URL;
  // The opened dasha periods must be a record.
  if (!isObject(s.dashaOpen)) s.dashaOpen = { maha: null, antar: null };
  // The contact kinds: a list of known kinds, order and repeats kept.
  if (!Array.isArray(s.contactKinds)) s.contactKinds = [...ASPECT_IDS];
  s.contactKinds = s.contactKinds.filter((k) => ASPECT_IDS.includes(k));
  // Deletion records: a list of {id, deletedAt}; anything else in it is dropped.
  if (!Array.isArray(s.tombstones)) {
    if (s.tombstones !== null && s.tombstones !== undefined) damaged('tombstones');
    s.tombstones = [];
  }
  const tombstones: unknown[] = s.tombstones;
  if (!tombstones.every(isTombstone)) {
    damaged('tombstones');
    s.tombstones = tombstones.filter(isTombstone);
  }
  // A place that is not a point on Earth counts as missing: the computer's zone chooses one.
  if (s.place !== null && s.place !== undefined && !isEarthPoint(s.place)) damaged('place');
  if (!isEarthPoint(s.place)) s.place = initialPlace(context.systemZone);
  // Profiles: a list of records with an id, without the old samples and the deleted.
  if (s.profiles !== null && s.profiles !== undefined && !Array.isArray(s.profiles)) damaged('profiles');
  // (A stored list was read above, without what no reader can hold.)
  const profiles: Profile[] = Array.isArray(s.profiles) ? s.profiles : [];
  s.profiles = applyTombstones(dropSampleProfiles(profiles), s.tombstones);
  const ids = new Set(s.profiles.map((p) => p.id));
  // Recently picked ids name remaining profiles only.
  s.recent = (Array.isArray(s.recent) ? s.recent : []).filter((id) => ids.has(id));
  // The Combine tab's selection, read once here for every reader.
  if (s.combine !== null && !isObject(s.combine)) damaged('combine');
  s.combine = readSelection(s.combine);
  // A combination read for a removed profile forgets that profile's choices.
  if (s.combine.profileId !== null && !ids.has(s.combine.profileId)) {
    s.combine = { ...s.combine, profileId: null, dashaFrom: null, dasha: {} };
  }
  // The active profile is a remaining one, else the first, else none.
  if (s.activeProfile === null || !ids.has(s.activeProfile)) s.activeProfile = s.profiles[0]?.id ?? null;
  // The address's ?tab= wins over the stored tab; an unknown tab is the first one.
  const asked = context.search ? new URLSearchParams(context.search).get('tab') : null;
  if (isTabId(asked)) s.tab = asked;
  if (!isTabId(s.tab)) s.tab = 'snapshot';
  // The Personal tab's chart choices fall back to their defaults.
  if (!['natal', 'transit', 'both'].includes(s.chartLayer)) s.chartLayer = 'both';
  if (!['natal', 'transit'].includes(s.areaMode)) s.areaMode = 'transit';
  if (!['natal', 'transit'].includes(s.balaMode)) s.balaMode = 'transit';
  if (s.dashaMode !== 'life') s.dashaMode = 'running';
  // The day's cutting and the dial's mode, so no view need clean them again.
  if (s.horaMode !== 'unequal') s.horaMode = 'equal';
  s.dialMode = dialModeOf(s.dialMode);
  s.changedAt = stampsOf(s.changedAt);
  return s;
}

/** Whether a value is one of the tab ids. */
export function isTabId(value: unknown): value is TabId {
  return (TAB_IDS as readonly unknown[]).includes(value);
}

/** The record as stored: its keys, with the carried keys of other versions beside them. */
function toStored({ carried, ...record }: PageState): Record<string, unknown> {
  // Spreading defines own keys, so a carried "__proto__" is written as a key, not as a prototype.
  return { ...carried, ...record };
}

/**
 * Whether a parsed stored settings value can be written over without a copy:
 * false when a repair would replace damaged data (a record of the wrong type,
 * a place off the Earth, list entries of the wrong shape).
 */
export function settingsIntact(stored: unknown): boolean {
  const damage: string[] = [];
  repairSettings(stored, {}, damage);
  return damage.length === 0;
}

/** The fields a `set` operation may change: the profile lists have operations of their own. */
export type SettingKey = Exclude<keyof PageState, 'profiles' | 'tombstones' | 'changedAt' | 'carried'>;

const SETTABLE_KEYS: ReadonlySet<string> = new Set([...KNOWN_KEYS].filter((k) => !['profiles', 'tombstones', 'changedAt'].includes(k)));

/** One change of the settings record. */
export type SettingsOp =
  /** one field set, unless a setting of it stamped later is stored */
  { op: 'set'; key: SettingKey; value: unknown; at: number } | ProfileOp;

/** A change as callers give it: fields to set now, or operations. */
export type SettingsChange = Partial<Omit<PageState, 'profiles' | 'tombstones' | 'changedAt' | 'carried'>> | readonly SettingsOp[];

/** The deepest and longest (JSON characters) value one `set` may carry. */
const SET_MAX_DEPTH = 32;
const SET_MAX_CHARS = 64 * 1024;

/** Whether a parsed value is one settings operation of the right shape. */
export function isSettingsOp(v: unknown): v is SettingsOp {
  if (!isObject(v) || v.op !== 'set') return isProfileOp(v);
  return (
    typeof v.key === 'string' &&
    SETTABLE_KEYS.has(v.key) &&
    typeof v.at === 'number' &&
    Number.isFinite(v.at) &&
    v.value !== undefined &&
    jsonWithin(v.value, SET_MAX_DEPTH, SET_MAX_CHARS)
  );
}

/**
 * The operations of a change, stamped once by the stamp clock: later than
 * each changed field's last stamp, so a change made after the computer's
 * clock was set back still wins over the one it replaces.
 * @param change fields to set, or operations (answered as they are)
 * @param changedAt the record's stamps of its fields, as the page holds it
 * @param nowMs the wall clock, ms since 1970
 */
export function settingsOps(
  change: SettingsChange,
  changedAt: Readonly<Record<string, number>> = {},
  nowMs: number = Date.now(),
): readonly SettingsOp[] {
  if (Array.isArray(change)) return change as readonly SettingsOp[];
  const fields = Object.entries(change).filter(([key, value]) => SETTABLE_KEYS.has(key) && value !== undefined);
  if (fields.length === 0) return [];
  const at = nextStamp(
    fields.map(([key]) => changedAt[key]),
    nowMs,
  );
  return fields.map(([key, value]) => ({ op: 'set', key: key as SettingKey, value: value as unknown, at }));
}

/**
 * The record with the operations applied in order, then repaired as a load
 * repairs it, so that the answer is always one the reader takes. A field set
 * is kept unless a later setting of it is stored; runs of profile operations
 * are applied together.
 */
export function applySettingsOps(s: PageState, ops: readonly SettingsOp[]): PageState {
  if (ops.length === 0) return s;
  let next: PageState = { ...s, changedAt: { ...s.changedAt } };
  const known = next as unknown as Record<string, unknown>;
  let run: ProfileOp[] = [];
  const flush = () => {
    if (run.length > 0) next = applyProfileOps(next, run);
    run = [];
  };
  for (const op of ops) {
    // One the reader would refuse (an over-long profile) is never applied, so no repair drops what it made.
    if (!isSettingsOp(op)) continue;
    if (op.op !== 'set') {
      run.push(op);
      continue;
    }
    flush();
    if (stampOrder(op.at) < stampOrder(next.changedAt[op.key])) continue;
    known[op.key] = op.value;
    next.changedAt[op.key] = op.at;
  }
  flush();
  return repairSettings(toStored(next));
}

const SETTINGS_SHAPE: RecordShape<PageState, SettingsOp> = {
  read: (stored) => repairSettings(stored),
  accepts: settingsIntact,
  write: toStored,
  apply: applySettingsOps,
  isOp: isSettingsOp,
};

/**
 * The repaired settings record as stored, before the changes the windows
 * have logged (the settings record lays those over it): reads storage once, never writes.
 * @returns a fresh page state (the defaults with the detected place when nothing readable is stored)
 */
export function loadSettings(): PageState {
  const search = typeof location === 'object' ? location.search : '';
  return repairSettings(readStored<unknown>(SETTINGS_KEY, {}), { search });
}

/** Whether a settings record is stored: a first start has none, and stores its defaults. */
export function settingsStored(): boolean {
  return readStored<unknown>(SETTINGS_KEY, null) !== null;
}

/** The page's settings record, read now (the one record of the page); every change goes through its `update` as operations. */
export function settingsRecord(): StoredRecord<PageState, SettingsOp> {
  return storedRecord(SETTINGS_KEY, SETTINGS_SHAPE, loadSettings);
}
