import { describe, expect, it } from 'vitest';
import { calendarDay, calendarMonth, festivalsOfDay, observanceTithis } from './calendar';
import { isoDate, localDateAt } from './localDate';
import { festivalTithiIndex, lunarMonth, monthsAlong, newMoonAfter, newMoonBefore, tithiFromIndex, tithiIndexAt } from './lunarMonth';
import { memoSunMoon } from './panchang';
import { rashiOf, siderealLongitude } from './sky';
import { vedicDay } from './vedicDay';

// A place whose solar time is close to the computer's clock, so local days and
// the place's sunrise days line up in every computer zone.
const offsetMin = -localDateAt(2026, 0, 15, 12).getTimezoneOffset();
const PLACE = { lat: 23, lon: ((offsetMin / 4 + 540) % 360) - 180 };

describe('lunar month', () => {
  it('runs new moon to new moon and is named from the Sun just after it began', () => {
    const t = new Date(Date.UTC(2026, 11, 14, 12));
    const m = lunarMonth(t)!;
    expect(m.start.getTime()).toBe(newMoonBefore(t)!.getTime());
    expect(m.end.getTime()).toBe(newMoonAfter(t)!.getTime());
    expect((m.end.getTime() - m.start.getTime()) / 86400000).toBeGreaterThan(29);
    expect((m.end.getTime() - m.start.getTime()) / 86400000).toBeLessThan(30);
    const n = rashiOf(siderealLongitude('sun', new Date(m.start.getTime() + 3600000))).index;
    expect(m.index).toBe((n + 1) % 12);
    expect(m.name).toBe('Margashirsha');
    expect(m.adhika).toBe(false);
  });

  it('flags an adhika month and gives the month after it the same name', () => {
    // 2026 has an adhika Jyeshtha (from mid-May to mid-June)
    const adhika = lunarMonth(new Date(Date.UTC(2026, 4, 25)))!;
    const nija = lunarMonth(new Date(adhika.end.getTime() + 5 * 86400000))!;
    expect([adhika.name, adhika.adhika]).toEqual(['Jyeshtha', true]);
    expect([nija.name, nija.adhika]).toEqual(['Jyeshtha', false]);
  });

  it('maps paksha and tithi to indexes and back', () => {
    expect(festivalTithiIndex('Shukla', 1)).toBe(0);
    expect(festivalTithiIndex('Krishna', 15)).toBe(29);
    expect(tithiFromIndex(15)).toEqual({ index: 15, num: 16, paksha: 'Krishna', withinPaksha: 1 });
    expect(tithiFromIndex(14)).toEqual({ index: 14, num: 15, paksha: 'Shukla', withinPaksha: 15 });
  });
});

describe('calendarMonth', () => {
  const jan = calendarMonth(2026, 0, PLACE);

  it('has every day of the month at local noon with the limbs at its sunrise', () => {
    expect(jan.days).toHaveLength(31);
    expect(jan.label).toBe('January 2026');
    expect(jan.leadingBlanks).toBe(3); // 1 January 2026 is a Thursday
    jan.days.forEach((d, i) => {
      expect([d.date.getDate(), d.date.getHours(), d.date.getMinutes()]).toEqual([i + 1, 12, 0]);
      expect(d.sunrise.getTime()).toBeLessThan(d.date.getTime());
      expect(d.tithi.index).toBe(tithiIndexAt(d.sunrise).index);
      expect(d.vara.index).toBe(d.sunrise.getDay());
      expect(d.masa).not.toBeNull();
    });
  });

  it('lists the tithis no sunrise touches, and none otherwise', () => {
    let skippedDays = 0;
    for (let i = 0; i + 1 < jan.days.length; i++) {
      const d = jan.days[i];
      const next = jan.days[i + 1].tithi.index;
      const steps = (next - d.tithi.index + 30) % 30;
      const want = Array.from({ length: Math.max(0, Math.min(2, steps - 1)) }, (_, k) => (d.tithi.index + 1 + k) % 30);
      expect(d.skipped.map((s) => s.index)).toEqual(want);
      if (d.skipped.length) {
        skippedDays++;
        expect(d.skipped[0].masaIndex).toBe(d.skipped[0].index < d.tithi.index ? (d.masa!.index + 1) % 12 : d.masa!.index);
      }
    }
    expect(skippedDays).toBeGreaterThanOrEqual(1);
  });

  it('lists Makara Sankranti once, on the day the Sun enters Makara', () => {
    const days = jan.days.filter((d) => d.festivals.some((f) => f.name === 'Makara Sankranti'));
    expect(days).toHaveLength(1);
    expect(rashiOf(siderealLongitude('sun', days[0].sunrise)).index).toBe(8);
    expect(days[0].festivals.find((f) => f.kind === 'sankranti')?.note).toBe(
      'Makara Sankranti — the Sun turns north. The one major solar festival.',
    );
    expect([13, 14, 15]).toContain(days[0].date.getDate());
  });

  it('gives a month starting on a Sunday 6 leading blanks', () => {
    // 1 February 2026 is a Sunday
    const feb = calendarMonth(2026, 1, { lat: 80, lon: PLACE.lon });
    expect([feb.days.length, feb.leadingBlanks, feb.label]).toEqual([28, 6, 'February 2026']);
  });
});

