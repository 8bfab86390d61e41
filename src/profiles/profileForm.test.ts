import { describe, expect, it } from 'vitest';
import {
  birthCoordsHtml,
  birthSaveState,
  birthSigns,
  birthSignsHtml,
  editsOf,
  profileFormHtml,
  refusesBirthDate,
  utcOffsetText,
  type ProfileFields,
} from './profileForm';
import { newProfile, type BirthDetails } from './profiles';

const birth = (over: Partial<BirthDetails> = {}): BirthDetails => ({
  date: '1990-03-05',
  time: '10:30',
  lat: 16.243,
  lon: 80.64,
  offsetMinutes: 330,
  tz: 'Asia/Kolkata',
  place: 'Tenali',
  ...over,
});
const AT = new Date('2026-03-10T06:00:00Z');
const stateText = (b: BirthDetails | null) => birthSaveState({ birth: b }, AT).text.replace(/<[^>]+>/g, '');

describe('birthSaveState', () => {
  it.each<[string, BirthDetails | null, RegExp | string]>([
    ['no birth', null, 'No birth data — the lagna and Moon above are used instead.'],
    ['all empty', birth({ date: null, time: null, lat: null, lon: null }), 'No birth data — the lagna and Moon above are used instead.'],
    ['a date only', birth({ time: null, lat: null, lon: null }), 'Incomplete — still needs time, place.'],
    ['no place', birth({ lon: null }), 'Incomplete — still needs place.'],
    ['a time only', birth({ date: null, lat: null, lon: null }), 'Incomplete — still needs date, place.'],
    ['year 1799', birth({ date: '1799-06-01' }), 'Year 1799 is outside 1800–2200.'],
    ['year 2201', birth({ date: '2201-06-01' }), 'Year 2201 is outside 1800–2200.'],
    ['month 13', birth({ date: '1990-13-05' }), 'Birth details are not usable yet.'],
    [
      'complete',
      birth(),
      /^Saved · \w+ lagna \d+°\d\d′ · Moon in [\w ]+ · dasha (Surya|Chandra|Mangala|Budha|Guru|Shukra|Shani|Rahu|Ketu)\/(Surya|Chandra|Mangala|Budha|Guru|Shukra|Shani|Rahu|Ketu)$/,
    ],
  ])('%s', (_name, b, want) => {
    if (typeof want === 'string') expect(stateText(b)).toBe(want);
    else expect(stateText(b)).toMatch(want);
  });

  it('classes: ss-none without data, ss-warn for warnings, ss-ok once saved', () => {
    expect(birthSaveState({ birth: null }, AT).text).toContain('class="ss-none"');
    expect(birthSaveState({ birth: birth({ time: null }) }, AT).text).toContain('class="ss-warn"');
    expect(birthSaveState({ birth: birth() }, AT).text).toContain('class="ss-ok"');
    // a profile not yet added is not "Saved"
    expect(birthSaveState({ birth: birth() }, AT, false).text).toMatch(/class="ss-ok"[^>]*>Reads as · \w+ lagna /);
  });

  it('names the running maha and antar lords as birthSigns reads the same chart', () => {
    const signs = birthSigns({ birth: birth() });
    expect(signs).not.toBeNull();
    expect(stateText(birth())).toContain(`Moon in ${signs!.moonNakshatra}`);
    expect(birthSigns({ birth: birth({ date: '1799-01-01' }) })).toBeNull();
    expect(birthSigns({ birth: birth({ lat: 95 }) })).toBeNull();
  });
});

describe('refusesBirthDate', () => {
  it.each<[string | null, boolean]>([
    ['1800-01-01', false],
    ['2200-12-31', false],
    ['1799-12-31', true],
    ['2201-01-01', true],
    ['0009-01-09', true],
    // a missing date is incomplete, not refused
    [null, false],
    ['', false],
  ])('%s: %s', (date, refused) => expect(refusesBirthDate(date)).toBe(refused));
});

