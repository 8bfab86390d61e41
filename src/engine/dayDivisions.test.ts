import { describe, expect, it } from 'vitest';
import { MS_PER_DAY } from './angles';
import { activeKaal, choghadiyasOf, dayTimes, horasOf, kaalWindows, runningSlot } from './dayDivisions';
import { localDateAt } from './localDate';
import type { VedicDay } from './vedicDay';

const HOUR = 3600000;

/** A day beginning at 06:00 local on 13 + w December 2026 (13 December is a Sunday). */
function dayOf(w: number, dayHours = 11, nightHours = 13): VedicDay {
  const sunrise = localDateAt(2026, 11, 13 + w, 6);
  const sunset = new Date(sunrise.getTime() + dayHours * HOUR);
  return {
    degenerate: false,
    sunrise,
    sunset,
    nextSunrise: new Date(sunset.getTime() + nightHours * HOUR),
    dayLength: dayHours * HOUR,
    nightLength: nightHours * HOUR,
  };
}

describe('openings by sunrise weekday', () => {
  it.each([
    [0, 'sun', 'Udveg', 'Shubh', 8, 5, 7],
    [1, 'moon', 'Amrit', 'Chal', 2, 4, 6],
    [2, 'mars', 'Rog', 'Kaal', 7, 3, 5],
    [3, 'mercury', 'Labh', 'Udveg', 5, 2, 4],
    [4, 'jupiter', 'Shubh', 'Amrit', 6, 1, 3],
    [5, 'venus', 'Chal', 'Rog', 4, 7, 2],
    [6, 'saturn', 'Kaal', 'Labh', 3, 6, 1],
  ])('weekday %d: hora %s, day %s, night %s, kaal eighths %d/%d/%d', (w, hora, dayChogh, nightChogh, rahu, yama, gulika) => {
    const day = dayOf(w);
    const horas = horasOf(day);
    const ch = choghadiyasOf(day);
    expect(horas[0].lord).toBe(hora);
    expect(ch[0].name).toBe(dayChogh);
    expect(ch[8].name).toBe(nightChogh);
    const e = day.dayLength / 8;
    const k = kaalWindows(day);
    for (const [win, eighth] of [
      [k.rahu, rahu],
      [k.yamaganda, yama],
      [k.gulika, gulika],
    ] as const) {
      expect(win.start.getTime() - day.sunrise.getTime()).toBe((eighth - 1) * e);
      expect(win.end.getTime() - day.sunrise.getTime()).toBe(eighth * e);
    }
  });

  it('runs the day kinds in table order and the night kinds five places on', () => {
    const ch = choghadiyasOf(dayOf(0));
    expect(ch.slice(0, 8).map((c) => c.name)).toEqual(['Udveg', 'Chal', 'Labh', 'Amrit', 'Kaal', 'Shubh', 'Rog', 'Udveg']);
    expect(ch.slice(8).map((c) => c.name)).toEqual(['Shubh', 'Amrit', 'Chal', 'Rog', 'Kaal', 'Labh', 'Udveg', 'Shubh']);
    expect(ch[3]).toMatchObject({ lord: 'moon', quality: 'best', isDay: true, index: 3 });
    expect(ch[8]).toMatchObject({ isDay: false, index: 0, start: dayOf(0).sunset });
  });

  it('orders the hora lords so the 25th would be the next weekday’s', () => {
    expect(
      horasOf(dayOf(0))
        .map((h) => h.lord)
        .slice(0, 8),
    ).toEqual(['sun', 'venus', 'mercury', 'moon', 'saturn', 'jupiter', 'mars', 'sun']);
    expect(horasOf(dayOf(0))[23].lord).toBe('mercury'); // then moon, the lord of Monday
  });
});

describe('slots', () => {
  it('cuts equal horas over the whole day; one running over sunset is night', () => {
    const day = dayOf(2, 11.5, 12.5); // sunset inside the 12th hora
    const h = horasOf(day, 'equal');
    expect(h[10].isDay).toBe(true);
    expect(h[11].isDay).toBe(false);
    expect(h.every((x) => x.end.getTime() - x.start.getTime() === MS_PER_DAY / 24)).toBe(true);
  });

  it('cuts unequal horas into exactly 12 by day and 12 by night', () => {
    const day = dayOf(2, 11.5, 12.5);
    const h = horasOf(day, 'unequal');
    expect(h.filter((x) => x.isDay)).toHaveLength(12);
    expect(h[11].end).toEqual(day.sunset);
    expect(h[12].start).toEqual(day.sunset);
    expect(h[23].end).toEqual(day.nextSunrise);
    expect(horasOf(day, 'anything')).toEqual(horasOf(day, 'equal'));
  });

  it('leaves no gap or overlap: each end is the next start, the last is the next sunrise', () => {
    const day = { ...dayOf(4), nextSunrise: new Date(dayOf(4).nextSunrise.getTime() + 7) }; // not divisible by 24
    for (const list of [horasOf(day), choghadiyasOf(day)]) {
      for (let i = 1; i < list.length; i++) if (i !== 8 || list.length !== 16) expect(list[i].start).toEqual(list[i - 1].end);
      expect(list[list.length - 1].end).toEqual(day.nextSunrise);
    }
  });

  it('is half-open', () => {
    const h = horasOf(dayOf(1));
    expect(runningSlot(h, h[3].start)).toBe(h[3]);
    expect(runningSlot(h, h[3].end)).toBe(h[4]);
    expect(runningSlot(h, new Date(h[0].start.getTime() - 1))).toBeNull();
    expect(runningSlot(h, h[23].end)).toBeNull();
  });
});