describe('festivals in an adhika month', () => {
  it('keeps Vat Purnima for nija Jyeshtha in Delhi in 2026, not the adhika month before it', () => {
    const DELHI = { lat: 28.6139, lon: 77.209 };
    const days = [...calendarMonth(2026, 4, DELHI).days, ...calendarMonth(2026, 5, DELHI).days];
    const vat = days.filter((d) => d.festivals.some((f) => f.name === 'Vat Purnima'));
    expect(vat.map((d) => [isoDate(d.date), d.masa?.name, d.masa?.adhika])).toEqual([
      ['2026-06-29', 'Jyeshtha', false],
      ['2026-06-30', 'Jyeshtha', false],
    ]);
    // the full moon of the adhika month keeps its observance and nothing of the table
    const may31 = days.find((d) => isoDate(d.date) === '2026-05-31')!;
    expect([may31.masa?.name, may31.masa?.adhika]).toEqual(['Jyeshtha', true]);
    expect(may31.festivals.map((f) => f.name)).toEqual(['Purnima']);
    expect(days.filter((d) => d.masa?.adhika).flatMap((d) => d.festivals.filter((f) => f.kind === 'festival'))).toEqual([]);
    // the adhika month's last day skips Shukla 1 of the nija month, which has the same name
    const past = days.flatMap((d) =>
      d.skipped.filter((s) => s.index < d.tithi.index).map((s) => [isoDate(d.date), d.masa?.adhika, s.num, s.masaIndex, s.masaAdhika]),
    );
    expect(past).toEqual([['2026-06-15', true, 1, 2, false]]);
  });
});

describe('calendarMonth and calendarDay', () => {
  it.each([
    ['Delhi, January 2026', 2026, 0, { lat: 28.6139, lon: 77.209 }],
    ['New York, March 2067 (adhika Chaitra begins)', 2067, 2, { lat: 40.71, lon: -74.01 }],
    ['Sydney, June 2026 (adhika Jyeshtha ends)', 2026, 5, { lat: -33.87, lon: 151.21 }],
  ])(
    'give the same cells for %s',
    (_, year, month, place) => {
      const m = calendarMonth(year, month, place);
      for (const cell of m.days) {
        const alone = calendarDay(cell.date, place);
        // the month's new moons and limb boundaries are found once for all its
        // days; a search from another sunrise lands within its own millisecond resolution
        const instants = (d: typeof cell) => [
          d.masa!.start,
          d.masa!.end,
          ...[d.tithi, d.nakshatra, d.yoga, d.karana].flatMap((l) => [l.startedAt!, l.endsAt!]),
        ];
        const apart = instants(cell).map((x, i) => Math.abs(x.getTime() - instants(alone)[i].getTime()));
        expect(Math.max(...apart), isoDate(cell.date)).toBeLessThanOrEqual(2);
        const limb = <L extends { startedAt: Date | null; endsAt: Date | null }>(l: L) => ({ ...l, startedAt: 0, endsAt: 0 });
        const same = (d: typeof cell) => ({
          ...d,
          masa: { ...d.masa, start: 0, end: 0 },
          tithi: limb(d.tithi),
          nakshatra: limb(d.nakshatra),
          yoga: limb(d.yoga),
          karana: limb(d.karana),
        });
        expect(same(cell), isoDate(cell.date)).toEqual(same(alone));
      }
    },
    120_000,
  );
});

describe('calendarDay', () => {
  it('takes any instant of the local day', () => {
    const a = calendarDay(localDateAt(2026, 0, 10, 0), PLACE);
    const b = calendarDay(localDateAt(2026, 0, 10, 23), PLACE);
    expect(a.date.getTime()).toBe(b.date.getTime());
    expect(a.sunrise.getTime()).toBe(b.sunrise.getTime());
  });

  it('falls back to the 06:00 sunrise at a polar place', () => {
    const d = calendarDay(localDateAt(2026, 5, 21), { lat: 80, lon: 0 });
    expect([d.sunrise.getHours(), d.sunrise.getMinutes()]).toEqual([6, 0]);
    expect(d.sunset.getTime() - d.sunrise.getTime()).toBe(12 * 3600000);
  });
});

