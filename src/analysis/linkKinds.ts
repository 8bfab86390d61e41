/**
 * The ways two grahas can be linked, with how each link works and what to
 * watch for in reading it.
 */

export type LinkKey = 'conjunct' | 'aspect' | 'aspects' | 'exchange' | 'samenak' | 'dispositor';

export interface LinkKind {
  readonly name: string;
  readonly short: string;
  readonly how: string;
  readonly caveat: string;
}

export const LINK_KINDS: Readonly<Record<LinkKey, LinkKind>> = Object.freeze({
  conjunct: Object.freeze({
    name: 'Conjunct',
    short: 'in the same rashi',
    how: 'The two grahas share one house and one sign, so their influences mix into one. It is the strongest combination there is, for good or ill.',
    caveat: 'Closeness in degree matters: two grahas at opposite ends of a rashi share the house but little else.',
  }),
  aspect: Object.freeze({
    name: 'Mutual aspect',
    short: 'each casting drishti on the other',
    how: 'Each graha casts its drishti on the other’s sign, so each influences the other without the two merging. It is usually more workable than a conjunction, since each keeps its own ground.',
    caveat:
      'Drishti here is by whole sign, and it is not symmetric for Mars, Jupiter and Saturn, whose special aspects reach signs that need not look back.',
  }),
  aspects: Object.freeze({
    name: 'One-way aspect',
    short: 'the first casting drishti on the second',
    how: 'One graha colours the other’s matters without being coloured back. The aspected graha carries that influence into everything it signifies.',
    caveat:
      'The special aspects are what make most links one-way: Mars casts the 4th, 7th and 8th; Jupiter the 5th, 7th and 9th; Saturn the 3rd, 7th and 10th; all others the 7th only.',
  }),
  exchange: Object.freeze({
    name: 'Exchange (parivartana)',
    short: 'each in the sign the other rules',
    how: 'Each graha sits in the sign the other rules, so the two houses become one subject and each carries the other’s matters. It is among the strongest links two grahas can have.',
    caveat:
      'Its quality depends on which houses are exchanged; with a dusthana it reads very differently from an exchange between angles and trines.',
  }),
  samenak: Object.freeze({
    name: 'Same nakshatra',
    short: 'sharing one lunar mansion',
    how: 'A finer link than a shared rashi: the two grahas look through the same lens and answer to the same dispositor. In the dasha they hand over to each other.',
    caveat: 'They can share a nakshatra across a sign boundary, and are then linked without being conjunct.',
  }),
  dispositor: Object.freeze({
    name: 'Nakshatra lord link',
    short: 'one ruling the nakshatra the other occupies',
    how: 'One graha rules the nakshatra the other occupies. The nakshatra lord is where a graha’s results come from, so the occupant delivers through its lord.',
    caveat: 'Two grahas can be tightly linked this way while looking unrelated in the rashi chart.',
  }),
});
