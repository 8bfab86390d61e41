/**
 * The profile editor: a person's name and birth date, time and place, from
 * which the lagna, the natal Moon, the zone and the offset at birth follow.
 * Drawn in the Settings tab ("set-") and in the profile dialog ("dlg-"); every
 * edit is handed to the host's patch callback at once.
 */
import { birthInstant, formatDegMin, GRAHA_BY_KEY, MAX_BIRTH_YEAR, MIN_BIRTH_YEAR, natalChart, RASHIS } from '../engine';
import { chartDasha } from '../analysis/profileDasha';
import { attachDatePicker } from '../dom/datePicker';
import { html, type SafeHtml } from '../format/html';
import { listen, patch as patchInto } from '../dom/patch';
import { readNumberWithin } from '../format/typedNumber';
import { isEarthPoint } from '../places/geocoder';
import { isBlank } from '../lib/blank';
import { formatLatLon, offsetAt, utcOffsetMinutes, type Place } from '../places/places';
import { attachPlaceSearch } from '../places/placeSearch';
import type { BirthDetails, Profile } from './profiles';

/** The offset assumed when nothing better is known: India, UTC+05:30. */
export const DEFAULT_OFFSET_MINUTES = 330;
/** The longest name a profile is given, in characters: far under what a stored profile may hold. */
export const PROFILE_NAME_MAX = 200;
/** The name field's note of its bound. */
export const NAME_BOUND_TEXT = `At most ${PROFILE_NAME_MAX} characters.`;

/** What the name field says of a typed name over the bound. */
export function nameRefusedText(chars: number): string {
  return `A name holds at most ${PROFILE_NAME_MAX} characters; this one has ${chars}. The name is unchanged.`;
}

/** The offsets a zone can have, minutes east of UTC. */
const OFFSET_MIN = -720;
const OFFSET_MAX = 840;

/** The place search's hint in the profile form when no built-in city matches. */
export const BIRTH_PLACE_EMPTY_HINT = html`Not in the built-in list. Search every town and village, or open <b>Enter coordinates by hand</b> below.`;

/** What complete, computable birth data gives. */
export interface BirthSigns {
  lagnaSign: number;
  moonSign: number;
  /** Degrees of the lagna within its sign, [0, 30). */
  lagnaDeg: number;
  moonNakshatra: string;
}

/** A profile's name, signs and birth as the form reads and writes them. */
export type ProfileFields = Pick<Profile, 'name' | 'lagnaSign' | 'moonSign' | 'birth'>;

/** A change of a profile: keys laid over it, or a function of the profile as stored when the change is written. */
export type ProfileChange = Partial<Profile> | ((stored: Profile) => Partial<Profile>);

/** The sentence the form shows when its profile was deleted in another window. */
export const PROFILE_GONE_TEXT =
  'Not saved: this profile was deleted in another window. What you typed is still here; add a profile to keep it.';

const BIRTH_KEYS = ['date', 'time', 'lat', 'lon', 'offsetMinutes', 'tz', 'place'] as const;
const NO_BIRTH: BirthDetails = {
  date: null,
  time: null,
  lat: null,
  lon: null,
  offsetMinutes: DEFAULT_OFFSET_MINUTES,
  tz: null,
  place: null,
};

/**
 * What the user changed in a form, as a change of the profile as stored: only
 * the fields (the name, each birth detail) whose values differ from those the
 * form last stored or was opened with, so a change made in another window to
 * any other field is kept. The signs follow the birth thus made.
 * @param was the form's values as opened or last stored
 * @param now the form's values now
 * @returns null when nothing changed
 */
export function editsOf(was: ProfileFields, now: ProfileFields): ((stored: Profile) => Partial<Profile>) | null {
  const name = now.name !== was.name;
  const birthKeys = now.birth === null ? [] : BIRTH_KEYS.filter((k) => now.birth![k] !== (was.birth ?? NO_BIRTH)[k]);
  const cleared = now.birth === null && was.birth !== null;
  if (!name && !cleared && birthKeys.length === 0) return null;
  return (stored) => {
    const change: Partial<Profile> = name ? { name: now.name } : {};
    if (cleared) return { ...change, birth: null };
    if (birthKeys.length === 0) return change;
    const birth: BirthDetails = { ...(stored.birth ?? NO_BIRTH) };
    for (const k of birthKeys) (birth as unknown as Record<string, unknown>)[k] = now.birth![k];
    const signs = birthSigns({ birth });
    return signs ? { ...change, birth, lagnaSign: signs.lagnaSign, moonSign: signs.moonSign } : { ...change, birth };
  };
}

