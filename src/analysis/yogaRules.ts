/**
 * The detection of every yoga: chart → the detail text of what was found, or
 * null when the condition does not hold. A rule that reads a graha missing
 * from the chart throws; detectYogas counts that as no match.
 */
import { norm360 } from '../engine/angles';
import { RASHIS, type GrahaKey } from '../engine/tables';
import { angularDistance, houseFrom, isDebilitatedIn, isExaltedIn, isOwnSign, lordOfHouse, signOfHouse } from './chart';
import {
  APOKLIMA_HOUSES,
  DUSTHANA_HOUSES,
  EXALTATION_SIGN,
  KENDRA_HOUSES,
  PANAPHARA_HOUSES,
  SEVEN_GRAHAS,
  TRIKONA_HOUSES,
} from './chartTables';
import { fixed } from './round';
import { grahaName, ordinal, rashiName } from './words';
import { beneficsOf, house, maleficsOf, need, pairRelation, sign, type YogaChart } from './yogaChart';

export type YogaDetect = (c: YogaChart) => string | null;

/** The five grahas other than the lights and the nodes, in GRAHAS order. */
const FIVE: readonly GrahaKey[] = ['mars', 'mercury', 'jupiter', 'venus', 'saturn'];

const names = (keys: readonly GrahaKey[]) => keys.map(grahaName).join(', ');
const inHouses = (c: YogaChart, keys: readonly GrahaKey[], houses: readonly number[]) => keys.filter((k) => houses.includes(house(c, k)));
const fromSign = (c: YogaChart, base: GrahaKey, keys: readonly GrahaKey[], houses: readonly number[]) =>
  keys.filter((k) => houses.includes(houseFrom(sign(c, base), sign(c, k))));
const allSevenIn = (c: YogaChart, houses: readonly number[]) => SEVEN_GRAHAS.every((k) => houses.includes(house(c, k)));
const lord = (c: YogaChart, h: number) => lordOfHouse(h, c.lagnaSign);

/** Pancha Mahapurusha: the graha exalted or in its own sign, in a kendra. */
function mahapurusha(key: GrahaKey): YogaDetect {
  return (c) => {
    const h = house(c, key);
    const s = sign(c, key);
    if (!KENDRA_HOUSES.includes(h)) return null;
    if (isExaltedIn(key, s)) return `${grahaName(key)} exalted in ${rashiName(s)}, ${ordinal(h)} house`;
    if (isOwnSign(key, s)) return `${grahaName(key)} in own sign ${rashiName(s)}, ${ordinal(h)} house`;
    return null;
  };
}

/** Attendants of a light: the five in the 2nd, the 12th, or both, counted from it. */
function attendants(light: 'moon' | 'sun', which: 2 | 12 | 'both'): YogaDetect {
  const where = light === 'moon' ? 'Chandra' : 'Surya';
  return (c) => {
    const second = fromSign(c, light, FIVE, [2]);
    const twelfth = fromSign(c, light, FIVE, [12]);
    if (which === 2) return second.length ? `${names(second)} in the 2nd from ${where}` : null;
    if (which === 12) return twelfth.length ? `${names(twelfth)} in the 12th from ${where}` : null;
    return second.length && twelfth.length ? `${names(second)} in the 2nd and ${names(twelfth)} in the 12th from ${where}` : null;
  };
}

/** A relation between the lords of two houses. */
function lordsJoined(a: number, b: number): YogaDetect {
  return (c) => {
    const la = lord(c, a);
    const lb = lord(c, b);
    const rel = pairRelation(c, la, lb);
    return rel ? `${ordinal(a)} lord ${grahaName(la)} and ${ordinal(b)} lord ${grahaName(lb)} — ${rel}` : null;
  };
}

/** Viparita Raja: the lord of a dusthana in a dusthana. */
function viparita(h: number): YogaDetect {
  return (c) => {
    const l = lord(c, h);
    const at = house(c, l);
    return DUSTHANA_HOUSES.includes(at) ? `${ordinal(h)} lord ${grahaName(l)} in the ${ordinal(at)}` : null;
  };
}

/** Sankhya: the seven spread over exactly k signs. */
function sankhya(k: number): YogaDetect {
  return (c) => {
    const signs = [...new Set(SEVEN_GRAHAS.map((g) => sign(c, g)))].sort((a, b) => a - b);
    if (signs.length !== k) return null;
    return `${k} rashi${k > 1 ? 's' : ''} occupied — ${signs.map(rashiName).join(', ')}`;
  };
}

/** Kartari: the given grahas in both the 12th and the 2nd house. */
function hemmed(list: (c: YogaChart) => GrahaKey[]): YogaDetect {
  return (c) => {
    const keys = list(c);
    const twelfth = inHouses(c, keys, [12]);
    const second = inHouses(c, keys, [2]);
    return twelfth.length && second.length ? `${names(twelfth)} in the 12th and ${names(second)} in the 2nd` : null;
  };
}

