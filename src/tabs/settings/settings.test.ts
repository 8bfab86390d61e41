import { describe, expect, it } from 'vitest';
import { newProfile } from '../../profiles/profiles';
import { typedPlace, unknownZoneText } from './settings';
import { settingsMarkup, type SettingsOptions } from './settingsMarkup';

const HYD = { name: 'Hyderabad', lat: 17.385, lon: 78.4867, tz: 'Asia/Kolkata' };
const noop = () => {};
const options = (over: Partial<SettingsOptions> = {}, settings: Partial<SettingsOptions['settings']> = {}): SettingsOptions => ({
  settings: { place: HYD, profiles: [], activeProfile: null, horaMode: 'equal', widget: false, ...settings },
  now: new Date('2026-03-10T06:00:00Z'),
  desktop: false,
  autostart: false,
  onWidget: noop,
  onAutostart: noop,
  onChange: noop,
  onProfilePatch: noop,
  onAddProfile: noop,
  onDeleteProfile: noop,
  ...over,
});

describe('typedPlace', () => {
  const custom = (lat: number, lon: number, tz = 'Asia/Kolkata') => ({ name: 'Custom', lat, lon, tz });
  it.each([
    ['within the globe, stored as typed', 64.15, -21.9, '', custom(64.15, -21.9), []],
    [
      'a latitude past the pole, stored as 90 and said',
      95,
      10,
      '',
      custom(90, 10),
      ['Latitude 95 is outside −90 to 90, so 90 was stored.'],
    ],
    [
      'both past the globe, with the typed zone',
      -91.5,
      -181,
      ' Europe/Paris ',
      custom(-90, -180, 'Europe/Paris'),
      ['Latitude −91.5 is outside −90 to 90, so −90 was stored.', 'Longitude −181 is outside −180 to 180, so −180 was stored.'],
    ],
    ['an exponent, said as the number it spells', 1e2, 0, '', custom(90, 0), ['Latitude 100 is outside −90 to 90, so 90 was stored.']],
  ])('%s', (_, lat, lon, tz, place, said) => {
    expect(typedPlace(lat, lon, tz, HYD)).toEqual({ place, said });
  });
});

describe('unknownZoneText', () => {
  const tail = ' is not a time zone this browser knows, so the place is unchanged. Type a zone name such as Asia/Kolkata or Europe/London.';
  it.each([
    ['a zone quoted whole', 'Asia/Kolkatta', '“Asia/Kolkatta”'],
    ['60 characters quoted whole', 'z'.repeat(60), `“${'z'.repeat(60)}”`],
    ['100 kB cut to its first 60 characters', 'z'.repeat(100_000), `“${'z'.repeat(60)}…”`],
    ['astral characters counted as one each', '🪐'.repeat(61), `“${'🪐'.repeat(60)}…”`],
  ])('%s', (_, typed, quoted) => {
    expect(unknownZoneText(typed)).toBe(quoted + tail);
  });
});

describe('settingsMarkup', () => {
  it('without profiles: "0 saved", the hint instead of the form, delete disabled', () => {
    const out = settingsMarkup(options()).text;
    expect(out).toContain('0 saved');
    expect(out).not.toContain('id="set-pname"');
    expect(out).toContain('id="pdel" disabled');
  });

  it('with two profiles: the active one in the form, delete enabled', () => {
    const a = newProfile('Asha');
    const b = newProfile('Ravi');
    const out = settingsMarkup(options({}, { profiles: [a, b], activeProfile: b.id })).text;
    expect(out).toContain('2 saved');
    expect(out).toContain('id="set-pname" value="Ravi"');
    expect(out).toMatch(/id="pdel">Delete this one/);
  });

  it('the Desktop card only on the desktop, the Install card only in a browser, in its three forms', () => {
    const desktop = settingsMarkup(options({ desktop: true, autostart: true }, { widget: false })).text;
    expect(desktop).toContain('id="widget-tgl" role="switch" aria-checked="false"');
    expect(desktop).toMatch(/class="tgl row-tgl is-on" id="autostart-tgl" role="switch" aria-checked="true"/);
    expect(desktop).not.toContain('>Install<');
    expect(desktop).toContain('<span class="tgl-lbl">Start at login</span>');
    expect(desktop).toContain('<b>~/.config/autostart/korvan.desktop</b>');
    expect(desktop).not.toMatch(/Windows|Run key/);
    const browser = settingsMarkup(options()).text;
    expect(browser).not.toContain('widget-tgl');
    expect(browser).toContain('runs in the browser');
    expect(browser).toContain('This browser has not offered an install.');
    expect(settingsMarkup(options({ installHint: 'Share, then <Add to Home Screen>' })).text).toContain(
      'To install: <b>Share, then &lt;Add to Home Screen&gt;</b>.',
    );
    expect(settingsMarkup(options({ canInstall: true })).text).toContain('id="do-install">Install KORVAN');
    const installed = settingsMarkup(options({ installed: true, canInstall: true })).text;
    expect(installed).toContain('<span class="lbl">installed</span>');
    expect(installed).not.toContain('do-install');
  });

  it('the place line, the chosen hora division, the ayanamsa at the instant and the agreement figure', () => {
    const out = settingsMarkup(options({}, { horaMode: 'unequal', place: { ...HYD, name: '<i>Home</i>' } })).text;
    expect(out).toContain(
      '<span class="ro-val" dir="auto">&lt;i&gt;Home&lt;/i&gt;</span><span class="ro-note">17.39°N 78.49°E · Asia/Kolkata</span>',
    );
    expect(out).toContain('<option value="unequal" selected>Unequal — day in 12, night in 12</option>');
    // The true ayanamsa: the mean one anchored 16.81″ below 23.25° plus the 6.66″ nutation of that day.
    expect(out).toContain('<span class="kv-t">24.2245°</span>');
    expect(out).toContain('agree with the Swiss Ephemeris to under half an arcminute.');
  });
});
