import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../storage/memoryStorage';
import {
  DEFAULT_UPDATE_URL, LEGACY_UPDATE_URLS, SETTINGS_DEFAULTS, SETTINGS_KEY,
  defaultSettings, loadSettings, repairSettings, updateSettings, type Settings,
} from './settings';
import { routeFor } from './route';

const IN = { systemZone: 'Asia/Kolkata' };
const prof = (id: string, updatedAt = 10, extra = {}) => ({ id, name: id, lagnaSign: 0, moonSign: 0, updatedAt, ...extra });
const load = (stored: unknown, ctx = {}) => repairSettings(stored, { ...IN, ...ctx });

describe('repairSettings, step by step', () => {
  it('no stored record: defaults, the detected place, no profiles', () => {
    const s = load({});
    expect(s.tab).toBe('snapshot');
    expect(s.place?.name).toBe('Hyderabad');
    expect(s.profiles).toEqual([]);
    expect(s.activeProfile).toBeNull();
    expect(load({}, { systemZone: 'America/Chicago' }).place?.name).toBe('Chicago');
    expect(load('not an object').horaMode).toBe('equal');
    expect(load([1, 2]).tab).toBe('snapshot');
  });

  it('keeps stored keys, unknown ones included, and replaces nested defaults whole', () => {
    const s = load({ horaMode: 'unequal', futureKey: { x: 1 }, combine: { grahas: ['moon'] } });
    expect(s.horaMode).toBe('unequal');
    expect(s.futureKey).toEqual({ x: 1 });
    expect(s.combine).toEqual({ grahas: ['moon'] });
    expect(s.dialMode).toBe('hora');
  });

  it('never shares nested objects between loads or with the defaults', () => {
    const a = load({});
    a.dashaOpen.maha = 'sun';
    a.contactKinds.push('x');
    a.combine.grahas.push('moon');
    const b = load({});
    expect(b.dashaOpen.maha).toBeNull();
    expect(b.contactKinds).toEqual(SETTINGS_DEFAULTS.contactKinds);
    expect(b.combine.grahas).toEqual(['sun', 'saturn']);
    expect(Object.isFrozen(SETTINGS_DEFAULTS.combine)).toBe(true);
    expect(defaultSettings().combine).not.toBe(defaultSettings().combine);
  });

  it.each([
    [{ updateUrl: LEGACY_UPDATE_URLS[0] }, 'updateUrl', DEFAULT_UPDATE_URL],
    [{ updateUrl: LEGACY_UPDATE_URLS[1] }, 'updateUrl', DEFAULT_UPDATE_URL],
    [{ updateUrl: 'https://elsewhere.example/v.json' }, 'updateUrl', 'https://elsewhere.example/v.json'],
    [{ dashaOpen: 'sun' }, 'dashaOpen', { maha: null, antar: null }],
    [{ dashaOpen: null }, 'dashaOpen', { maha: null, antar: null }],
    [{ dashaOpen: { maha: 'moon', antar: null } }, 'dashaOpen', { maha: 'moon', antar: null }],
    [{ contactKinds: ['trine', 'quincunx', 'trine'] }, 'contactKinds', ['trine', 'trine']],
    [{ contactKinds: 'trine' }, 'contactKinds', ['conjunction', 'sextile', 'square', 'trine', 'opposition']],
    [{ tombstones: { id: 'x' } }, 'tombstones', []],
    [{ recent: 'p1' }, 'recent', []],
    [{ chartLayer: 'everything' }, 'chartLayer', 'both'],
    [{ chartLayer: 'natal' }, 'chartLayer', 'natal'],
    [{ areaMode: 'life' }, 'areaMode', 'transit'],
    [{ balaMode: 'natal' }, 'balaMode', 'natal'],
    [{ balaMode: 3 }, 'balaMode', 'transit'],
    [{ tab: 'nowhere' }, 'tab', 'snapshot'],
    [{ tab: 'kaala' }, 'tab', 'kaala'],
    [{ widgetPos: 'junk', horaMode: 'odd' }, 'widgetPos', 'junk'],
  ])('%j → %s', (stored, key, want) => {
    expect(load(stored)[key]).toEqual(want);
  });

  it('replaces a place whose lat is not a number, keeps one that is', () => {
    const mine = { name: 'Custom', lat: 1.5, lon: 2.5, tz: 'UTC' };
    expect(load({ place: mine }).place).toEqual(mine);
    expect(load({ place: { ...mine, lat: '1.5' } }).place?.name).toBe('Hyderabad');
    expect(load({ place: null }).place?.name).toBe('Hyderabad');
  });

  it('drops samples without birth date and tombstoned profiles, then cleans the references', () => {
    const s = load({
      profiles: [
        prof('p-sample-1'),
        prof('p-sample-2', 10, { birth: { date: '1990-01-01' } }),
        prof('gone', 100),
        prof('edited', 101),
        prof('kept'),
        'junk',
      ],
      tombstones: [{ id: 'gone', deletedAt: 100 }, { id: 'edited', deletedAt: 100 }],
      recent: ['gone', 'kept', 'p-sample-1', 'edited'],
      activeProfile: 'gone',
      combine: { grahas: ['moon'], relation: 'opposite', profileId: 'gone', dashaFrom: 5, dasha: { maha: 'sun' } },
    });
    expect(s.profiles?.map((p) => p.id)).toEqual(['p-sample-2', 'edited', 'kept']);
    expect(s.recent).toEqual(['kept', 'edited']);
    expect(s.activeProfile).toBe('p-sample-2');
    expect(s.combine).toEqual({ grahas: ['moon'], relation: 'opposite', profileId: null, dashaFrom: null, dasha: {} });
  });

  it('an active profile that names nothing becomes null when no profile is left', () => {
    expect(load({ profiles: 'x', activeProfile: 'p1' }).activeProfile).toBeNull();
    expect(load({ profiles: [prof('a'), prof('b')], activeProfile: 'b' }).activeProfile).toBe('b');
  });

  it.each([
    ['?tab=journal', 'kaala', 'journal'],
    ['?tab=nowhere', 'kaala', 'kaala'],
    ['?tab=nowhere', 'nowhere', 'snapshot'],
    ['', 'personal', 'personal'],
  ])('query %j over stored tab %j gives %j', (search, tab, want) => {
    expect(load({ tab }, { search }).tab).toBe(want);
  });

  it('does not change its input', () => {
    const stored = { profiles: [prof('a')], contactKinds: ['trine', 'x'] };
    const copy = structuredClone(stored);
    load(stored);
    expect(stored).toEqual(copy);
  });
});