/** Mala and Sarpa: three or more kendras holding one of the given grahas. */
function garland(list: (c: YogaChart) => GrahaKey[], word: string): YogaDetect {
  return (c) => {
    const keys = list(c);
    const held = KENDRA_HOUSES.filter((h) => keys.some((k) => house(c, k) === h));
    return held.length >= 3 ? `${word} in kendras ${held.join(', ')}` : null;
  };
}

function confined(houses: readonly number[], detail: string): YogaDetect {
  return (c) => (allSevenIn(c, houses) ? detail : null);
}

const neechaBhanga: YogaDetect = (c) => {
  const moonSign = sign(c, 'moon');
  const inKendra = (k: GrahaKey) => KENDRA_HOUSES.includes(house(c, k)) || KENDRA_HOUSES.includes(houseFrom(moonSign, sign(c, k)));
  const found: string[] = [];
  for (const g of SEVEN_GRAHAS) {
    const s = sign(c, g);
    if (!isDebilitatedIn(g, s)) continue;
    const exalted = SEVEN_GRAHAS.find((k) => EXALTATION_SIGN[k] === s);
    const by = inKendra(RASHIS[s].lord) ? RASHIS[s].lord : exalted && inKendra(exalted) ? exalted : null;
    if (by) found.push(`${grahaName(g)} debilitated in ${rashiName(s)}, cancelled by ${grahaName(by)} in a kendra`);
  }
  return found.length ? found.join('; ') : null;
};

const kendraTrikona: YogaDetect = (c) => {
  const found: string[] = [];
  for (const k of KENDRA_HOUSES) {
    for (const t of TRIKONA_HOUSES) {
      const lk = lord(c, k);
      const lt = lord(c, t);
      if (lk === lt) continue;
      const rel = pairRelation(c, lk, lt);
      if (rel) found.push(`${ordinal(k)} lord ${grahaName(lk)} ${rel} ${ordinal(t)} lord ${grahaName(lt)}`);
    }
  }
  return found.length ? found.slice(0, 3).join('; ') : null;
};

const parivartana: YogaDetect = (c) => {
  const found: string[] = [];
  for (let e = 1; e <= 12; e++) {
    for (let n = e + 1; n <= 12; n++) {
      const le = lord(c, e);
      const ln = lord(c, n);
      if (le === ln) continue;
      if (sign(c, le) !== signOfHouse(n, c.lagnaSign) || sign(c, ln) !== signOfHouse(e, c.lagnaSign)) continue;
      const kind = DUSTHANA_HOUSES.includes(e) || DUSTHANA_HOUSES.includes(n) ? 'Dainya' : e === 3 || n === 3 ? 'Khala' : 'Maha';
      found.push(`${kind}: ${ordinal(e)} lord ${grahaName(le)} ⇄ ${ordinal(n)} lord ${grahaName(ln)}`);
    }
  }
  return found.length ? found.join('; ') : null;
};

const kaalSarpa: YogaDetect = (c) => {
  const rahu = need(c, 'rahu').lon;
  const end = norm360(need(c, 'ketu').lon - rahu);
  const inside = SEVEN_GRAHAS.map((k) => norm360(need(c, k).lon - rahu) < end);
  if (inside.every(Boolean)) return 'all seven grahas between Rahu and Ketu';
  if (!inside.some(Boolean)) return 'all seven grahas between Ketu and Rahu';
  return null;
};

const budhaAditya: YogaDetect = (c) => {
  const s = sign(c, 'sun');
  if (s !== sign(c, 'mercury')) return null;
  const apart = angularDistance(need(c, 'sun').lon, need(c, 'mercury').lon);
  const combust = apart < 14 ? ` (Budha combust, ${fixed(apart, 1)}° — weakened)` : '';
  return `Surya with Budha in ${rashiName(s)}${combust}`;
};

const kemadruma: YogaDetect = (c) => {
  const moonSign = sign(c, 'moon');
  const attended = FIVE.some((k) => [1, 2, 12].includes(houseFrom(moonSign, sign(c, k))) || KENDRA_HOUSES.includes(house(c, k)));
  return attended ? null : 'Chandra with no graha in the 2nd, the 12th, its own sign, or any kendra';
};

const lakshmi: YogaDetect = (c) => {
  const l = lord(c, 9);
  const s = sign(c, l);
  const h = house(c, l);
  if (!KENDRA_HOUSES.includes(h) && !TRIKONA_HOUSES.includes(h)) return null;
  if (isExaltedIn(l, s)) return `9th lord ${grahaName(l)} exalted in the ${ordinal(h)}`;
  if (isOwnSign(l, s)) return `9th lord ${grahaName(l)} in own sign in the ${ordinal(h)}`;
  return null;
};

const amala: YogaDetect = (c) => {
  const benefics = beneficsOf(c);
  const tenth = inHouses(c, benefics, [10]);
  if (tenth.length) return `${names(tenth)} in the 10th from the lagna`;
  const fromMoon = fromSign(c, 'moon', benefics, [10]);
  return fromMoon.length ? `${names(fromMoon)} in the 10th from Chandra` : null;
};

