/**
 * Transit contacts: every aspect that a graha in the sky makes to a point of
 * the birth chart (the nine natal grahas and the lagna degree), weighed into
 * an impact of 1–100 with a tone and a lean.
 */
import { norm360, signedDelta } from '../engine/angles';
import type { RunningDasha } from '../engine/dasha';
import { GRAHA_KEYS, type GrahaKey } from '../engine/tables';
import { bandOf, houseFrom, lordOfHouse } from './chart';
import type { Band } from './chartTables';
import {
  ASPECTS,
  CONTACT_LEAN_THRESHOLDS,
  CONTACT_ORBS,
  DASHA_FACTOR,
  IMPACT_SCALE,
  isBenefic,
  MIN_CONTACT_ORB,
  NATAL_WEIGHT_CAP,
  SEPARATING_PHASE,
  TRANSIT_WEIGHT,
  TRANSIT_WEIGHT_DEFAULT,
  type Aspect,
  type AspectId,
  type ContactPoint,
} from './contactTables';
import { functionalRole } from './functionalRole';
import { mutualRelation } from './relations';
import { roundHalfUp } from './round';
import { joinAnd, grahaName, ordinal } from './words';

export type ImpactBand = 'strong' | 'notable' | 'light' | 'quiet';

export interface ContactFactors {
  /** 1 − orb/allowed, 3 decimals. */
  closeness: number;
  /** The aspect weight. */
  kind: number;
  /** The transit graha's weight. */
  transit: number;
  /** The natal point's weight, 2 decimals. */
  natal: number;
  /** 1.15 when the transit graha runs the maha or antar period, else 1. */
  dasha: number;
  /** 1 applying, 0.85 separating. */
  phase: number;
}

export interface Contact {
  /** Transit key, aspect id and natal key joined by hyphens. */
  id: string;
  transit: GrahaKey;
  natal: ContactPoint;
  kind: AspectId;
  /** Degrees from the exact aspect, 0 up to allowed. */
  orb: number;
  /** Degrees. */
  allowed: number;
  applying: boolean;
  /** Always false for the nodes. */
  retrograde: boolean;
  /** House of the transit graha's sign from the natal lagna sign, 1–12. */
  tHouse: number;
  /** House of the natal point's sign from the natal lagna sign (1 for the lagna). */
  nHouse: number;
  /** 1–100. */
  impact: number;
  band: ImpactBand;
  /** −1 to 1. */
  tone: number;
  lean: Band;
  text: string;
  nature: string;
  why: string[];
  factors: ContactFactors;
}

/** A sky position as the contact search reads it. */
export interface SkyGraha {
  lon: number;
  speed?: number;
  retrograde?: boolean;
}

/** The parts of a birth chart that the contact search reads. */
export interface NatalPoints {
  grahas: Partial<Record<GrahaKey, { lon: number }>>;
  ascendant: number;
  lagnaSign: number;
}

const isNode = (key: string) => key === 'rahu' || key === 'ketu';

/** The display name of a contact point: "Lagna" or the graha's Sanskrit name. */
export function pointName(point: ContactPoint): string {
  return point === 'lagna' ? 'Lagna' : grahaName(point);
}

/**
 * The allowed orb of a pair: the mean of the two points' orbs, never under 3°.
 * @returns degrees
 */
export function allowedOrb(transit: string, natal: string): number {
  const orb = (k: string) => CONTACT_ORBS[k as ContactPoint] ?? 0;
  return Math.max(MIN_CONTACT_ORB, (orb(transit) + orb(natal)) / 2);
}

/**
 * The weight of a natal point, with the reasons that raised it.
 * @param natal graha key or "lagna"
 * @param options the natal lagna sign and the running dasha (or null)
 * @returns w in 0.5–1.6 and the reasons, in the order they were applied
 */