describe('form pieces', () => {
  it.each([
    [330, 'UTC+05:30'],
    [-300, 'UTC−05:00'],
    [0, 'UTC+00:00'],
    [345, 'UTC+05:45'],
    [-570, 'UTC−09:30'],
  ])('utcOffsetText(%s)', (m, want) => {
    expect(utcOffsetText(m)).toBe(want);
  });

  it('the coordinates line and the computed fields without and with data', () => {
    expect(birthCoordsHtml(null, null).text).toContain('Pick a place and its coordinates appear here.');
    expect(birthCoordsHtml(birth({ offsetMinutes: -300 }), 'America/New_York').text).toContain(
      '16.24°N 80.64°E</span> <span class="ro-note">America/New_York · UTC−05:00',
    );
    expect(birthCoordsHtml(birth(), null).text).toContain('<span class="ro-note">UTC+05:30</span>');
    const none = birthSignsHtml(null).text;
    expect(none.match(/—/g)).toHaveLength(2);
    expect(none.match(/needs date, time and place/g)).toHaveLength(2);
  });

  it('a new profile: offset 330 in a text field, "all three needed"; names are escaped; the hint only with hints on', () => {
    const p = { ...newProfile('<b>Asha</b> & co'), birth: null };
    const form = profileFormHtml(p, 'dlg-', { now: AT, hints: false }).text;
    expect(form).toContain('<input type="text" id="dlg-boff" spellcheck="false" autocomplete="off" value="330">');
    // text fields, read whole by the form: a number field hands on "64,15" as 6415; no decimal
    // keypad either, as some lack the minus that southern and western places need
    for (const name of ['blat', 'blon']) expect(form).toContain(`<input type="text" id="dlg-${name}" spellcheck="false"`);
    expect(form).toContain('all three needed');
    expect(form).toContain('value="&lt;b&gt;Asha&lt;/b&gt; &amp; co"');
    expect(form).not.toContain('<b>Asha');
    expect(form).not.toContain('are not accepted');
    const withBirth = profileFormHtml({ ...p, birth: birth({ place: '"><script>' }) }, 'set-', { now: AT }).text;
    expect(withBirth).toContain('chart computed');
    expect(withBirth).toContain('Years outside 1800–2200 are not accepted.');
    expect(withBirth).not.toContain('"><script>');
  });
});

describe('editsOf: what a form changed, applied to the profile as another window stored it', () => {
  const opened: ProfileFields = { name: 'Asha', lagnaSign: 0, moonSign: 0, birth: birth() };
  // Another window renamed the profile and moved its birth place meanwhile.
  const stored = { ...newProfile('Asha Rao', 1), birth: birth({ place: 'Guntur', lat: 16.3, lon: 80.45 }) };

  it.each<[string, Partial<ProfileFields>, Record<string, unknown> | null]>([
    ['nothing', {}, null],
    ['the time only: name and place as stored', { birth: birth({ time: '06:15' }) }, { name: 'Asha Rao', time: '06:15', place: 'Guntur' }],
    ['the name only: birth as stored', { name: 'Asha R.' }, { name: 'Asha R.', time: '10:30', place: 'Guntur' }],
    ['the birth cleared', { birth: null }, { name: 'Asha Rao', birth: null }],
  ])('%s', (_name, typed, want) => {
    const change = editsOf(opened, { ...opened, ...typed });
    if (want === null) return expect(change).toBeNull();
    const saved = { ...stored, ...change!(stored) };
    if ('birth' in want) return expect({ name: saved.name, birth: saved.birth }).toEqual(want);
    expect({ name: saved.name, time: saved.birth?.time, place: saved.birth?.place }).toEqual(want);
  });

  it('takes the signs from the birth as saved', () => {
    const change = editsOf(opened, { ...opened, birth: birth({ time: '22:10' }) })!;
    const saved = { ...stored, ...change(stored) };
    const signs = birthSigns(saved)!;
    expect([saved.lagnaSign, saved.moonSign]).toEqual([signs.lagnaSign, signs.moonSign]);
  });
});