const saraswati: YogaDetect = (c) => {
  const keys: GrahaKey[] = ['jupiter', 'venus', 'mercury'];
  const good = [1, 2, 4, 5, 7, 9, 10];
  if (!keys.every((k) => good.includes(house(c, k)))) return null;
  return keys.map((k) => `${grahaName(k)} ${ordinal(house(c, k))}`).join(', ');
};

const grahan: YogaDetect = (c) => {
  const found: string[] = [];
  for (const light of ['sun', 'moon'] as const) {
    for (const node of ['rahu', 'ketu'] as const) {
      if (sign(c, light) === sign(c, node)) found.push(`${grahaName(light)} with ${grahaName(node)} in ${rashiName(sign(c, light))}`);
    }
  }
  return found.length ? found.join('; ') : null;
};

const guruChandala: YogaDetect = (c) => {
  const s = sign(c, 'jupiter');
  const node = s === sign(c, 'rahu') ? 'rahu' : s === sign(c, 'ketu') ? 'ketu' : null;
  return node ? `Guru with ${grahaName(node)} in ${rashiName(s)}` : null;
};

const gada: YogaDetect = (c) => {
  const pair = (
    [
      [1, 4],
      [4, 7],
      [7, 10],
      [10, 1],
    ] as const
  ).find((p) => allSevenIn(c, p));
  return pair ? `all seven grahas in the ${ordinal(pair[0])} and ${ordinal(pair[1])}` : null;
};

/** Every detection, by yoga id. */
export const YOGA_DETECT: Readonly<Record<string, YogaDetect>> = Object.freeze({
  ruchaka: mahapurusha('mars'),
  bhadra: mahapurusha('mercury'),
  hamsa: mahapurusha('jupiter'),
  malavya: mahapurusha('venus'),
  sasa: mahapurusha('saturn'),
  gajakesari: (c) => {
    const h = houseFrom(sign(c, 'moon'), sign(c, 'jupiter'));
    return KENDRA_HOUSES.includes(h) ? `Guru in the ${ordinal(h)} from Chandra` : null;
  },
  sunapha: attendants('moon', 2),
  anapha: attendants('moon', 12),
  durudhara: attendants('moon', 'both'),
  kemadruma,
  adhi: (c) => {
    const found = fromSign(c, 'moon', ['mercury', 'jupiter', 'venus'], [6, 7, 8]);
    return found.length ? `${names(found)} in the 6th/7th/8th from Chandra` : null;
  },
  'chandra-mangala': (c) => (sign(c, 'moon') === sign(c, 'mars') ? `Chandra with Mangala in ${rashiName(sign(c, 'moon'))}` : null),
  shakata: (c) => {
    const h = houseFrom(sign(c, 'jupiter'), sign(c, 'moon'));
    return [6, 8, 12].includes(h) && !KENDRA_HOUSES.includes(house(c, 'moon')) ? `Chandra in the ${ordinal(h)} from Guru` : null;
  },
  vesi: attendants('sun', 2),
  vasi: attendants('sun', 12),
  ubhayachari: attendants('sun', 'both'),
  'budha-aditya': budhaAditya,
  'dharma-karmadhipati': lordsJoined(9, 10),
  'kendra-trikona': kendraTrikona,
  dhana: lordsJoined(2, 11),
  lakshmi,
  amala,
  saraswati,
  'viparita-harsha': viparita(6),
  'viparita-sarala': viparita(8),
  'viparita-vimala': viparita(12),
  parivartana,
  'kaal-sarpa': kaalSarpa,
  'mangal-dosha': (c) =>
    [1, 2, 4, 7, 8, 12].includes(house(c, 'mars')) ? `Mangala in the ${ordinal(house(c, 'mars'))} from the lagna` : null,
  grahan,
  daridra: (c) => {
    const l = lord(c, 11);
    return DUSTHANA_HOUSES.includes(house(c, l)) ? `11th lord ${grahaName(l)} in the ${ordinal(house(c, l))}` : null;
  },
  'guru-chandala': guruChandala,
  kartari: hemmed(maleficsOf),
  'shubha-kartari': hemmed(beneficsOf),
  'neecha-bhanga': neechaBhanga,
  'sankhya-gola': sankhya(1),
  'sankhya-yuga': sankhya(2),
  'sankhya-shoola': sankhya(3),
  'sankhya-kedara': sankhya(4),
  'sankhya-pasha': sankhya(5),
  'sankhya-damini': sankhya(6),
  'sankhya-veena': sankhya(7),
  kamala: confined(KENDRA_HOUSES, 'all seven grahas in kendras'),
  vapi: (c) =>
    allSevenIn(c, PANAPHARA_HOUSES)
      ? 'all seven grahas in panapharas (2, 5, 8, 11)'
      : allSevenIn(c, APOKLIMA_HOUSES)
        ? 'all seven grahas in apoklimas (3, 6, 9, 12)'
        : null,
  mala: garland(beneficsOf, 'benefics'),
  sarpa: garland(maleficsOf, 'malefics'),
  gada,
  'shakata-aakriti': confined([1, 7], 'all seven grahas in the 1st and 7th'),
  vihaga: confined([4, 10], 'all seven grahas in the 4th and 10th'),
});
