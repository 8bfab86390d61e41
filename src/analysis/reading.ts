/**
 * The personal reading record: everything read for one person at one instant,
 * assembled from the analyses that own each part.
 */
import { birthInstant, type BirthData } from '../engine/birth';
import { dashaLife, type DashaLifePeriod, type RunningDasha } from '../engine/dasha';
import { natalChart, type NatalChart } from '../engine/natal';
import type { GrahaPosition, RashiPlacement, SkySnapshot } from '../engine/sky';
import { GRAHA_BY_KEY, RASHIS, type Graha, type GrahaKey, type Rashi } from '../engine/tables';
import { balaTable, type GrahaBala } from './bala';
import { houseFrom, signOf, type ChartGraha } from './chart';
import { transitContacts, type Contact } from './contacts';
import { chartDasha } from './profileDasha';
import { favourTable, type Favour } from './favour';
import { natalHits, type NatalHit } from './natalHits';
import {
  DASHA_LEVEL_KEYS,
  legacyNatalPoints,
  statedDashaLord,
  statedDashaLords,
  storedSign,
  type DashaLevelName,
  type ReadingProfile,
} from './readingProfile';
import { kantaka, sadeSati, type KantakaState, type SadeSatiState } from './saturnFromMoon';
import { vargaCharts, type VargaCharts } from './vargas';
import { vargaYogas, type VargaYoga } from './vargaYogas';
import { yogaChart } from './yogaChart';
import { detectYogas, type DetectedYoga } from './yogas';

/** One whole-sign house of a chart and the grahas standing in it. */
export interface HouseRow<G extends ChartGraha = ChartGraha> {
  /** 1–12. */
  house: number;
  /** Rashi index 0–11 of the house. */
  signIndex: number;
  rashi: Rashi;
  /** In the chart's map order. */
  grahas: G[];
}

/** Where a running dasha lord transits now. */
export interface DashaPlacement {
  level: DashaLevelName;
  key: GrahaKey;
  meta: Graha;
  rashi: RashiPlacement;
  /** The sign's house from the reading's lagna, 1–12. */
  house: number;
  retrograde: boolean;
}

export interface Reading<P extends ReadingProfile = ReadingProfile> {
  profile: P;
  natal: NatalChart | null;
  dasha: RunningDasha | null;
  dashaLife: DashaLifePeriod[] | null;
  favour: Partial<Record<GrahaKey, Favour>>;
  bala: GrahaBala[];
  natalFavour: Partial<Record<GrahaKey, Favour>> | null;
  natalBala: GrahaBala[] | null;
  transitYogas: DetectedYoga[];
  natalYogas: DetectedYoga[] | null;
  vargas: VargaCharts | null;
  vargaYogas: VargaYoga[] | null;
  lagna: Rashi;
  houses: HouseRow<GrahaPosition>[];
  natalHouses: HouseRow<NatalChart['grahas'][GrahaKey]>[] | null;
  moonRashi: Rashi;
  sadeSati: SadeSatiState;
  kantaka: KantakaState;
  natalHits: NatalHit[];
  contacts: Contact[] | null;
  dashaPlacement: DashaPlacement[];
}

/** The sky in houses from Mesha: what the views draw without a profile. */
export interface GenericReading {
  houses: HouseRow<GrahaPosition>[];
}

/**
 * The twelve whole-sign houses of a chart from a lagna.
 * @param chart a record whose `grahas` maps graha key → record, visited in map order
 * @param lagnaSign rashi index 0–11 of house 1
 * @returns rows for houses 1–12
 * @throws RangeError when lagnaSign is not an integer 0–11
 */
export function houseTable<G extends ChartGraha>(chart: { grahas: Partial<Record<GrahaKey, G>> }, lagnaSign: number): HouseRow<G>[] {
  if (storedSign(lagnaSign) === null) throw new RangeError(`no lagna sign ${String(lagnaSign)}`);
  const rows = Array.from({ length: 12 }, (_, i): HouseRow<G> => {
    const signIndex = (lagnaSign + i) % 12;
    return { house: i + 1, signIndex, rashi: RASHIS[signIndex], grahas: [] };
  });
  for (const g of Object.values(chart.grahas)) if (g) rows[houseFrom(lagnaSign, signOf(g)) - 1].grahas.push(g);
  return rows;
}

/**
 * The generic reading of a sky: its houses with Mesha as the 1st.
 * @param sky the snapshot of the instant shown
 */
export function genericReading(sky: SkySnapshot): GenericReading {
  return { houses: houseTable(sky, 0) };
}

/**
 * The birth chart of a profile.
 * @returns the chart, or null without a valid birth or when it cannot be computed
 */
function birthChartOf(birth: BirthData | null | undefined, b: Date | null): NatalChart | null {
  if (!b || !birth || typeof birth.lat !== 'number' || typeof birth.lon !== 'number') return null;
  try {
    const chart = natalChart(b, birth.lat, birth.lon);
    // A chart without a finite lagna counts as none rather than giving NaN houses.
    return Number.isFinite(chart.ascendant) && storedSign(chart.lagnaSign) !== null ? chart : null;
  } catch {
    return null;
  }
}

/**
 * Whether a profile can be read: a computable birth, or a stored lagna and
 * Moon sign that are both integers 0–11. A profile that cannot is drawn as
 * having no chart.
 */
export function canReadProfile(profile: ReadingProfile | null | undefined): boolean {
  if (!profile) return false;
  if (birthInstant(profile) !== null) return true;
  return storedSign(profile.lagnaSign) !== null && storedSign(profile.moonSign) !== null;
}