/** The birth as a chart reads it: the date, time and a place on Earth, or null. */
function chartInputs(p: Pick<Profile, 'birth'>): { at: Date; lat: number; lon: number } | null {
  const b = p.birth;
  if (!b?.date || !b.time || !isEarthPoint(b.lat, b.lon)) return null;
  const at = birthInstant(p);
  return at ? { at, lat: b.lat, lon: b.lon as number } : null;
}

/**
 * The lagna and Moon of complete, computable birth data.
 * @returns null without a date, a time or a place on Earth, or when the chart cannot be computed
 */
export function birthSigns(profile: Pick<Profile, 'birth'>): BirthSigns | null {
  const input = chartInputs(profile);
  if (!input) return null;
  try {
    const c = natalChart(input.at, input.lat, input.lon);
    return { lagnaSign: c.lagnaSign, moonSign: c.moonSign, lagnaDeg: c.lagnaDeg, moonNakshatra: c.moonNakshatra };
  } catch {
    return null;
  }
}

const status = (cls: string, text: string): SafeHtml => html`<span class="${cls}">${text}</span>`;

/** The year of a year-month-day date, as written; "" without a date. */
const yearText = (date: string | null | undefined): string => String(date ?? '').split('-')[0];

/**
 * Whether the form refuses a birth date: one whose year lies outside the
 * years a chart accepts. No date is not refused; it is merely missing.
 * @param date year-month-day joined by hyphens, or null
 */
export function refusesBirthDate(date: string | null | undefined): boolean {
  if (!date) return false;
  const year = Number(yearText(date));
  return !(year >= MIN_BIRTH_YEAR && year <= MAX_BIRTH_YEAR);
}

/**
 * The status line: what the birth data now yields, read at an instant (for the running dasha).
 * @param saved whether the profile is stored as it is edited (false in the add dialog)
 * @returns markup of one span of class ss-none, ss-warn or ss-ok
 */
export function birthSaveState(profile: Pick<Profile, 'birth'>, at: Date, saved = true): SafeHtml {
  const b = profile.birth;
  const hasPlace = isEarthPoint(b?.lat, b?.lon);
  if (!b?.date && !b?.time && (b?.lat === null || b?.lat === undefined)) {
    return status('ss-none', 'No birth data — the lagna and Moon above are used instead.');
  }
  const missing = [!b?.date && 'date', !b?.time && 'time', !hasPlace && 'place'].filter(Boolean);
  if (missing.length) return status('ss-warn', `Incomplete — still needs ${missing.join(', ')}.`);
  if (refusesBirthDate(b.date)) {
    return status('ss-warn', `Year ${yearText(b.date)} is outside ${MIN_BIRTH_YEAR}–${MAX_BIRTH_YEAR}.`);
  }
  const input = chartInputs(profile);
  if (!input) return status('ss-warn', 'Birth details are not usable yet.');
  try {
    const c = natalChart(input.at, input.lat, input.lon);
    const d = chartDasha(input.at, c, at);
    // the lords by their Sanskrit names, as every other view writes them
    const dasha = d ? ` · dasha ${GRAHA_BY_KEY[d.maha.lord].sa}/${GRAHA_BY_KEY[d.antar.lord].sa}` : '';
    // A profile not yet added (the add dialog) is not saved: it only reads so.
    return status(
      'ss-ok',
      `${saved ? 'Saved' : 'Reads as'} · ${RASHIS[c.lagnaSign].sa} lagna ${formatDegMin(c.lagnaDeg)} · Moon in ${c.moonNakshatra}${dasha}`,
    );
  } catch {
    return status('ss-warn', 'That birth moment could not be computed.');
  }
}

/** "UTC+05:30" / "UTC−05:00" (U+2212) for minutes east of UTC. */
export function utcOffsetText(minutes: number): string {
  const abs = Math.abs(minutes);
  const two = (n: number) => String(n).padStart(2, '0');
  return `UTC${minutes < 0 ? '−' : '+'}${two(Math.floor(abs / 60))}:${two(abs % 60)}`;
}