describe('activeKaal', () => {
  const at = (day: VedicDay, fraction: number) => new Date(day.sunrise.getTime() + fraction * day.dayLength);
  it.each([
    [0, 0.48, 'abhijit'], // Sunday: Abhijit alone
    [0, 0.52, 'yamaganda'], // the bad window wins the overlap
    [3, 0.48, 'gulika'],
    [3, 0.52, 'rahu'],
    [1, 0.2, 'rahu'],
    [1, 0.3, null],
    [1, 1.1, null], // only the daytime has windows
  ] as const)('weekday %d at %d of the daytime: %s', (w, fraction, key) => {
    const day = dayOf(w);
    const k = activeKaal(kaalWindows(day), at(day, fraction));
    expect(k?.key ?? null).toBe(key);
  });

  it('puts Abhijit at the eighth fifteenth of the daytime', () => {
    const day = dayOf(0);
    const a = kaalWindows(day).abhijit;
    expect(a).toMatchObject({ name: 'Abhijit Muhurta', tone: 'good' });
    expect(a.start.getTime() - day.sunrise.getTime()).toBe((7 * day.dayLength) / 15);
    expect(a.end.getTime() - day.sunrise.getTime()).toBe((8 * day.dayLength) / 15);
    expect(activeKaal(kaalWindows(day), a.start)).toMatchObject({ key: 'abhijit', start: a.start, end: a.end });
  });
});

describe('dayTimes at a real place', () => {
  // A place whose solar time is close to the computer's clock, so its sunrise
  // falls near 06:00 local in any computer zone.
  const offsetMin = -localDateAt(2026, 11, 16, 3).getTimezoneOffset();
  const place = { lat: 10, lon: ((offsetMin / 4 + 540) % 360) - 180 };

  it('puts an instant after midnight and before sunrise in the previous weekday’s day', () => {
    const t = localDateAt(2026, 11, 16, 3); // Wednesday 03:00 local
    const d = dayTimes(t, place);
    expect(d.day.sunrise.getDay()).toBe(2);
    expect(d.day.sunrise.getTime()).toBeLessThan(t.getTime());
    expect(d.day.nextSunrise.getTime()).toBeGreaterThan(t.getTime());
    expect(d.horas[0].lord).toBe('mars');
    expect(d.choghadiya[0].name).toBe('Rog');
    expect(d.hora?.isDay).toBe(false);
    expect(d.chogh?.isDay).toBe(false);
    expect(d.isDaytime).toBe(false);
    expect(d.activeKaal).toBeNull();
  });

  it.runIf(offsetMin === 330)('follows the computer zone’s weekday for a Pacific place (computer at UTC+05:30)', () => {
    // Auckland, 06:00 local on Wednesday 16 December 2026 (UTC+13) is Tuesday 22:30 in India
    const d = dayTimes(new Date(Date.UTC(2026, 11, 15, 21)), { lat: -36.85, lon: 174.76 });
    expect(d.day.sunrise.getDay()).toBe(2);
    expect(d.horas[0].lord).toBe('mars');
    expect(Math.abs(d.kaal.rahu.start.getTime() - d.day.sunrise.getTime() - (6 * d.day.dayLength) / 8)).toBeLessThan(1);
  });

  it('cuts a polar day from 06:00 computer time into 24 one-hour horas', () => {
    const d = dayTimes(localDateAt(2026, 5, 21, 12), { lat: 80, lon: 10 });
    expect(d.day.degenerate).toBe(true);
    expect(d.horas.every((h) => h.end.getTime() - h.start.getTime() === HOUR)).toBe(true);
    expect(d.isDaytime).toBe(true);
  });

  it('has nothing running when the Sun last rose long before and the day found begins later', () => {
    // Tromsø on the morning the polar night ends: the first sunrise is hours after t
    const t = new Date(Date.UTC(2026, 0, 15, 6));
    const d = dayTimes(t, { lat: 69.65, lon: 18.96 });
    expect(d.day.degenerate).toBe(false);
    expect(d.day.sunrise.getTime()).toBeGreaterThan(t.getTime());
    expect([d.hora, d.chogh, d.activeKaal, d.isDaytime]).toEqual([null, null, null, false]);
  });

  it('passes the library’s errors for an invalid instant or latitude out', () => {
    expect(() => dayTimes(new Date(NaN), place)).toThrow(/Date object/);
    expect(() => dayTimes(new Date(), { lat: 95, lon: 0 })).toThrow(/Latitude 95/);
  });

  it('leaves out a moonrise or moonset after the next sunrise', () => {
    let noRise = 0;
    let noSet = 0;
    for (let k = 0; k < 30; k++) {
      const d = dayTimes(localDateAt(2026, 0, 1 + k, 12), { lat: 28.61, lon: 77.21 });
      for (const x of [d.moon.rise, d.moon.set]) {
        if (!x) continue;
        expect(x.getTime()).toBeGreaterThanOrEqual(d.day.sunrise.getTime());
        expect(x.getTime()).toBeLessThanOrEqual(d.day.nextSunrise.getTime());
      }
      if (!d.moon.rise) noRise++;
      if (!d.moon.set) noSet++;
    }
    expect(noRise).toBeGreaterThanOrEqual(1); // the Moon rises about 50 minutes later each day
    expect(noSet).toBeGreaterThanOrEqual(1);
  });
});
