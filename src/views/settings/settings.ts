/**
 * The Settings tab drawn into its pane and wired to the frame's handlers. The
 * tab keeps no state: every draw starts from the settings record.
 */
import { initialPlace, type Place } from '../../places/places';
import { attachPlaceSearch } from '../../places/placeSearch';
import { bindProfileForm } from '../../profiles/profileForm';
import { activeProfileOf } from '../../profiles/profiles';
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

/** Draws the Settings tab into `host` (replacing its content) and binds its controls. */
export function renderSettings(host: HTMLElement, o: SettingsOptions): void {
  host.innerHTML = settingsMarkup(o);
  const $ = <T extends HTMLElement>(id: string) => host.querySelector<T>(`#${id}`);
  const current = activeProfileOf(o.settings);
  const place = o.settings.place ?? initialPlace();

  const city = $<HTMLInputElement>('city');
  const hits = $('city-hits');
  if (city && hits) {
    attachPlaceSearch({
      input: city,
      hits,
      onPick: (p) => o.onChange({ place: { name: p.name, lat: p.lat, lon: p.lon, tz: p.tz ?? place.tz } }),
    });
  }
  const typed = (): void => {
    const next = typedPlace(
      $<HTMLInputElement>('lat')?.value ?? '',
      $<HTMLInputElement>('lon')?.value ?? '',
      $<HTMLInputElement>('tz')?.value ?? '',
      place,
    );
    if (next) o.onChange({ place: next });
  };
  for (const id of ['lat', 'lon', 'tz']) $(id)?.addEventListener('change', typed);
  $('redetect')?.addEventListener('click', () => o.onChange({ place: initialPlace() }));

  $('widget-tgl')?.addEventListener('click', () => o.onWidget(!o.settings.widget));
  $('autostart-tgl')?.addEventListener('click', () => o.onAutostart(!o.autostart));
  $('do-install')?.addEventListener('click', () => o.onInstall?.());

  const hora = $<HTMLSelectElement>('hora-mode');
  hora?.addEventListener('change', () => o.onChange({ horaMode: hora.value === 'unequal' ? 'unequal' : 'equal' }, false));

  if (current) {
    const form = bindProfileForm(host, {
      ns: 'set-',
      editing: current,
      place,
      now: o.now,
      patch: (change, redraw) => o.onProfilePatch(current.id, change, redraw ?? false),
      current: () => o.currentProfile?.(current.id) ?? current,
      exists: () => !o.currentProfile || o.currentProfile(current.id) !== null,
    });
    $('psave')?.addEventListener('click', () => form.save());
  }
  $('padd')?.addEventListener('click', () => o.onAddProfile());
  $('pdel')?.addEventListener('click', () => {
    if (current) o.onDeleteProfile(current.id);
  });
}