export function natalPointWeight(
  natal: ContactPoint,
  options: { lagnaSign: number; dasha?: RunningDasha | null },
): { w: number; why: string[] } {
  const { lagnaSign, dasha = null } = options;
  const why: string[] = [];
  let w: number;
  if (natal === 'lagna') {
    w = 1;
    why.push('the lagna degree itself');
  } else if (natal === 'moon') {
    w = 1;
    why.push('the natal Moon, which gochara is counted from');
  } else {
    w = natal === 'sun' ? 0.8 : isNode(natal) ? 0.5 : 0.55;
  }
  if (natal === 'lagna') return { w, why };
  const name = grahaName(natal);
  const lagnaLord = lordOfHouse(1, lagnaSign) === natal;
  if (lagnaLord) {
    w += 0.25;
    why.push(`${name} is the lagna lord`);
  }
  if (!isNode(natal)) {
    const role = functionalRole(natal, lagnaSign);
    if (role.label === 'yogakaraka') {
      w += 0.2;
      why.push(`${name} is the yogakaraka for this lagna`);
    } else if (role.houses.length && !lagnaLord) {
      why.push(`${name} rules the ${joinAnd(role.houses.map(ordinal))}`);
    }
  }
  if (dasha?.maha?.lord === natal) {
    w += 0.3;
    why.push(`${name} runs the mahadasha`);
  } else if (dasha?.antar?.lord === natal) {
    w += 0.15;
    why.push(`${name} runs the antardasha`);
  }
  return { w: Math.min(NATAL_WEIGHT_CAP, w), why };
}

/**
 * How welcome a contact is: the aspect's tone, the transit graha's nature and
 * the mutual natural relation of the pair.
 * @returns tone in −1..1 and its lean word
 */
export function contactTone(aspect: Aspect, transit: GrahaKey, natal: ContactPoint): { tone: number; lean: Band } {
  let tone = 0.6 * aspect.tone + (isBenefic(transit) ? 0.5 : -0.5);
  if (natal !== 'lagna' && !isNode(natal) && natal !== transit) {
    const rel = mutualRelation(transit, natal);
    if (rel?.mutual && rel.kind === 'friend') tone += 0.2;
    if (rel?.mutual && rel.kind === 'enemy') tone -= 0.2;
  }
  tone = Math.max(-1, Math.min(1, tone));
  return { tone, lean: bandOf(tone, CONTACT_LEAN_THRESHOLDS) };
}

/**
 * The band of a contact's impact.
 * @param impact 1–100
 * @returns "strong" from 70, "notable" from 45, "light" from 20, else "quiet"
 */
export function impactBand(impact: number): ImpactBand {
  if (impact >= 70) return 'strong';
  if (impact >= 45) return 'notable';
  return impact >= 20 ? 'light' : 'quiet';
}

/**
 * The impact of a contact's strength product D.
 * @param D closeness × aspect × transit × natal × dasha × phase weights, 0 up to 1.84
 * @returns 100 × √(D / 1.3) rounded half up and held to 1–100
 */
export function impactOf(D: number): number {
  return Math.max(1, Math.min(100, roundHalfUp(100 * Math.sqrt(D / IMPACT_SCALE))));
}

const signOfLon = (lon: number) => Math.floor(norm360(lon) / 30);
const signOfX = (x: number) => (x < 0 ? -1 : 1);

/**
 * Every transit-to-natal contact within its orb, strongest first.
 * @param sky a SkySnapshot or any record with a grahas map of {lon, speed, retrograde}
 * @param natal a NatalChart (grahas, ascendant, lagnaSign)
 * @param options the RunningDasha, or null (default)
 * @returns the contacts by impact, highest first, then by orb; empty when either record has no grahas map
 */
