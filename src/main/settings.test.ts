import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CLOCK_KEY, STAMP_BOUND, STAMP_CEILING } from '../storage/clock';
import { mergeSyncRecords } from '../account/syncMerge';
import { patchOps } from '../profiles/actions';
import { resetClockForTests } from '../storage/testing/clock';
import type { MemoryStorage } from '../storage/testing/memoryStorage';
import { stubLocalStorage } from '../storage/testing/localStorage';
import {
  DEFAULT_UPDATE_URL,
  LEGACY_UPDATE_URLS,
  SETTINGS_DEFAULTS,
  SETTINGS_KEY,
  defaultSettings,
  loadSettings,
  repairSettings,
  settingsIntact,
  applySettingsOps,
  isSettingsOp,
  settingsOps,
  settingsRecord,
  type PageState,
  type SettingsOp,
} from './settings';
import { updateSettings } from './testing/settings';
import { PROFILE_MAX_CHARS, putProfile } from '../profiles/profileOps';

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
    expect(s.carried.futureKey).toEqual({ x: 1 });
    // The Combine selection is read as the tab reads it: the stored one, not merged with the preset.
    expect(s.combine).toMatchObject({ grahas: ['moon'], house: null, nakshatra: null, dasha: {} });
    expect(s.dialMode).toBe('hora');
  });

  it('never shares nested objects between loads or with the defaults', () => {
    const a = load({});
    a.dashaOpen.maha = 'sun';
    a.contactKinds.push('trine');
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
    [{ dashaMode: 'life' }, 'dashaMode', 'life'],
    [{ dashaMode: 'whole' }, 'dashaMode', 'running'],
    [{ tab: 'nowhere' }, 'tab', 'snapshot'],
    [{ tab: 'kaala' }, 'tab', 'kaala'],
    [{ widgetPos: 'junk', horaMode: 'odd' }, 'widgetPos', 'junk'],
  ])('%j → %s', (stored, key, want) => {
    expect((load(stored) as unknown as Record<string, unknown>)[key]).toEqual(want);
  });

  it('replaces a place whose lat is not a number, keeps one that is', () => {
    const mine = { name: 'Custom', lat: 1.5, lon: 2.5, tz: 'UTC' };
    expect(load({ place: mine }).place).toEqual(mine);
    expect(load({ place: { ...mine, lat: '1.5' } }).place?.name).toBe('Hyderabad');
    expect(load({ place: null }).place?.name).toBe('Hyderabad');
  });

  const PLACE = { name: 'Custom', lat: 1.5, lon: 2.5, tz: 'UTC' };
  const { lon: _lon, ...noLon } = PLACE;
  // Damaged stored values: repaired as the first rules say, and reported, so the stored text is kept aside.
  it.each([
    ['place without lon', { place: noLon }, (s: PageState) => s.place?.name === 'Hyderabad'],
    ['place with lon null', { place: { ...PLACE, lon: null } }, (s: PageState) => s.place?.name === 'Hyderabad'],
    ['place with lon as text', { place: { ...PLACE, lon: '2.5' } }, (s: PageState) => s.place?.name === 'Hyderabad'],
    ['place at lat 95', { place: { ...PLACE, lat: 95 } }, (s: PageState) => s.place?.name === 'Hyderabad'],
    ['place at lat 1e308', { place: { ...PLACE, lat: 1e308 } }, (s: PageState) => s.place?.name === 'Hyderabad'],
    ['place at lon 500', { place: { ...PLACE, lon: 500 } }, (s: PageState) => s.place?.name === 'Hyderabad'],
    ['place that is a text', { place: 'Hyderabad' }, (s: PageState) => s.place?.lat === 17.385],
    ['tombstone null', { tombstones: [null] }, (s: PageState) => s.tombstones.length === 0],
    [
      'tombstones of the wrong shape',
      { tombstones: [{ id: 'a', deletedAt: 5 }, { id: 1, deletedAt: 5 }, { id: 'b', deletedAt: '5' }, 'c'] },
      (s: PageState) => s.tombstones.length === 1 && s.tombstones[0].id === 'a',
    ],
    [
      'profiles of the wrong shape',
      { profiles: [null, 5, 'p', { name: 'no id' }, prof('kept')] },
      (s: PageState) => s.profiles?.length === 1 && s.profiles[0].id === 'kept' && s.activeProfile === 'kept',
    ],
    ['a Combine selection that is not a record', { combine: 'sun' }, (s: PageState) => s.combine.grahas.length === 0],
    ['a number', 5, (s: PageState) => s.tab === 'snapshot'],
    ['a list', [1], (s: PageState) => s.tab === 'snapshot'],
    ['a string', 'x', (s: PageState) => s.tab === 'snapshot'],
    ['true', true, (s: PageState) => s.tab === 'snapshot'],
  ])('%s: repaired, and reported as damage', (_, stored, ok) => {
    const damage: string[] = [];
    expect(ok(repairSettings(stored, IN, damage))).toBe(true);
    expect(damage).not.toEqual([]);
    expect(settingsIntact(stored)).toBe(false);
  });

  it('reports no damage for an empty, an old or an ordinary record', () => {
    for (const stored of [
      undefined,
      {},
      { place: null, horaMode: 'unequal', contactKinds: ['quincunx'] },
      { place: PLACE, profiles: [prof('a')] },
    ]) {
      expect(settingsIntact(stored)).toBe(true);
    }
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
      tombstones: [
        { id: 'gone', deletedAt: 100 },
        { id: 'edited', deletedAt: 100 },
      ],
      recent: ['gone', 'kept', 'p-sample-1', 'edited'],
      activeProfile: 'gone',
      combine: { grahas: ['moon'], relation: 'opposite', profileId: 'gone', dashaFrom: 5, dasha: { maha: 'sun' } },
    });
    expect(s.profiles?.map((p) => p.id)).toEqual(['p-sample-2', 'edited', 'kept']);
    expect(s.recent).toEqual(['kept', 'edited']);
    expect(s.activeProfile).toBe('p-sample-2');
    expect(s.combine).toMatchObject({ grahas: ['moon'], relation: 'conjunct', profileId: null, dashaFrom: null, dasha: {} });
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
  let store: MemoryStorage;
  beforeEach(() => {
    store = stubLocalStorage();
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  const stored = (): PageState => JSON.parse(store.getItem(SETTINGS_KEY)!) as PageState;

  it('loading reads and never writes', () => {
    store.setItem(SETTINGS_KEY, JSON.stringify({ horaMode: 'unequal' }));
    expect(loadSettings().horaMode).toBe('unequal');
    expect(store.getItem(SETTINGS_KEY)).toBe('{"horaMode":"unequal"}');
  });

  it("two windows' changes both survive", async () => {
    writeBoth();
    const a = loadSettings();
    const b = loadSettings();
    await updateSettings([{ op: 'put', profile: { ...prof('new'), updatedAt: 1 } }]); // window A
    const after = await updateSettings({ place: { name: 'Tokyo', lat: 35.68, lon: 139.65, tz: 'Asia/Tokyo' } }); // window B
    expect(a.profiles).toHaveLength(1);
    expect(b.place?.name).toBe('Hyderabad');
    expect(after.profiles?.map((p) => p.id)).toEqual(['old', 'new']);
    expect(stored().place?.name).toBe('Tokyo');
    expect(stored().profiles?.map((p) => p.id)).toEqual(['old', 'new']);
  });

  it('writes the keys of other versions back beside its own, unchanged, whatever their names', async () => {
    const text = '{"futureKey":{"x":1},"carried":5,"__proto__":{"polluted":true},"constructor":"c","toString":1,"horaMode":"unequal"}';
    store.setItem(SETTINGS_KEY, text);
    const others = { futureKey: { x: 1 }, carried: 5, ['__proto__']: { polluted: true }, constructor: 'c', toString: 1 };
    const own = (o: object) => Object.fromEntries(Object.entries(o));
    const record = settingsRecord();
    expect(own(record.current.carried)).toEqual(JSON.parse(JSON.stringify(others)));
    await record.update(settingsOps({ dialMode: 'kaal' }));
    const raw = JSON.parse(store.getItem(SETTINGS_KEY)!) as Record<string, unknown>;
    expect(Object.hasOwn(raw, '__proto__')).toBe(true);
    expect(['futureKey', 'carried', 'constructor', 'toString', 'horaMode', 'dialMode'].map((k) => raw[k])).toEqual([
      { x: 1 },
      5,
      'c',
      1,
      'unequal',
      'kaal',
    ]);
    expect(Object.getOwnPropertyDescriptor(raw, '__proto__')?.value).toEqual({ polluted: true });
    await record.update(settingsOps({ dialMode: 'hora' }));
    expect(own(settingsRecord().current.carried)).toEqual(own(record.current.carried));
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it('repairs the hora and dial modes into their values', () => {
    expect([load({ horaMode: 'odd', dialMode: 7 }).horaMode, load({ dialMode: 7 }).dialMode]).toEqual(['equal', 'hora']);
    expect([load({ horaMode: 'unequal' }).horaMode, load({ dialMode: 'kaal' }).dialMode]).toEqual(['unequal', 'kaal']);
  });

  it('a damaged stored text is kept aside at the first write, and the page works on the repaired record', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const text = JSON.stringify({ tombstones: [null], place: { name: 'Off', lat: 95, lon: 0 }, horaMode: 'unequal' });
    store.setItem(SETTINGS_KEY, text);
    const record = settingsRecord();
    expect(record.current.place?.name).not.toBe('Off');
    expect(await record.update(settingsOps({ tab: 'journal' }))).toBeNull();
    expect(store.getItem(`${SETTINGS_KEY}.corrupt`)).toBe(text);
    expect(stored().horaMode).toBe('unequal');
    expect(stored().tombstones).toEqual([]);
    expect(await record.update(settingsOps({ tab: 'kaala' }))).toBeNull();
    expect(store.getItem(`${SETTINGS_KEY}.corrupt`)).toBe(text);
  });

  it('a change that would make a profile its reader refuses is refused whole, and no write drops the profile', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    writeBoth();
    const record = settingsRecord();
    const long = { ...prof('old'), name: 'x'.repeat(PROFILE_MAX_CHARS), updatedAt: 50 };
    const before = store.getItem(SETTINGS_KEY);
    expect(await record.update([putProfile(long), ...settingsOps({ horaMode: 'unequal' })])).toBe('refused');
    expect(store.getItem(SETTINGS_KEY)).toBe(before);
    expect(record.current.profiles?.map((p) => p.name)).toEqual(stored().profiles?.map((p) => p.name));
    // Applied from elsewhere (a log read back), the operation is passed over; the profile stays as stored.
    expect(applySettingsOps(record.current, [putProfile(long)]).profiles?.map((p) => p.id)).toEqual(['old']);
  });

  it.each(['the stored clock', 'the stored profile', 'a received profile'])(
    'a stamp at the ceiling in %s never stops a later rename: Zed, Kim, Abe reads Abe after a reload',
    async (where) => {
      const zed = prof('p', where === 'the stored profile' ? STAMP_CEILING : 10, { name: 'Zed' });
      store.setItem(SETTINGS_KEY, JSON.stringify({ profiles: where === 'a received profile' ? [] : [zed], activeProfile: 'p' }));
      if (where === 'the stored clock') store.setItem(CLOCK_KEY, String(STAMP_CEILING));
      resetClockForTests();
      const record = settingsRecord();
      if (where === 'a received profile') {
        const { id: _id, updatedAt: _at, ...payload } = zed;
        const lists = { profiles: record.current.profiles ?? [], tombstones: record.current.tombstones ?? [] };
        const received = { kind: 'profile' as const, id: 'p', updatedAt: STAMP_CEILING, payload };
        expect(await record.update(mergeSyncRecords(lists, [received]).ops)).toBeNull();
        // The damaged version is kept as it came.
        expect(record.current.profiles?.[0]).toMatchObject({ name: 'Zed', updatedAt: STAMP_CEILING });
      }
      for (const name of ['Kim', 'Abe'])
        expect(await record.update(patchOps(record.current, 'p', { name }, Date.UTC(2026, 0, 1)))).toBeNull();
      resetClockForTests();
      expect(loadSettings().profiles?.map((p) => p.name)).toEqual(['Abe']);
    },
  );

  function writeBoth() {
    store.setItem(
      SETTINGS_KEY,
      JSON.stringify({ profiles: [prof('old')], place: { name: 'Hyderabad', lat: 17.385, lon: 78.4867, tz: 'Asia/Kolkata' } }),
    );
  }
});