describe('loadSettings and updateSettings in storage', () => {
  let store: ReturnType<typeof memoryStorage>;
  beforeEach(() => {
    store = memoryStorage();
    vi.stubGlobal('localStorage', store);
  });
  afterEach(() => vi.unstubAllGlobals());

  const stored = (): Settings => JSON.parse(store.getItem(SETTINGS_KEY)!);

  it('loading reads and never writes', () => {
    store.setItem(SETTINGS_KEY, JSON.stringify({ horaMode: 'unequal' }));
    expect(loadSettings().horaMode).toBe('unequal');
    expect(store.getItem(SETTINGS_KEY)).toBe('{"horaMode":"unequal"}');
  });

  it("two windows' changes both survive", () => {
    writeBoth();
    const a = loadSettings();
    const b = loadSettings();
    updateSettings((s) => ({ ...s, profiles: [...(s.profiles ?? []), prof('new')] })); // window A
    const after = updateSettings({ place: { name: 'Tokyo', lat: 35.68, lon: 139.65, tz: 'Asia/Tokyo' } }); // window B
    expect(a.profiles).toHaveLength(1);
    expect(b.place?.name).toBe('Hyderabad');
    expect(after.profiles?.map((p) => p.id)).toEqual(['old', 'new']);
    expect(stored().place?.name).toBe('Tokyo');
    expect(stored().profiles?.map((p) => p.id)).toEqual(['old', 'new']);
  });

  function writeBoth() {
    store.setItem(SETTINGS_KEY, JSON.stringify({ profiles: [prof('old')], place: { name: 'Hyderabad', lat: 17.385, lon: 78.4867, tz: 'Asia/Kolkata' } }));
  }
});

describe('routeFor', () => {
  it.each([
    ['#learn', 'learn'], ['#profiles', 'profiles'], ['', 'main'], ['#learning', 'main'], ['#learn?x', 'main'], ['#Profiles', 'main'],
  ])('%j → %s', (hash, want) => {
    expect(routeFor(hash)).toBe(want);
  });
});