export function transitContacts(
  sky: { grahas?: Partial<Record<GrahaKey, SkyGraha>> } | null | undefined,
  natal: NatalPoints | null | undefined,
  options: { dasha?: RunningDasha | null } = {},
): Contact[] {
  if (!sky?.grahas || !natal?.grahas) return [];
  const dasha = options.dasha ?? null;
  const maha = dasha?.maha?.lord ?? null;
  const antar = dasha?.antar?.lord ?? null;
  const points: { key: ContactPoint; lon: number }[] = GRAHA_KEYS.map((key) => ({ key, lon: natal.grahas[key]?.lon ?? NaN }));
  points.push({ key: 'lagna', lon: natal.ascendant });
  const natalPoints = points.filter((p) => Number.isFinite(p.lon));
  const weights = new Map<ContactPoint, { w: number; why: string[] }>();
  const weightOf = (key: ContactPoint) => {
    let w = weights.get(key);
    if (!w) weights.set(key, (w = natalPointWeight(key, { lagnaSign: natal.lagnaSign, dasha })));
    return w;
  };
  const out: Contact[] = [];
  for (const tKey of GRAHA_KEYS) {
    const t = sky.grahas[tKey];
    if (!t || !Number.isFinite(t.lon)) continue;
    const speed = typeof t.speed === 'number' && Number.isFinite(t.speed) ? t.speed : 0;
    const tHouse = houseFrom(natal.lagnaSign, signOfLon(t.lon));
    const runs = tKey === maha || tKey === antar;
    for (const point of natalPoints) {
      const h = signedDelta(t.lon - point.lon);
      const d = Math.abs(h);
      const allowed = allowedOrb(tKey, point.key);
      const conjunctionOnly = isNode(tKey) || isNode(point.key);
      for (const aspect of ASPECTS) {
        if (conjunctionOnly && aspect.id !== 'conjunction') continue;
        const orb = Math.abs(d - aspect.angle);
        if (orb > allowed) continue;
        const applying = signOfX(d - aspect.angle) * signOfX(h) * speed < 0;
        const natalWeight = weightOf(point.key);
        const closeness = 1 - orb / allowed;
        const phase = applying ? 1 : SEPARATING_PHASE;
        const dashaFactor = runs ? DASHA_FACTOR : 1;
        const transitWeight = TRANSIT_WEIGHT[tKey] ?? TRANSIT_WEIGHT_DEFAULT;
        const D = closeness * aspect.weight * transitWeight * natalWeight.w * dashaFactor * phase;
        const impact = impactOf(D);
        const { tone, lean } = contactTone(aspect, tKey, point.key);
        const why = [...natalWeight.why];
        if (runs) {
          const own = `${grahaName(tKey)} runs the ${tKey === maha ? 'mahadasha' : 'antardasha'}`;
          if (!why.includes(own)) why.push(own);
        }
        const nHouse = point.key === 'lagna' ? 1 : houseFrom(natal.lagnaSign, signOfLon(point.lon));
        const where = point.key === 'lagna' ? '' : ` in the ${ordinal(nHouse)}`;
        out.push({
          id: `${tKey}-${aspect.id}-${point.key}`,
          transit: tKey,
          natal: point.key,
          kind: aspect.id,
          orb,
          allowed,
          applying,
          retrograde: !isNode(tKey) && t.retrograde === true,
          tHouse,
          nHouse,
          impact,
          band: impactBand(impact),
          tone,
          lean,
          text: `${grahaName(tKey)} in the ${ordinal(tHouse)} ${aspect.verb} natal ${pointName(point.key)}${where}`,
          nature: `${aspect.name.toLowerCase()} — ${aspect.rel}`,
          why,
          factors: {
            closeness: roundHalfUp(closeness, 3),
            kind: aspect.weight,
            transit: transitWeight,
            natal: roundHalfUp(natalWeight.w, 2),
            dasha: dashaFactor,
            phase,
          },
        });
      }
    }
  }
  // Array.prototype.sort is stable, so equal contacts keep the order of generation.
  return out.sort((a, b) => b.impact - a.impact || a.orb - b.orb);
}