describe('the settings operations', () => {
  const set = (key: string, value: unknown, at: number): SettingsOp => ({ op: 'set', key, value, at }) as SettingsOp;
  const base = () => repairSettings({ profiles: [prof('a', 10)], horaMode: 'equal', changedAt: { horaMode: 5 } }, { systemZone: 'UTC' });
  // Each: the operations, what another window stored meanwhile over the base, and what the answer reads.
  it.each<[string, SettingsOp[], Record<string, unknown>, (s: PageState) => unknown, unknown]>([
    ['a field set', [set('horaMode', 'unequal', 9)], {}, (s) => s.horaMode, 'unequal'],
    [
      'a field set earlier than the one stored',
      [set('horaMode', 'unequal', 9)],
      { horaMode: 'equal', changedAt: { horaMode: 20 } },
      (s) => s.horaMode,
      'equal',
    ],
    [
      'a field set after one a synced record stamped past 2^53',
      [set('horaMode', 'unequal', STAMP_BOUND + 1)],
      { horaMode: 'equal', changedAt: { horaMode: 1e16 } },
      (s) => s.horaMode,
      'unequal',
    ],
    [
      'a field another window set, this one left',
      [set('dialMode', 'kaal', 9)],
      { calOpen: true },
      (s) => [s.dialMode, s.calOpen],
      ['kaal', true],
    ],
    ['a value its reader repairs', [set('chartLayer', 'odd', 9)], {}, (s) => s.chartLayer, 'both'],
    [
      "a profile put beside another window's",
      [{ op: 'put', profile: prof('b', 11) }],
      { profiles: [prof('a', 10), prof('c', 12)] },
      (s) => s.profiles?.map((p) => p.id),
      ['a', 'c', 'b'],
    ],
    [
      'an older version of a profile put',
      [{ op: 'put', profile: prof('a', 9, { name: 'old' }) }],
      { profiles: [prof('a', 12, { name: 'new' })] },
      (s) => s.profiles?.map((p) => p.name),
      ['new'],
    ],
    [
      "a newer version put over another window's rename",
      [{ op: 'put', profile: prof('a', 15, { name: 'B' }) }],
      { profiles: [prof('a', 12, { name: 'A' })] },
      (s) => s.profiles?.map((p) => `${p.id}:${p.name}`),
      ['a:B'],
    ],
    [
      'a profile removed',
      [{ op: 'remove', id: 'a', at: 11 }],
      { profiles: [prof('a', 10), prof('b', 10)] },
      (s) => [s.profiles?.map((p) => p.id), s.tombstones, s.activeProfile],
      [['b'], [{ id: 'a', deletedAt: 11 }], 'b'],
    ],
    [
      'a profile removed that was edited later meanwhile',
      [{ op: 'remove', id: 'a', at: 11 }],
      { profiles: [prof('a', 12)] },
      (s) => [s.profiles?.map((p) => p.id), s.tombstones.length],
      [['a'], 1],
    ],
    [
      'a profile put that a later deletion covers',
      [{ op: 'put', profile: prof('d', 11) }],
      { tombstones: [{ id: 'd', deletedAt: 12 }] },
      (s) => s.profiles?.map((p) => p.id),
      ['a'],
    ],
    [
      'a pick',
      [{ op: 'pick', id: 'b' }],
      { profiles: [prof('a', 10), prof('b', 10)], recent: ['a'] },
      (s) => [s.activeProfile, s.recent],
      ['b', ['b', 'a']],
    ],
    [
      'a pick of a profile removed meanwhile',
      [{ op: 'pick', id: 'b' }],
      { recent: ['a'] },
      (s) => [s.activeProfile, s.recent],
      ['a', ['a']],
    ],
  ])('%s', (_, ops, meanwhile, read, want) => {
    const stored = repairSettings({ ...toStoredOf(base()), ...meanwhile }, { systemZone: 'UTC' });
    const once = applySettingsOps(stored, ops);
    expect(read(once)).toEqual(want);
    // Applied twice: nothing more changes; the answer is one the reader takes as it is.
    expect(applySettingsOps(once, ops)).toEqual(once);
    expect(settingsIntact(JSON.parse(JSON.stringify({ ...once.carried, ...once, carried: undefined })))).toBe(true);
  });

  it.each([
    ['a key no operation sets', set('profiles', [], 1)],
    ['a time that is not a number', set('tab', 'kaala', Number.NaN)],
    ['no value', { op: 'set', key: 'tab', at: 1 }],
    ['a value nested deeper than 32 levels', set('combine', JSON.parse(`${'{"a":'.repeat(40)}1${'}'.repeat(40)}`) as unknown, 1)],
    ['a put of a profile with no id', { op: 'put', profile: { name: 'x', updatedAt: 1 } }],
    ['a put of a profile with no time', { op: 'put', profile: { id: 'x', name: 'x' } }],
    ['a removal with no time', { op: 'remove', id: 'x' }],
    ['a diff of an earlier version', { keys: { tab: { set: 'kaala' } } }],
  ])('takes %s for no settings operation', (_, value) => {
    expect(isSettingsOp(value)).toBe(false);
  });

  describe('stamped by the stamp clock', () => {
    beforeEach(resetClockForTests);

    it('a change of fields is one operation per field, stamped now', () => {
      expect(settingsOps({ tab: 'kaala', calOpen: true }, {}, 7)).toEqual([set('tab', 'kaala', 7), set('calOpen', true, 7)]);
    });

    it('a change made after the clock was set back still replaces the one made before', () => {
      const hoursAhead = 1_000_000 + 5 * 3_600_000;
      const s = applySettingsOps(base(), settingsOps({ horaMode: 'unequal' }, base().changedAt, hoursAhead));
      // A new page (the clock's memory gone), the clock set right: the field's own stamp orders the change.
      resetClockForTests();
      const back = applySettingsOps(s, settingsOps({ horaMode: 'equal' }, s.changedAt, 1_000_000));
      expect([s.horaMode, back.horaMode]).toEqual(['unequal', 'equal']);
      expect(back.changedAt.horaMode).toBe(hoursAhead + 1);
    });
  });
});

