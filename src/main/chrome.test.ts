import { describe, expect, it } from 'vitest';
import { dialSegments } from '../drawings/dayDial';
import { KAAL_TOPICS } from '../drawings/dayVocabulary';
import { elements } from '../drawings/testing/markup';
import { dayTimes, KAAL_KEYS, runningSlot } from '../engine';
import { splitTopicKey } from '../format/topicKey';
import { journalHoraRow } from '../tabs/journal';
import { liveChipsHtml } from './chrome';

describe('the live chips', () => {
  const hyderabad = { lat: 17.385, lon: 78.4867 };
  const morning = dayTimes(new Date('2026-03-09T05:10:00Z'), hyderabad);
  const t = new Date(morning.kaal.rahu.start.getTime() + 60_000);
  const d = dayTimes(t, hyderabad);

  it('show the hora with its countdown, the choghadiya and the kaal window, in that order', () => {
    expect(d.activeKaal?.key).toBe('rahu');
    const markup = liveChipsHtml(d, t, 'Asia/Kolkata', true).text;
    const chips = [...markup.matchAll(/<span class="hl-chip ([^"]+)" data-learn="([^"]+)"/g)].map((m) => `${m[1]} ${m[2]}`);
    expect(chips).toEqual(['is-hora time:hora', `q-${d.chogh!.quality} time:choghadiya`, 'k-bad time:rahukaal']);
    expect(markup).toContain(`style="--hc:var(--g-${d.hora!.lord})"`);
    expect(markup).toMatch(new RegExp(`<em class="hl-left" data-hora-end="${d.hora!.end.getTime()}"[^>]*>[^<]+ left</em>`));
    expect(markup).toContain(
      `till ${new Intl.DateTimeFormat('en-GB', { timeZone: 'Asia/Kolkata', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(d.chogh!.end)}`,
    );
  });

  it("date a choghadiya's end past the place's midnight with its weekday", () => {
    // Monday night in Hyderabad: the night choghadiya that runs over midnight
    const night = dayTimes(new Date('2026-03-09T17:00:00Z'), hyderabad);
    const over = night.choghadiya.find(
      (c) => !c.isDay && c.start < new Date('2026-03-09T18:30:00Z') && c.end > new Date('2026-03-09T18:30:00Z'),
    )!;
    const now = new Date(over.start.getTime() + 60_000);
    expect(liveChipsHtml(dayTimes(now, hyderabad), now, 'Asia/Kolkata', true).text).toMatch(
      /<span class="hl-span">till Tue \d\d:\d\d<\/span>/,
    );
  });

  it("date the hora's and the kaal window's ends past the place's midnight with their weekday", () => {
    const reykjavik = { lat: 64.1466, lon: -21.9426 };
    const monday = new Date('2027-06-21T23:56:00Z');
    expect(liveChipsHtml(dayTimes(monday, reykjavik), monday, 'Atlantic/Reykjavik', true).text).toContain(
      '<span class="hl-span">23:55–Tue 00:55</span>',
    );
    // The summer day there ends after midnight: on some weekday a kaal window runs into the next day.
    const late = Array.from({ length: 7 }, (_, i) => new Date(Date.UTC(2027, 5, 20 + i, 23, 59)))
      .map((at) => ({ at, d: dayTimes(at, reykjavik) }))
      .find(({ at, d }) => d.activeKaal && d.activeKaal.end.getUTCDate() !== at.getUTCDate());
    expect(late).toBeDefined();
    expect(liveChipsHtml(late!.d, late!.at, 'Atlantic/Reykjavik', true).text).toMatch(
      /<span class="hl-chip k-[^>]+>.*<span class="hl-span">\d\d:\d\d–[A-Z][a-z]{2} 00:\d\d<\/span><\/span>$/,
    );
  });

  it('show no countdown on another day, and each kaal window opens its own topic', () => {
    expect(liveChipsHtml(d, t, 'Asia/Kolkata', false).text).not.toContain('hl-left');
    const cases = [
      ['yamaganda', 'k-bad', 'time:yamaganda'],
      ['gulika', 'k-bad', 'time:gulika'],
      ['abhijit', 'k-good', 'time:abhijit'],
    ] as const;
    let seen = 0;
    for (const [key, cls, topic] of cases) {
      const w = d.kaal[key];
      const inside = new Date(w.start.getTime() + 1000);
      const there = dayTimes(inside, hyderabad);
      // a bad window overlapping Abhijit wins; the topic follows the window shown
      if (there.activeKaal?.key !== key) continue;
      expect(liveChipsHtml(there, inside, 'Asia/Kolkata', true).text, key).toContain(`class="hl-chip ${cls}" data-learn="${topic}"`);
      seen += 1;
    }
    expect(seen).toBeGreaterThanOrEqual(2);
  });
});

describe('a kaal window', () => {
  const hyderabad = { lat: 17.385, lon: 78.4867 };
  // Monday: Abhijit is partly clear of the bad windows
  const day = dayTimes(new Date('2026-03-09T05:10:00Z'), hyderabad);

  it.each(KAAL_KEYS)('%s opens the same topic on the dial, in the header chip and in the journal', (key) => {
    const w = day.kaal[key];
    // an instant inside the window where it is the running one (a bad window wins over Abhijit)
    const inside = [w.start.getTime() + 1000, w.end.getTime() - 1000]
      .map((ms) => dayTimes(new Date(ms), hyderabad))
      .find((d) => d.activeKaal?.key === key);
    expect(inside, key).toBeDefined();
    const d = inside!;
    const now = new Date(d.activeKaal!.start.getTime() + 1000);

    const dial = dialSegments('kaal', d).find((s) => s.name === w.name)?.topic;
    const header = elements(liveChipsHtml(d, now, 'Asia/Kolkata', true).text, 'span').find((e) => e.attrs.class?.startsWith('hl-chip k-'))
      ?.attrs['data-learn'];
    const hora = runningSlot(d.horas, w.start)!;
    const journal = elements(journalHoraRow(hora, d, [], now, 'Asia/Kolkata').text, 'span').find(
      (e) => e.attrs.class?.includes('jr-chip') && e.text === w.name.split(' ')[0],
    )?.attrs['data-learn'];

    expect([dial, header, journal]).toEqual([KAAL_TOPICS[key], KAAL_TOPICS[key], KAAL_TOPICS[key]]);
    expect(splitTopicKey(dial)).toEqual(['time', KAAL_TOPICS[key].slice('time:'.length)]);
  });
});