/** The coordinates line under the birth place: the position, the zone and the offset, or a note. */
export function birthCoordsHtml(birth: BirthDetails | null | undefined, zone: string | null): SafeHtml {
  if (!isEarthPoint(birth?.lat, birth?.lon)) {
    return html`<span class="ro-note">Pick a place and its coordinates appear here.</span>`;
  }
  const offset = Number.isFinite(birth.offsetMinutes) ? birth.offsetMinutes : DEFAULT_OFFSET_MINUTES;
  return html`<span class="ro-val">${formatLatLon(birth.lat, birth.lon as number)}</span> <span class="ro-note">${zone ? `${zone} · ` : ''}${utcOffsetText(offset)}</span>`;
}

/** A labelled read-only value with a note below; "—" when there is no value. */
export function readOnlyFieldHtml(label: string, value: string | null, note: string): SafeHtml {
  return html`<div class="ro-field"><span class="label">${label}</span><span class="ro-val">${value ?? '—'}</span><span class="ro-note">${note}</span></div>`;
}

/** The two computed fields, "Lagna rashi" and "Natal Moon rashi". */
export function birthSignsHtml(signs: BirthSigns | null): SafeHtml {
  const need = 'needs date, time and place';
  return html`${readOnlyFieldHtml('Lagna rashi', signs ? RASHIS[signs.lagnaSign].sa : null, signs ? formatDegMin(signs.lagnaDeg) : need)}${readOnlyFieldHtml(
    'Natal Moon rashi',
    signs ? RASHIS[signs.moonSign].sa : null,
    signs ? signs.moonNakshatra : need,
  )}`;
}

/** The heading's note: "chart computed" once date, time and place give a chart, else "all three needed". */
export function birthHeadNote(signs: BirthSigns | null): string {
  return signs ? 'chart computed' : 'all three needed';
}

/** Options of the form's markup. */
export interface ProfileFormOptions {
  /** The instant being read (default now). */
  now?: Date;
  /** The explanatory paragraph (default on; the Settings tab's form). */
  hints?: boolean;
}

/**
 * The form's markup for a profile; ids are the prefix followed by the field name.
 * The typed numbers are text fields, read whole by the form: a number field
 * would pass on "64,15" as 6415. The offset is a whole number with a sign,
 * which a numeric keypad may lack, so it asks for no keypad.
 * @param ns id prefix, "set-" or "dlg-" (default empty)
 */
