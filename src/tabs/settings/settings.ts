/**
 * The Settings tab drawn into its pane and wired to the frame's handlers. The
 * tab keeps no state: every draw starts from the settings record.
 */
import { initialPlace, isKnownTimeZone, type Place } from '../../places/places';
import { attachPlaceSearch } from '../../places/placeSearch';
import { bindProfileForm } from '../../profiles/profileForm';
import { activeProfileOf } from '../../profiles/profiles';
import { listen, patch } from '../../dom/patch';
import { notANumber, readTypedNumber, signed, type TypedNumber } from '../../format/typedNumber';
import { settingsMarkup, type SettingsOptions } from './settingsMarkup';

/**
 * A typed coordinate as it is stored: within ±limit, else clamped there,
 * with the words that say what was stored.
 * @param name the field's name as the words begin ("Latitude")
 */
export function storedCoordinate(value: number, limit: number, name: string): { value: number; said: string | null } {
  const kept = Math.min(limit, Math.max(-limit, value));
  if (kept === value) return { value: value === 0 ? 0 : value, said: null };
  return { value: kept, said: `${name} ${signed(value)} is outside ${signed(-limit)} to ${signed(limit)}, so ${signed(kept)} was stored.` };
}

/**
 * The place typed by hand: both coordinates clamped to the globe, named
 * "Custom"; the typed zone, else the current one.
 * @returns the place, and the words for each coordinate that was clamped
 */
export function typedPlace(lat: number, lon: number, tzText: string, current: Place): { place: Place; said: string[] } {
  const la = storedCoordinate(lat, 90, 'Latitude');
  const lo = storedCoordinate(lon, 180, 'Longitude');
  return {
    place: { name: 'Custom', lat: la.value, lon: lo.value, tz: tzText.trim() || current.tz },
    said: [la.said, lo.said].filter((w): w is string => w !== null),
  };
}

/** The most characters of a typed zone the message quotes: no zone name is longer. */
const QUOTED_ZONE_CHARS = 60;

/** The message for a typed zone that the browser does not know, quoting at most 60 characters of it. */
export function unknownZoneText(tz: string): string {
  const chars = Array.from(tz);
  const quoted = chars.length > QUOTED_ZONE_CHARS ? `${chars.slice(0, QUOTED_ZONE_CHARS).join('')}…` : tz;
  return `“${quoted}” is not a time zone this browser knows, so the place is unchanged. Type a zone name such as Asia/Kolkata or Europe/London.`;
}

/** Draws the Settings tab into `host` and binds its controls (once per element, however often it is drawn). */
export function renderSettings(host: HTMLElement, options: SettingsOptions): void {
  patch(host, settingsMarkup(options));
  const $ = <T extends HTMLElement>(id: string) => host.querySelector<T>(`#${id}`);
  const current = activeProfileOf(options.settings);
  const place = options.settings.place ?? initialPlace();

  const city = $<HTMLInputElement>('city');
  const hits = $('city-hits');
  if (city && hits) {
    attachPlaceSearch({
      input: city,
      hits,
      onPick: (p) => options.onChange({ place: { name: p.name, lat: p.lat, lon: p.lon, tz: p.tz ?? place.tz } }),
    });
  }
  const tzNote = $('tz-note');
  const typed = (): void => {
    // A zone the browser does not know would make every time fall back to the
    // computer's zone without a word: say so beside the field and store nothing.
    const tzText = ($<HTMLInputElement>('tz')?.value ?? '').trim();
    const unknown = tzText !== '' && !isKnownTimeZone(tzText);
    if (tzNote) {
      tzNote.hidden = !unknown;
      tzNote.textContent = unknown ? unknownZoneText(tzText) : '';
    }
    if (unknown) return;
    // Text that is no number, and a field left empty, are refused aloud: a place needs both.
    const lat = readTypedNumber($<HTMLInputElement>('lat'), 'Latitude');
    const lon = readTypedNumber($<HTMLInputElement>('lon'), 'Longitude');
    const refusal = (r: TypedNumber, name: string): string =>
      r.kind === 'refused' ? r.message : r.kind === 'empty' ? notANumber(name) : '';
    const refused = [refusal(lat, 'Latitude'), refusal(lon, 'Longitude')].filter(Boolean);
    const say = (words: string[]): void => {
      const note = $('coord-note');
      if (!note) return;
      note.hidden = words.length === 0;
      note.textContent = words.join(' ');
    };
    if (refused.length || lat.kind !== 'number' || lon.kind !== 'number') {
      say([...refused, 'The place is unchanged.']);
      return;
    }
    const typedIn = typedPlace(lat.value, lon.value, $<HTMLInputElement>('tz')?.value ?? '', place);
    options.onChange({ place: typedIn.place });
    // after the redraw of the change, which draws the note empty
    say(typedIn.said);
  };
  for (const id of ['lat', 'lon', 'tz']) listen($(id), 'change', typed);
  listen($('redetect'), 'click', () => options.onChange({ place: initialPlace() }));

  listen($('widget-tgl'), 'click', () => options.onWidget(!options.settings.widget));
  listen($('autostart-tgl'), 'click', () => options.onAutostart(!options.autostart));
  listen($('do-install'), 'click', () => options.onInstall?.());

  const hora = $<HTMLSelectElement>('hora-mode');
  listen(hora, 'change', () => options.onChange({ horaMode: hora?.value === 'unequal' ? 'unequal' : 'equal' }, false));

  if (current) {
    const form = bindProfileForm(host, {
      ns: 'set-',
      editing: current,
      place,
      now: options.now,
      patch: (change, redraw) => options.onProfilePatch(current.id, change, redraw ?? false),
      current: () => options.currentProfile?.(current.id) ?? current,
      exists: () => !options.currentProfile || options.currentProfile(current.id) !== null,
    });
    listen($('psave'), 'click', () => form.save());
  }
  listen($('padd'), 'click', () => options.onAddProfile());
  listen($('pdel'), 'click', () => {
    if (current) options.onDeleteProfile(current.id);
  });
}
