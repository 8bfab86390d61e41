/**
 * The Settings tab drawn into its pane and wired to the frame's handlers. The
 * tab keeps no state: every draw starts from the settings record.
 */
import { initialPlace, isKnownTimeZone, type Place } from '../../places/places';
import { attachPlaceSearch } from '../../places/placeSearch';
import { bindProfileForm } from '../../profiles/profileForm';
import { activeProfileOf } from '../../profiles/profiles';
import { listen, patch } from '../../dom/patch';
import { notANumber, readTypedNumber, type TypedNumber } from '../../format/typedNumber';
import { settingsMarkup, type SettingsOptions } from './settingsMarkup';

const clamp = (x: number, limit: number): number => Math.min(limit, Math.max(-limit, x));

/**
 * The place typed by hand: both coordinates as decimal numbers, clamped to
 * the globe, named "Custom"; the typed zone, else the current one.
 * @returns null when either coordinate is not a finite number
 */
export function typedPlace(latText: string, lonText: string, tzText: string, current: Place): Place | null {
  if (latText.trim() === '' || lonText.trim() === '') return null;
  const lat = Number(latText);
  const lon = Number(lonText);
  if (!Number.isFinite(lat) || !Number.isFinite(lon)) return null;
  return { name: 'Custom', lat: clamp(lat, 90), lon: clamp(lon, 180), tz: tzText.trim() || current.tz };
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
    // Text the number field could not read, and a field left empty, are refused aloud: a place needs both.
    const refusal = (r: TypedNumber, name: string): string =>
      r.kind === 'refused' ? r.message : r.kind === 'empty' ? notANumber(name) : '';
    const refused = [
      refusal(readTypedNumber($<HTMLInputElement>('lat'), 'Latitude'), 'Latitude'),
      refusal(readTypedNumber($<HTMLInputElement>('lon'), 'Longitude'), 'Longitude'),
    ].filter(Boolean);
    const coordNote = $('coord-note');
    if (coordNote) {
      coordNote.hidden = refused.length === 0;
      coordNote.textContent = refused.length ? `${refused.join(' ')} The place is unchanged.` : '';
    }
    if (refused.length) return;
    const next = typedPlace(
      $<HTMLInputElement>('lat')?.value ?? '',
      $<HTMLInputElement>('lon')?.value ?? '',
      $<HTMLInputElement>('tz')?.value ?? '',
      place,
    );
    if (next) options.onChange({ place: next });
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