export function profileFormHtml(profile: Profile, ns = '', { now = new Date(), hints = true }: ProfileFormOptions = {}): SafeHtml {
  const b = profile.birth ?? null;
  const id = (name: string) => `${ns}${name}`;
  const offset = b && Number.isFinite(b.offsetMinutes) ? b.offsetMinutes : DEFAULT_OFFSET_MINUTES;
  const num = (v: number | null | undefined) => (typeof v === 'number' && Number.isFinite(v) ? String(v) : '');
  return html`<div class="pf-form">
<div class="field"><label for="${id('pname')}">Name</label><input type="text" id="${id('pname')}" value="${profile.name}" dir="auto" autocomplete="off" aria-describedby="${id('pname-note')}"><div class="pf-note" id="${id('pname-note')}" role="status">${NAME_BOUND_TEXT}</div></div>
<div class="card-h pf-form-h"><span class="lbl">Birth details</span><span class="lbl" id="${id('bhead')}">${birthHeadNote(b ? birthSigns({ birth: b }) : null)}</span></div>
<div class="row2">
<div class="field"><label for="${id('bdate')}">Date</label><input type="date" id="${id('bdate')}" value="${b?.date ?? ''}"></div>
<div class="field"><label for="${id('btime')}">Time (local)</label><input type="time" id="${id('btime')}" value="${b?.time ?? ''}"></div>
</div>
<div class="field"><label for="${id('bcity')}">Birth place</label><input type="text" id="${id('bcity')}" value="${b?.place ?? ''}" dir="auto" placeholder="Any town or village…" autocomplete="off" spellcheck="false"><div class="ps-hits" id="${id('bcity-hits')}"></div><div class="pf-where" id="${id('bwhere')}">${birthCoordsHtml(b, b?.tz ?? null)}</div></div>
<div class="row2 pf-signs" id="${id('bsigns')}">${birthSignsHtml(birthSigns(profile))}</div>
<details class="adv"><summary>Enter coordinates by hand</summary>
<div class="row2">
<div class="field"><label for="${id('blat')}">Birth latitude</label><input type="text" id="${id('blat')}" spellcheck="false" autocomplete="off" value="${num(b?.lat)}"></div>
<div class="field"><label for="${id('blon')}">Birth longitude</label><input type="text" id="${id('blon')}" spellcheck="false" autocomplete="off" value="${num(b?.lon)}"></div>
</div>
<div class="field"><label for="${id('boff')}">UTC offset at birth (minutes east)</label><input type="text" id="${id('boff')}" spellcheck="false" autocomplete="off" value="${offset}"></div>
<p class="hint">Picking a place from the search sets all three, and re-reads the offset from that zone's own history whenever the date changes. <b>India is +330</b> minutes.</p>
</details>
<div class="row2 pf-actions"><button type="button" class="btn ghost" id="${id('bhere')}">Use current place</button><button type="button" class="btn ghost" id="${id('bclear')}">Clear birth data</button></div>
<div class="save-state" id="${id('save-state')}" role="status">${birthSaveState(profile, now)}</div>
${
  hints
    ? html`<p class="hint">Date, time and place are the whole chart. The time drives the lagna, which moves on to the next rashi about every two hours, so a wrong time moves every house. The place sets the coordinates and the zone, and the zone is read at the birth date rather than today's. The ascendant, the Vimshottari dasha and the birth-chart yogas of the Personal tab all follow from these. Years outside ${MIN_BIRTH_YEAR}–${MAX_BIRTH_YEAR} are not accepted.</p>`
    : ''
}
</div>`;
}

/** What a bound form is told. */
export interface ProfileFormBinding {
  /** The id prefix the markup was drawn with. */
  ns: string;
  /** The profile as opened. */
  editing: Profile;
  /** The current place ("Use current place"). */
  place: Place | null;
  /** Stores a change at once; `redraw` asks the host to draw again. */
  patch: (change: ProfileChange, redraw: boolean) => void;
  /** The instant being read. */
  now?: Date;
  /** The latest stored version of the profile. */
  current: () => Profile;
  /** Whether the profile is still stored (default: always); false once another window deleted it. */
  exists?: () => boolean;
  /** Whether edits are stored as they are made (default true; false for a profile not yet added). */
  saved?: boolean;
}

/** What a bound form answers. */
export interface ProfileFormHandle {
  readAll(): ProfileFields;
  readBirth(): BirthDetails;
  refreshStatus(): void;
  /**
   * The save button: stores what the user changed and asks for a redraw;
   * when the profile was deleted meanwhile, says so in the form and keeps what was typed.
   * @returns whether it was stored
   */
  save(): boolean;
}

/** The zone's offset at an instant, or null when the zone cannot be read. */
function zoneOffsetNow(zone: string, at: Date): number | null {
  try {
    return offsetAt(zone, at.getTime());
  } catch {
    return null;
  }
}

/** The typed number fields, in the form's order, with the range each accepts. */
const NUMBER_FIELDS = {
  lat: { name: 'blat', label: 'Birth latitude', min: -90, max: 90 },
  lon: { name: 'blon', label: 'Birth longitude', min: -180, max: 180 },
  off: { name: 'boff', label: 'UTC offset at birth', min: OFFSET_MIN, max: OFFSET_MAX, whole: true },
} as const;
type NumberFieldRule = (typeof NUMBER_FIELDS)[keyof typeof NUMBER_FIELDS];

/**
 * The name a typed name field says: its trimmed text, or the name as opened
 * when it is blank (invisible characters alone included).
 */
export function typedName(text: string, opened: string): string {
  const name = text.trim();
  return isBlank(name) ? opened : name;
}

/**
 * Wires the form drawn by `profileFormHtml` inside `container`.
 * @returns readers of the inputs and the status refresh
 */
export function bindProfileForm(container: ParentNode, opts: ProfileFormBinding): ProfileFormHandle {
  const { ns, editing, place, current } = opts;
  const exists = opts.exists ?? (() => true);
  const now = opts.now ?? new Date();
  const $ = <T extends HTMLElement>(name: string) => container.querySelector<T>(`#${ns}${name}`);
  const input = (name: string) => $<HTMLInputElement>(name);
  let zone: string | null = editing.birth?.tz ?? null;

  const typedDate = (): string | null => input('bdate')?.value || null;

  const typedNumber = (f: NumberFieldRule) => readNumberWithin(input(f.name), f.label, f);
  /** What the typed numbers that are refused say; they are not stored, the stored values stand. */
  const refusals = (): string[] =>
    Object.values(NUMBER_FIELDS).flatMap((f) => {
      const r = typedNumber(f);
      return r.kind === 'refused' ? [r.message] : [];
    });
  /** A typed number, null for an empty field, the stored value for a refused one. */
  const numberOr = (f: NumberFieldRule, stored: number | null | undefined): number | null => {
    const r = typedNumber(f);
    if (r.kind === 'number') return r.value;
    return r.kind === 'refused' && typeof stored === 'number' && Number.isFinite(stored) ? stored : null;
  };

  /** The birth the inputs say, with `date` in place of the date input's when given. */
  const readBirthWith = (date: string | null): BirthDetails => {
    // Only a point on Earth is kept: a latitude past the poles is refused.
    const kept = current().birth;
    const lat = numberOr(NUMBER_FIELDS.lat, kept?.lat);
    const lon = numberOr(NUMBER_FIELDS.lon, kept?.lon);
    const time = input('btime')?.value || null;
    // Without a date the zone's offset now stands in, so a picked zone never shows another's offset.
    let offsetMinutes: number | null = zone ? (date ? utcOffsetMinutes(zone, { date, time }) : zoneOffsetNow(zone, now)) : null;
    if (offsetMinutes === null) {
      offsetMinutes = numberOr(NUMBER_FIELDS.off, kept?.offsetMinutes) ?? DEFAULT_OFFSET_MINUTES;
    }
    const placeText = input('bcity')?.value.trim() ?? '';
    return { date, time, lat, lon, offsetMinutes, tz: zone, place: placeText || null };
  };
  const readBirth = (): BirthDetails => readBirthWith(typedDate());

  const typedText = (): string => input('pname')?.value.trim() ?? '';
  /** Whether the typed name is over the bound: it is then not stored, and the field says so. */
  const nameRefused = (): boolean => typedText().length > PROFILE_NAME_MAX;
  const nameOf = (): string => (nameRefused() ? current().name : typedName(typedText(), editing.name));
  const showNameNote = (): void => {
    const note = $('pname-note');
    if (!note) return;
    const refused = nameRefused();
    note.classList.toggle('ss-warn', refused);
    note.textContent = refused ? nameRefusedText(typedText().length) : NAME_BOUND_TEXT;
  };

  const readAllWith = (date: string | null): ProfileFields => {
    const read = readBirthWith(date);
    const empty = !read.date && !read.time && read.lat === null && read.lon === null && !read.place;
    const birth = empty ? null : read;
    const signs = birth ? birthSigns({ birth }) : null;
    return {
      name: nameOf(),
      lagnaSign: signs ? signs.lagnaSign : editing.lagnaSign,
      moonSign: signs ? signs.moonSign : editing.moonSign,
      birth,
    };
  };
  const readAll = (): ProfileFields => readAllWith(typedDate());
  /**
   * The date that may be stored: the input's, except a date the form
   * refuses, which gives way to the stored one, so that it never reaches the
   * profile (nor the signs and the offset worked out from it).
   */
  const storableDate = (): string | null => {
    const date = typedDate();
    return refusesBirthDate(date) ? (current().birth?.date ?? null) : date;
  };
  const storable = (): ProfileFields => readAllWith(storableDate());

  // The values the form was opened with, then those it last stored: what the user changed is measured from them.
  let stored = storable();
  const root = container.querySelector<HTMLElement>('.pf-form');
  if (root) root.dataset.profile = editing.id;

  const showGone = (): void => {
    const state = $('save-state');
    if (state) patchInto(state, status('ss-warn', PROFILE_GONE_TEXT));
  };

  /** Stores what changed since the last store; `always` stores (and redraws) even when nothing did. */
  const patch = (redraw: boolean, always = false): boolean => {
    if (!exists()) {
      showGone();
      return false;
    }
    const now = storable();
    const change = editsOf(stored, now);
    stored = now;
    if (change || always) opts.patch(change ?? {}, redraw);
    return true;
  };

  const refreshStatus = (): void => {
    if (!exists()) {
      showGone();
      return;
    }
    const birth = readBirth();
    const shown: Profile = { ...current(), name: nameOf(), birth };
    const state = $('save-state');
    const refused = refusals();
    if (state) patchInto(state, refused.length ? status('ss-warn', refused.join(' ')) : birthSaveState(shown, now, opts.saved !== false));
    const computed = birthSigns(shown);
    const signs = $('bsigns');
    if (signs) patchInto(signs, birthSignsHtml(computed));
    const head = $('bhead');
    if (head) head.textContent = birthHeadNote(computed);
    // The offset as stored: one read from the zone at a refused date would
    // otherwise sit in the offset input, and be stored once the zone is forgotten.
    const kept = readBirthWith(storableDate());
    const where = $('bwhere');
    if (where) patchInto(where, birthCoordsHtml(kept, zone));
    // A refused offset stays as typed beside its message.
    const off = input('boff');
    if (off && typedNumber(NUMBER_FIELDS.off).kind !== 'refused') off.value = String(kept.offsetMinutes);
  };

  const storeBirth = (): void => {
    if (patch(false)) refreshStatus();
  };

  const setCoords = (lat: number, lon: number): void => {
    const la = input('blat');
    const lo = input('blon');
    if (la) la.value = String(lat);
    if (lo) lo.value = String(lon);
  };

  for (const name of ['bdate', 'btime', 'bcity']) listen(input(name), 'change', storeBirth);
  for (const f of Object.values(NUMBER_FIELDS)) {
    listen(input(f.name), 'change', () => {
      // Typed coordinates or a typed offset replace what the zone said; a refused one changes nothing.
      if (typedNumber(f).kind !== 'refused') zone = null;
      storeBirth();
    });
  }

  const city = input('bcity');
  const cityHits = $('bcity-hits');
  if (city && cityHits) {
    attachPlaceSearch({
      input: city,
      hits: cityHits,
      emptyHint: BIRTH_PLACE_EMPTY_HINT,
      onPick: (p) => {
        setCoords(p.lat, p.lon);
        city.value = p.name;
        zone = p.tz ?? null;
        storeBirth();
      },
    });
  }

  listen($('bhere'), 'click', () => {
    if (!place) return;
    setCoords(place.lat, place.lon);
    if (city && city.value.trim() === '') city.value = place.name;
    zone = place.tz ?? null;
    storeBirth();
  });

  listen(input('pname'), 'change', () => {
    // A blank name is never stored: the field shows again the name that stays.
    const field = input('pname');
    if (field && isBlank(typedText())) field.value = nameOf();
    showNameNote();
    patch(true);
  });

  listen($('bclear'), 'click', () => {
    for (const name of ['bdate', 'btime', 'bcity', 'blat', 'blon']) {
      const el = input(name);
      if (el) el.value = '';
    }
    const off = input('boff');
    if (off) off.value = String(DEFAULT_OFFSET_MINUTES);
    zone = null;
    cityHits?.replaceChildren();
    if (!patch(true)) return;
    const cleared: Profile = { ...current(), birth: null };
    const state = $('save-state');
    if (state) patchInto(state, birthSaveState(cleared, now));
    const signs = $('bsigns');
    if (signs) patchInto(signs, birthSignsHtml(null));
    const where = $('bwhere');
    if (where) patchInto(where, birthCoordsHtml(null, null));
  });

  attachDatePicker(input('bdate'), { minYear: MIN_BIRTH_YEAR, maxYear: Math.min(MAX_BIRTH_YEAR, new Date().getFullYear()) });
  // A refused date or number kept in its field through a redraw keeps its message, not the stored birth's.
  if (refusesBirthDate(typedDate()) || refusals().length) refreshStatus();
  showNameNote();
  // Marks a form the user typed into, which a redraw for another window's change must not replace.
  for (const type of ['input', 'change']) {
    listen(
      root,
      type,
      () => {
        if (root) root.dataset.edited = '';
      },
      'edited',
    );
  }
  const save = (): boolean => {
    showNameNote();
    // What else changed is stored; a refused name keeps the form open with its word.
    return patch(true, true) && !nameRefused();
  };
  return { readAll, readBirth, refreshStatus, save };
}