describe('what storage holds, however damaged, never stops the start', () => {
  it.each([
    ['profiles stored as an object', { profiles: { a: 1 } }, 'profiles'],
    ['tombstones stored as an object', { tombstones: { a: 1 } }, 'tombstones'],
    [
      'a profile nested 5,000 deep beside a good one',
      { profiles: [prof('ok'), { id: 'deep', name: 'x', x: JSON.parse(`${'['.repeat(5000)}${']'.repeat(5000)}`) as unknown }] },
      'profiles',
    ],
    ['a profile of 6 MB beside a good one', { profiles: [prof('ok'), { ...prof('big'), name: 'x'.repeat(6_000_000) }] }, 'profiles'],
    ['a setting nested 100,000 deep', { combine: JSON.parse(`${'['.repeat(100_000)}${']'.repeat(100_000)}`) as unknown }, 'combine'],
    [
      'a key of another version nested 100,000 deep',
      { future: JSON.parse(`${'['.repeat(100_000)}${']'.repeat(100_000)}`) as unknown },
      'future',
    ],
  ])('%s: loaded without it, and the stored text is to be copied aside', (_, stored: Record<string, unknown>, what) => {
    const damage: string[] = [];
    const s = repairSettings(stored, { systemZone: 'UTC' }, damage);
    expect(damage).toContain(what);
    expect(settingsIntact(stored)).toBe(false);
    if (what === 'profiles' && Array.isArray(stored.profiles)) expect(s.profiles?.map((p) => p.id)).toEqual(['ok']);
    // What is read can be written again.
    expect(() => JSON.stringify(toStoredOf(s))).not.toThrow();
  });
});

function toStoredOf({ carried, ...record }: PageState): Record<string, unknown> {
  return { ...carried, ...record };
}
