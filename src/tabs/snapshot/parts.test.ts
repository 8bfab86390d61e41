import { describe, expect, it } from 'vitest';
import { buildReading } from '../../analysis';
import { skySnapshot } from '../../engine';
import type { SafeHtml } from '../../format/html';
import type { Profile } from '../../profiles/profiles';
import { at, dayAt } from '../../engine/testing/day';
import { ALL_CONTACTS, contactsCard, contactsParts, transitOnBirthCard, transitOnBirthParts } from './contactsMarkup';
import { highlightsCard, highlightsParts } from './sideCards';
import { todayTimelineCard, todayTimelineParts } from './timeline';

/**
 * The card as the patcher leaves it: each part's markup in its stand-in's
 * place or inside its body (part marks left out), parts within parts too.
 */
function assemble(card: SafeHtml | null, parts: Readonly<Record<string, SafeHtml | null>>): string | null {
  if (!card) return null;
  const of = (name: string) => parts[name]?.text ?? '';
  let text = card.text;
  for (let before = ''; before !== text;) {
    before = text;
    text = text
      .replace(/<(\w+) data-part="([^"]+)"><\/\1>/g, (_, _tag: string, name: string) => of(name))
      .replace(/ data-part-body="([^"]+)"><\/(\w+)>/g, (_, name: string, tag: string) => `>${of(name)}</${tag}>`);
  }
  return text;
}

const RAVI: Profile = {
  id: 'p1',
  name: 'Ravi',
  lagnaSign: 4,
  moonSign: 9,
  updatedAt: 5,
  birth: { date: '1990-05-17', time: '06:45', lat: 28.6139, lon: 77.209, offsetMinutes: 330 },
} as Profile;

describe('cards drawn in parts', () => {
  // days apart, so that the pieces that change shape from day to day take their other shapes
  const days = [0, 1, 2, 5, 9].map((d) => new Date(Date.UTC(2026, 11, 14 + d, 6, 30)));
  const readings = days.map((t) => ({ t, reading: buildReading(RAVI, skySnapshot(t), t) }));
  const bare = buildReading({ ...RAVI, birth: null }, skySnapshot(days[0]), days[0]);

  it('give the whole card once each part is in its place', () => {
    let checked = 0;
    for (const { t, reading } of [...readings, { t: days[0], reading: bare }]) {
      for (const prefs of [ALL_CONTACTS, { ...ALL_CONTACTS, moon: false, kinds: ['trine' as const] }]) {
        const transit = transitOnBirthParts(reading, prefs);
        expect(assemble(transit.card, transit)).toBe(transitOnBirthCard(reading, prefs).text);
        for (const all of [false, true]) {
          const contacts = contactsParts(reading, prefs, all);
          expect(assemble(contacts.card, contacts.rows)).toBe(contactsCard(reading, prefs, all)?.text ?? null);
        }
        checked++;
      }
      const highlights = highlightsParts(reading, t);
      expect(assemble(highlights.card, highlights)).toBe(highlightsCard(reading, t)?.text ?? null);
    }
    expect(checked).toBe(12);
  });

  it.each([
    ['by day', 5],
    ['after sunset', 13],
    ['before sunrise', -1],
  ])('give the whole Today card %s', (_, hour) => {
    const d = dayAt(at(hour));
    const parts = todayTimelineParts(d, 'UTC', at(hour));
    expect(assemble(parts.card, parts)).toBe(todayTimelineCard(d, 'UTC', at(hour)).text);
  });
});