/**
 * The part of a reading that is the same at every instant: the birth chart
 * and everything drawn from it alone. A forecast reads one profile at many
 * instants and builds this once.
 */
export interface ReadingBasis {
  birth: Date | null;
  natal: NatalChart | null;
  /** Rashi index of the reading's lagna: the birth lagna, else the stored one. */
  lagnaSign: number;
  /** Rashi index of the natal Moon, else the stored one. */
  moonSign: number;
  natalYogas: DetectedYoga[] | null;
  vargas: VargaCharts | null;
  vargaYogas: VargaYoga[] | null;
  dashaLife: DashaLifePeriod[] | null;
  natalBala: GrahaBala[] | null;
  natalHouses: HouseRow<NatalChart['grahas'][GrahaKey]>[] | null;
  /** Graha key → birth longitude: the birth chart's, else the legacy record's. */
  natalPoints: Partial<Record<GrahaKey, number>>;
}

/**
 * The instant-free part of a profile's reading.
 * @param profile the person; a valid birth gives the birth chart, else the stored lagnaSign and moonSign stand in
 * @throws RangeError when the profile has no computable birth chart and its stored signs are not integers 0–11
 */
export function readingBasis(profile: ReadingProfile): ReadingBasis {
  const b = birthInstant(profile);
  const natal = birthChartOf(profile.birth, b);
  const lagnaSign = natal ? natal.lagnaSign : storedSign(profile.lagnaSign);
  const moonSign = natal ? natal.moonSign : storedSign(profile.moonSign);
  if (lagnaSign === null || moonSign === null) throw new RangeError('the profile has neither a birth chart nor a lagna and Moon sign');
  const natalYogas = natal ? detectYogas(yogaChart(natal.grahas, natal.lagnaSign, 'natal')) : null;
  const vargas = natal ? vargaCharts(natal) : null;
  return {
    birth: b,
    natal,
    lagnaSign,
    moonSign,
    natalYogas,
    vargas,
    vargaYogas: vargas ? vargaYogas(vargas, natalYogas ?? []) : null,
    dashaLife: natal && b ? dashaLife(b, natal.grahas.moon.lon) : null,
    natalBala: natal ? balaTable(natal, { lagnaSign: natal.lagnaSign, ascendantDeg: natal.ascendant }) : null,
    natalHouses: natal ? houseTable(natal, natal.lagnaSign) : null,
    natalPoints: natal ? Object.fromEntries(Object.values(natal.grahas).map((g) => [g.key, g.lon])) : legacyNatalPoints(profile),
  };
}

/**
 * Everything read for one profile at one instant.
 * @param profile the person; a valid birth gives the birth chart, else the stored lagnaSign and moonSign stand in
 * @param sky the snapshot of the instant read
 * @param now that instant; read only for the running dasha
 * @returns the reading
 * @throws RangeError when the profile has no computable birth chart and its stored signs are not integers 0–11
 */
export function buildReading<P extends ReadingProfile>(profile: P, sky: SkySnapshot, now: Date): Reading<P> {
  return readingFrom(profile, readingBasis(profile), sky, now);
}

/**
 * A reading at one instant from the profile's basis; the same record buildReading gives.
 * @param profile the person the basis was built from
 * @param basis readingBasis of that profile (its parts are shared, not copied)
 * @param sky the snapshot of the instant read
 * @param now that instant; read only for the running dasha
 */
export function readingFrom<P extends ReadingProfile>(profile: P, basis: ReadingBasis, sky: SkySnapshot, now: Date): Reading<P> {
  const { natal, lagnaSign, moonSign, natalYogas } = basis;
  const b = basis.birth;
  const saturnSign = signOf(sky.grahas.saturn);
  const transitYogas = detectYogas(yogaChart(sky.grahas, lagnaSign, 'transit'));
  const dasha = chartDasha(b, natal, now);
  const dashaLords = dasha ? DASHA_LEVEL_KEYS.map((level) => dasha[level].lord) : statedDashaLords(profile);
  const dashaPlacement: DashaPlacement[] = [];
  for (const level of DASHA_LEVEL_KEYS) {
    const key = dasha ? dasha[level].lord : statedDashaLord(profile, level);
    const g = key ? sky.grahas[key] : undefined;
    if (key && g) {
      dashaPlacement.push({
        level,
        key,
        meta: GRAHA_BY_KEY[key],
        rashi: g.rashi,
        house: houseFrom(lagnaSign, g.rashi.index),
        retrograde: g.retrograde,
      });
    }
  }
  return {
    profile,
    natal,
    dasha,
    dashaLife: basis.dashaLife,
    favour: favourTable(sky, { lagnaSign, moonSign, dashaLords }),
    bala: balaTable(sky, { lagnaSign, ascendantDeg: natal ? natal.ascendant : null }),
    natalFavour: natal ? favourTable(natal, { lagnaSign: natal.lagnaSign, moonSign: natal.moonSign, dashaLords, kind: 'natal' }) : null,
    natalBala: basis.natalBala,
    transitYogas,
    natalYogas,
    vargas: basis.vargas,
    vargaYogas: basis.vargaYogas,
    lagna: RASHIS[lagnaSign],
    houses: houseTable(sky, lagnaSign),
    natalHouses: basis.natalHouses,
    moonRashi: RASHIS[moonSign],
    sadeSati: sadeSati(saturnSign, moonSign),
    kantaka: kantaka(saturnSign, moonSign),
    natalHits: natalHits(sky, basis.natalPoints),
    contacts: natal ? transitContacts(sky, natal, { dasha }) : null,
    dashaPlacement,
  };
}
