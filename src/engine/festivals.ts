/**
 * The festival table and the texts of the observances that the calendar adds
 * by rule (Ekadashi, full and new moon, Sankranti). Read-only.
 */
import type { Paksha } from './panchang';

/** When in the day a festival's tithi is looked for. */
export type ObservanceTime = 'sunrise' | 'midday' | 'afternoon' | 'sunset' | 'midnight';

/**
 * The observance times: sunrise (the default); midday, the middle of the
 * daytime; afternoon, three quarters of the daytime after sunrise; sunset;
 * midnight, halfway from sunset to the next sunrise.
 */
export const OBSERVANCE_TIMES: readonly ObservanceTime[] = Object.freeze(['sunrise', 'midday', 'afternoon', 'sunset', 'midnight']);

/** [masa index, paksha, tithi within the paksha, name, note, observance time]. */
export type FestivalRow = readonly [number, Paksha, number, string, string, ObservanceTime];

/** The festivals, matched in this order, which is also their order within a day. */
export const FESTIVALS: readonly FestivalRow[] = Object.freeze(
  (
    [
      [0, 'Shukla', 1, 'Ugadi \u00B7 Gudi Padwa', 'Lunar new year across the Deccan and the west.', 'sunrise'],
      [0, 'Shukla', 9, 'Rama Navami', 'Birth of Rama.', 'midday'],
      [0, 'Shukla', 15, 'Hanuman Jayanti', 'Birth of Hanuman.', 'sunrise'],
      [1, 'Shukla', 3, 'Akshaya Tritiya', 'Held to be wholly auspicious \u2014 no muhurta needed.', 'midday'],
      [1, 'Shukla', 15, 'Buddha Purnima', 'Birth, awakening and passing of the Buddha.', 'sunrise'],
      [2, 'Shukla', 15, 'Vat Purnima', 'Observed by married women for their husbands.', 'sunrise'],
      [3, 'Shukla', 2, 'Rath Yatra', 'The Puri chariot festival.', 'sunrise'],
      [3, 'Shukla', 11, 'Devshayani Ekadashi', 'Vishnu sleeps; the four-month Chaturmasya begins.', 'sunrise'],
      [3, 'Shukla', 15, 'Guru Purnima', 'Honouring teachers.', 'sunrise'],
      [4, 'Shukla', 15, 'Raksha Bandhan', 'The thread tied between sister and brother.', 'sunrise'],
      [4, 'Krishna', 8, 'Krishna Janmashtami', 'Birth of Krishna.', 'midnight'],
      [5, 'Shukla', 4, 'Ganesh Chaturthi', 'Installation of Ganesha.', 'midday'],
      [5, 'Krishna', 15, 'Mahalaya Amavasya', 'Close of Pitru Paksha, the fortnight of the ancestors.', 'sunrise'],
      [6, 'Shukla', 1, 'Navaratri begins', 'Nine nights of the Goddess.', 'sunrise'],
      [6, 'Shukla', 8, 'Durga Ashtami', 'The great day of Navaratri.', 'sunrise'],
      [6, 'Shukla', 10, 'Vijayadashami \u00B7 Dussehra', 'Victory; a classically auspicious day for beginnings.', 'afternoon'],
      [6, 'Shukla', 15, 'Sharad Purnima', 'The brightest full moon of the year.', 'sunrise'],
      [6, 'Krishna', 13, 'Dhanteras', 'Opening of the Diwali sequence.', 'sunset'],
      [6, 'Krishna', 14, 'Naraka Chaturdashi', 'Chhoti Diwali.', 'sunset'],
      [6, 'Krishna', 15, 'Diwali \u00B7 Lakshmi Puja', 'The new-moon night of lamps.', 'sunset'],
      [7, 'Shukla', 1, 'Govardhan Puja \u00B7 Bali Pratipada', 'The day after Diwali.', 'sunrise'],
      [7, 'Shukla', 2, 'Bhai Dooj', 'Brothers and sisters.', 'sunrise'],
      [7, 'Shukla', 6, 'Chhath Puja', 'Offering to the Sun.', 'sunrise'],
      [7, 'Shukla', 11, 'Prabodhini Ekadashi', 'Vishnu wakes; the wedding season opens.', 'sunrise'],
      [7, 'Shukla', 15, 'Kartika Purnima \u00B7 Guru Nanak Jayanti', '', 'sunrise'],
      [8, 'Shukla', 11, 'Gita Jayanti', 'The Bhagavad Gita.', 'sunrise'],
      [9, 'Shukla', 15, 'Pausha Purnima', '', 'sunrise'],
      [10, 'Shukla', 5, 'Vasant Panchami', 'Saraswati; the turn toward spring.', 'sunrise'],
      [10, 'Krishna', 14, 'Maha Shivaratri', 'The great night of Shiva.', 'midnight'],
      [10, 'Shukla', 15, 'Magha Purnima', '', 'sunrise'],
      [11, 'Shukla', 15, 'Holika Dahan', 'The bonfire; Holi follows the next day.', 'sunrise'],
      [11, 'Krishna', 1, 'Holi \u00B7 Dhulandi', 'The day of colour.', 'sunrise'],
    ] as FestivalRow[]
  ).map((r) => Object.freeze(r)),
);

/** Note of the Ekadashi observance, added for both pakshas. */
export const EKADASHI_NOTE = 'The eleventh tithi \u2014 a fasting day in both fortnights.';
/** Name and note of the fifteenth tithi's observance, by paksha. */
export const FIFTEENTH_OBSERVANCE: Readonly<Record<Paksha, { readonly name: string; readonly note: string }>> = Object.freeze({
  Shukla: Object.freeze({ name: 'Purnima', note: 'Full moon.' }),
  Krishna: Object.freeze({ name: 'Amavasya', note: 'New moon.' }),
});
/** Note of the Sun's entry into Makara. */
export const MAKARA_SANKRANTI_NOTE = 'Makara Sankranti \u2014 the Sun turns north. The one major solar festival.';
/** Note of the Sun's entry into any other sign. */
export const SANKRANTI_NOTE = 'The Sun enters a new rashi.';
/** Sign index of Makara. */
export const MAKARA_INDEX = 9;