describe('a skipped tithi observance', () => {
  it('lists the Krishna Ekadashi that begins and ends within the Chennai day of 24 December 1951', () => {
    const CHENNAI = { lat: 13.0827, lon: 80.2707 };
    const day = vedicDay(new Date(Date.UTC(1951, 11, 24, 6, 30)), CHENNAI);
    const src = memoSunMoon();
    const t = tithiIndexAt(day.sunrise, src);
    expect([t.index, tithiIndexAt(day.nextSunrise, src).index]).toEqual([24, 26]);
    const { skipped, festivals } = festivalsOfDay(day, t, src, monthsAlong(), () => {
      throw new Error('no festival asks for the day before');
    });
    expect(skipped.map((s) => s.withinPaksha)).toEqual([11]);
    expect(festivals).toEqual([
      { name: 'Krishna Ekadashi', note: 'The eleventh tithi — a fasting day in both fortnights.', kind: 'observance', skipped: true },
    ]);
  });
});

describe('a festival against the day before', () => {
  const NEW_YORK = { lat: 40.7128, lon: -74.006 };
  const H = 3600000;

  // Each of these tithis began within a minute or two of the instant 24 hours
  // before the next day's observance, on the other side of the day before's
  // own: taken 24 hours back, the festival was listed on that next day too.
  it.each([
    ['Dhanteras', 2056, 10, '2056-11-05'],
    ['Naraka Chaturdashi', 1916, 9, '1916-10-24'],
    ['Rama Navami', 1922, 3, '1922-04-05'],
  ])('lists %s %i in New York on one day only', (name, year, month, riseUtc) => {
    const days = calendarMonth(year, month, NEW_YORK).days.filter((d) => d.festivals.some((f) => f.name === name));
    expect(days.map((d) => d.sunrise.toISOString().slice(0, 10))).toEqual([riseUtc]);
  });

  it('finds a tithi that began within the extra hour of a 06:00 day as summer time ends', () => {
    // 06:00 days in New York on 4 and 5 November 2056, 25 hours apart; Krishna 13
    // of Ashvina (Dhanteras, at sunset) begins after the first sunset and before
    // the instant 24 hours ahead of the second, and ends before the second sunset
    const fallback = (riseUtc: string) => {
      const sunrise = new Date(riseUtc);
      return { sunrise, sunset: new Date(sunrise.getTime() + 12 * H), nextSunrise: new Date(sunrise.getTime() + 24 * H) };
    };
    const [day3, day4, day5] = [fallback('2056-11-03T10:00:00Z'), fallback('2056-11-04T10:00:00Z'), fallback('2056-11-05T11:00:00Z')];
    const g = festivalTithiIndex('Krishna', 13);
    expect([day4.sunset, new Date(day5.sunset.getTime() - 24 * H), day5.sunset].map((t) => tithiIndexAt(t).index)).toEqual([
      g - 1,
      g,
      g + 1,
    ]);
    const months = monthsAlong();
    const listed = (day: typeof day4, before: typeof day4) => {
      const src = memoSunMoon();
      const { festivals, masa } = festivalsOfDay(day, tithiIndexAt(day.sunrise), src, months, () => observanceTithis(before, src));
      expect(masa?.name).toBe('Ashvina');
      return festivals.filter((f) => f.kind === 'festival').map((f) => f.name);
    };
    expect(listed(day4, day3)).toEqual([]);
    expect(listed(day5, day4)).toEqual(['Dhanteras', 'Naraka Chaturdashi']);
    // the same at a polar place, where the calendar falls back to 06:00 days of the computer's zone
    const polar = calendarMonth(2056, 10, { lat: 85, lon: NEW_YORK.lon }).days.filter((d) =>
      d.festivals.some((f) => f.name === 'Dhanteras'),
    );
    expect(polar.map((d) => isoDate(d.date))).toEqual(['2056-11-05']);
  });

  it.each([
    // the first sunrise after the polar night at 85° N (13 September 2018) and at Longyearbyen (16 February 2027)
    ['85° N', { lat: 85, lon: NEW_YORK.lon }, 2018, 8, '2018-09-13'],
    ['Longyearbyen', { lat: 78.2232, lon: 15.6267 }, 2027, 1, '2027-02-16'],
  ] as const)('at %s reads each local day at its own day before the first sunrise, in the month and alone', (_name, place, y, m, first) => {
    const days = calendarMonth(y, m, place).days;
    // no cell reads a Vedic day that begins on a later local day than its own
    for (const d of days) expect(isoDate(d.sunrise) <= isoDate(d.date), isoDate(d.date)).toBe(true);
    for (const d of days.filter((x) => isoDate(x.date) < first)) {
      expect(d.sunrise.getHours(), isoDate(d.date)).toBe(6);
      expect(d.vara.index).toBe(d.date.getDay());
    }
    for (const d of days.filter(
      (x) => Math.abs(x.date.getTime() - localDateAt(y, m, Number(first.slice(8)), 12).getTime()) < 3 * 86_400_000,
    )) {
      expect(calendarDay(d.date, place).festivals, isoDate(d.date)).toEqual(d.festivals);
      expect(calendarDay(d.date, place).tithi.num).toBe(d.tithi.num);
    }
  });
});
