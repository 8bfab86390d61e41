import { describe, expect, it } from 'vitest';
import { resolveTopic } from '../learn/resolve';
import { splitTopicKey } from '../format/topicKey';
import { GRAHA_BY_KEY } from '../engine/tables';
import { daySegmentAttr, dialRemainText, dialSegments, drawDayDial, type DayDialInput, type Segment } from './dayDial';
import { dialPoint, ringSegmentPath } from './ringSegment';
import { elements } from './testing/markup';
import type { ChoghadiyaSlot, GrahaKey, Hora, KaalWindows, VedicDay } from './inputs';
import type { ChoghadiyaQuality } from '../engine/tables';

// A Sunday-like day of exactly 24 hours: 12 h of daylight, equal horas and 90-minute choghadiyas.
const H = 3600000;
const T0 = Date.UTC(2026, 2, 1, 0, 0);
const at = (hours: number) => new Date(T0 + hours * H);
const day: VedicDay = { degenerate: false, sunrise: at(0), sunset: at(12), nextSunrise: at(24), dayLength: 12 * H, nightLength: 12 * H };
const LORDS: GrahaKey[] = ['sun', 'venus', 'mercury', 'moon', 'saturn', 'jupiter', 'mars'];
const horas: Hora[] = Array.from({ length: 24 }, (_, i) => ({
  index: i,
  lord: LORDS[i % 7],
  start: at(i),
  end: at(i + 1),
  isDay: i < 12,
}));
const KINDS: [string, ChoghadiyaQuality][] = [
  ['Udveg', 'bad'],
  ['Chal', 'good'],
  ['Labh', 'good'],
  ['Amrit', 'best'],
  ['Kaal', 'bad'],
  ['Shubh', 'good'],
  ['Rog', 'bad'],
];
const choghadiya: ChoghadiyaSlot[] = Array.from({ length: 16 }, (_, i) => {
  const [name, quality] = KINDS[i % 7];
  return { index: i % 8, isDay: i < 8, start: at(i * 1.5), end: at(i * 1.5 + 1.5), name, lord: 'sun', quality };
});
const kaal: KaalWindows = {
  rahu: { name: 'Rahu Kaal', tone: 'bad', start: at(10.5), end: at(12) },
  yamaganda: { name: 'Yamaganda', tone: 'bad', start: at(6), end: at(7.5) },
  gulika: { name: 'Gulika Kaal', tone: 'bad', start: at(9), end: at(10.5) },
  abhijit: { name: 'Abhijit Muhurta', tone: 'good', start: at(5.6), end: at(6.4) },
};
const input = (now: Date, mode?: string, over: Partial<DayDialInput> = {}): DayDialInput => ({
  day,
  horas,
  choghadiya,
  kaal,
  now,
  mode,
  ...over,
});

const texts = (svg: string) => elements(svg, 'text');
const face = (svg: string) => texts(svg).filter((t) => t.attrs.x === '120');
const interactive = (svg: string) => elements(svg, 'path').filter((p) => p.attrs['data-seg'] !== undefined);
/** The face's lines run top to bottom, each clear of the one above, within the face's disc (radius 71 about 120). */
const faceFits = (svg: string) => {
  const lines = face(svg).map((t) => ({ y: Number(t.attrs.y), size: Number(t.attrs['font-size']) }));
  return lines.length > 0 && lines.every((l, i) => l.y - l.size >= (i ? lines[i - 1].y : 49) && l.y <= 191);
};

/** Whether a segment's topic key opens a learning topic. */
const opensTopic = (topic: string) => {
  const key = splitTopicKey(topic);
  return key !== null && resolveTopic(key[0], key[1], null, 0) !== null;
};
const look = (x: Segment) => [x.color, x.label, x.name].join('|');

describe('dialSegments', () => {
  it('gives a segment per hora over its span, drawn as its lord and opening its topic, night ones faint', () => {
    const s = dialSegments('hora', { horas });
    expect(s.map((x) => [x.start, x.end, x.lord, x.index, x.faint])).toEqual(horas.map((h) => [h.start, h.end, h.lord, h.index, !h.isDay]));
    // one look per lord, the seven apart: the engine's glyph and name, the graha's colour
    for (const x of s) {
      const g = GRAHA_BY_KEY[x.lord as GrahaKey];
      expect([x.label, x.name, x.color]).toEqual([g.glyph, g.sa, `var(--g-${g.key})`]);
    }
    expect(new Set(s.map(look)).size).toBe(7);
    for (const x of s) expect(opensTopic(x.topic), x.topic).toBe(true);
    expect(new Set(s.map((x) => x.topic)).size).toBe(7);
    expect(dialSegments('anything', { horas })).toEqual(s);
  });

  it('gives the 16 choghadiyas by name, one colour per quality shared with the kaal tones, night ones faint', () => {
    const s = dialSegments('choghadiya', { choghadiya });
    expect(s.map((x) => [x.start, x.end, x.name, x.sub, x.faint])).toEqual(
      choghadiya.map((c) => [c.start, c.end, c.name, c.quality, !c.isDay]),
    );
    for (const x of s) expect(x.label).toBe(x.name.slice(0, 2));
    const colours = new Map(s.map((x) => [x.sub, x.color]));
    for (const x of s) expect(x.color).toBe(colours.get(x.sub));
    expect(new Set(colours.values()).size).toBe(3);
    // a good kaal window reads as the best choghadiya, a bad one as a bad one
    const k = dialSegments('kaal', { kaal });
    expect(k.find((x) => x.name === 'Abhijit Muhurta')?.color).toBe(colours.get('best'));
    expect(k.find((x) => x.name === 'Rahu Kaal')?.color).toBe(colours.get('bad'));
    for (const x of s) expect(opensTopic(x.topic), x.topic).toBe(true);
    expect(new Set(s.map((x) => x.topic)).size).toBe(7);
  });

  it('gives the kaal base over the whole day first, then the windows by start, each opening its topic', () => {
    const [base, ...windows] = dialSegments('kaal', { kaal, day });
    expect(base).toMatchObject({ start: day.sunrise, end: day.nextSunrise, base: true, faint: true, label: '', topic: '' });
    expect(windows.map((x) => [x.name, x.start, x.end, x.base])).toEqual(
      Object.values(kaal)
        .sort((a, b) => a.start.getTime() - b.start.getTime())
        .map((w) => [w.name, w.start, w.end, false]),
    );
    for (const x of windows) {
      expect(x.label).toBe(x.name.slice(0, 2));
      expect(x.sub).toBe(x.name === 'Abhijit Muhurta' ? 'auspicious' : 'avoid');
      expect(opensTopic(x.topic), x.topic).toBe(true);
    }
    expect(new Set(windows.map((x) => x.topic)).size).toBe(4);
    expect(dialSegments('kaal', { kaal }).map((x) => x.name)).toEqual(windows.map((x) => x.name));
    const odd = dialSegments('kaal', { kaal: { ...kaal, rahu: { ...kaal.rahu, name: 'Other' } }, day });
    expect(odd.find((x) => x.name === 'Other')?.topic).toBe(windows.find((x) => x.name === 'Rahu Kaal')?.topic);
  });
});

describe('ringSegmentPath', () => {
  it('writes one closed path with two-decimal points', () => {
    expect(ringSegmentPath(0, 90, 112, 88)).toBe(
      'M 120.00 8.00 A 112 112 0 0 1 232.00 120.00 L 208.00 120.00 A 88 88 0 0 0 120.00 32.00 Z',
    );
    expect(ringSegmentPath(0, 200, 112, 88)).toContain('A 112 112 0 1 1');
  });

  it('draws nothing at or under 0.01° and two halves for the whole circle', () => {
    expect(ringSegmentPath(10, 10.01, 112, 88)).toBe('');
    expect(ringSegmentPath(10, 5, 112, 88)).toBe('');
    const full = ringSegmentPath(0, 360, 112, 88);
    expect(full).toBe(`${ringSegmentPath(0, 180, 112, 88)} ${ringSegmentPath(180, 360, 112, 88)}`);
    expect(full.match(/M /g)).toHaveLength(2);
  });

  it('has angle 0 at the top and 90 on the right', () => {
    expect(dialPoint(100, 0).y).toBeCloseTo(20, 9);
    expect(dialPoint(100, 90).x).toBeCloseTo(220, 9);
  });
});

describe('drawDayDial', () => {
  it('in kaal mode outside every window shows open time and draws the base as two halves, not as a button', () => {
    const svg = drawDayDial(input(at(3), 'kaal')).text;
    expect(elements(svg, 'svg')[0].attrs).toMatchObject({
      class: 'dial',
      role: 'group',
      viewBox: '-8 -8 256 256',
      'aria-label': 'Vedic day dial showing kaal',
    });
    expect(face(svg).map((t) => t.text)).toEqual(['No kaal window', 'open time']);
    expect(faceFits(svg)).toBe(true);
    expect(face(svg)[1].attrs).toHaveProperty('data-dial-label');
    const base = elements(svg, 'path').find((p) => p.attrs.fill === 'var(--ink-500)');
    expect(base?.attrs).toMatchObject({ opacity: '0.5', d: ringSegmentPath(0, 360, 112, 88) });
    expect(base?.attrs).not.toHaveProperty('role');
    expect(base?.attrs).not.toHaveProperty('tabindex');
    expect(interactive(svg)).toHaveLength(4);
  });

  it('makes every drawn segment but the base a focusable button carrying its DaySegment', () => {
    const svg = drawDayDial(input(at(6.2), 'kaal')).text;
    for (const p of interactive(svg)) {
      expect(p.attrs).toMatchObject({ class: 'dial-seg', role: 'button', tabindex: '0' });
    }
    expect(JSON.parse(interactive(svg)[1].attrs['data-seg'])).toEqual({
      name: 'Yamaganda',
      sub: 'avoid',
      topic: 'time:yamaganda',
      start: at(6).getTime(),
      end: at(7.5).getTime(),
    });
    // A bad window overlapping Abhijit: the first in start order holding now is current.
    expect(interactive(svg).map((p) => p.attrs.opacity)).toEqual(['0.95', '0.45', '0.45', '0.45']);
    expect(face(svg)[0]).toMatchObject({ text: 'Abhijit Muhurta' });
    expect(faceFits(svg)).toBe(true);
    // a long name is set smaller than a short one, in the same weight
    const short = face(drawDayDial(input(at(7), 'kaal')).text)[0];
    expect(short.text).toBe('Yamaganda');
    expect(Number(face(svg)[0].attrs['font-size'])).toBeLessThan(Number(short.attrs['font-size']));
    expect([face(svg)[0].attrs['font-weight'], short.attrs['font-weight']]).toEqual(['600', '600']);
  });

  it('draws the ring anew when the running segment, the mode, the zone or the day changes, the same when none does', () => {
    const current = (svg: string) => interactive(svg).findIndex((p) => p.attrs.opacity === '0.95');
    const ring = (svg: string) => svg.slice(0, svg.indexOf('<g data-part-body="needle">'));
    expect(current(drawDayDial(input(at(2.5))).text)).toBe(2);
    expect(current(drawDayDial(input(at(3.5))).text)).toBe(3);
    expect(current(drawDayDial(input(at(3.5), 'choghadiya')).text)).toBe(2);
    expect(interactive(drawDayDial(input(at(3.5), 'choghadiya', { tz: 'UTC' })).text)[0].attrs['aria-label']).toBe(
      'Udveg · bad · 00:00–01:30',
    );
    const later = { ...day, sunrise: at(1), sunset: at(13), nextSunrise: at(25) };
    expect(ring(drawDayDial(input(at(3.5), 'hora', { day: later })).text)).not.toBe(ring(drawDayDial(input(at(3.5))).text));
    // within one segment only the needle and the face move
    const a = drawDayDial(input(at(3.2))).text;
    const b = drawDayDial(input(at(3.7))).text;
    expect(ring(b)).toBe(ring(a));
    expect(b).not.toBe(a);
  });

  it('writes the countdown in whole minutes, hours from 60 minutes', () => {
    expect(dialRemainText(75 * 60000)).toBe('1h 15m left');
    expect(dialRemainText(59 * 60000 + 59000)).toBe('59m left');
    expect(dialRemainText(125 * 60000)).toBe('2h 05m left');

    const chogh = drawDayDial(input(new Date(at(1.5).getTime() + 15 * 60000), 'choghadiya')).text;
    const remain = face(chogh).find((t) => 'data-dial-remain' in t.attrs);
    expect(remain).toMatchObject({ text: '1h 15m left' });
    expect(remain?.attrs['data-end']).toBe(String(at(3).getTime()));
    expect(faceFits(chogh)).toBe(true);

    const hora = drawDayDial(input(new Date(at(2).getTime() + 1000))).text;
    expect(face(hora).map((t) => t.text)).toEqual(['\u263F', 'Budha', 'hora', '59m left']);
    expect(faceFits(hora)).toBe(true);
    // the glyph in the running hora's own colour, larger than the name
    expect(face(hora)[0].attrs.fill).toBe(dialSegments('hora', { horas })[2].color);
    expect(Number(face(hora)[0].attrs['font-size'])).toBeGreaterThan(Number(face(hora)[1].attrs['font-size']));
  });

  it('keeps the needle at the top before sunrise and after the next sunrise', () => {
    const needle = (svg: string) => elements(svg, 'line').find((l) => l.attrs.stroke === 'var(--radium)')?.attrs;
    const top = { x1: '120.00', y1: '47.00', x2: '120.00', y2: '10.00', 'stroke-width': '1.8' };
    for (const now of [at(-2), at(30)]) {
      const svg = drawDayDial(input(now)).text;
      expect(needle(svg)).toMatchObject(top);
      expect(face(svg).map((t) => t.text)).toEqual(['No kaal window', 'open time']);
    }
    expect(needle(drawDayDial(input(at(6))).text)).toMatchObject({ x2: '230.00', y2: '120.00' });
  });

  it('leaves out a segment under 0.01° with its label', () => {
    const short = horas.map((h, i) => (i === 5 ? { ...h, end: new Date(h.start.getTime() + 1000) } : h));
    const svg = drawDayDial(input(at(8), 'hora', { horas: short })).text;
    expect(interactive(svg)).toHaveLength(23);
    const labels = texts(svg).filter((t) => t.attrs['font-size'] === '10');
    expect(labels).toHaveLength(23);
    expect(labels.filter((l) => l.attrs.opacity === '1')).toHaveLength(1);
  });

  it('labels choghadiya and kaal segments small, with the dial-mini class', () => {
    const svg = drawDayDial(input(at(8), 'choghadiya')).text;
    const labels = texts(svg).filter((t) => t.attrs.class === 'dial-mini');
    expect(labels).toHaveLength(16);
    expect(labels.every((l) => l.attrs['font-size'] === '8')).toBe(true);
  });

  it('draws the day and night band and the two ticks at sunrise and sunset', () => {
    const svg = drawDayDial(input(at(8))).text;
    const bands = elements(svg, 'path').filter((p) => p.attrs['data-seg'] === undefined);
    expect(bands.find((p) => p.attrs.fill === 'var(--g-sun)')?.attrs).toMatchObject({
      d: ringSegmentPath(0, 180, 84, 79),
      opacity: '0.5',
    });
    expect(bands.find((p) => p.attrs.fill === 'var(--g-saturn)')?.attrs).toMatchObject({
      d: ringSegmentPath(180, 360, 84, 79),
      opacity: '0.42',
    });
    const ticks = elements(svg, 'line').filter((l) => l.attrs['stroke-width'] === '1.4');
    expect(ticks.map((t) => [t.attrs.stroke, t.attrs.y1, t.attrs.y2])).toEqual([
      ['var(--g-sun)', '7.00', '-3.00'],
      ['var(--g-saturn)', '233.00', '243.00'],
    ]);
  });

  it.each([
    ['midnightSun', 'var(--g-sun)', false],
    ['polarNight', 'var(--g-saturn)', true],
  ] as const)('on a %s day draws the band whole, no sunrise or sunset tick, and the ring by the Sun', (polar, band, faint) => {
    const polarDay: VedicDay = { ...day, degenerate: true, polar, sun: { rise: null, set: null } };
    const svg = drawDayDial(input(at(8), 'hora', { day: polarDay })).text;
    const bands = elements(svg, 'path').filter((p) => p.attrs['data-seg'] === undefined);
    expect(bands.map((p) => [p.attrs.fill, p.attrs.d])).toEqual([[band, ringSegmentPath(0, 360, 84, 79)]]);
    expect(elements(svg, 'line').filter((l) => l.attrs['stroke-width'] === '1.4')).toEqual([]);
    for (const mode of ['hora', 'choghadiya']) {
      expect(new Set(dialSegments(mode, { horas, choghadiya, day: polarDay }).map((x) => x.faint))).toEqual(new Set([faint]));
    }
  });

  it('escapes hostile names into the labels, the face and data-seg', () => {
    const evil = '<img src=x onerror="alert(1)">&\'';
    const slots = choghadiya.map((s) => ({ ...s, name: evil }));
    const svg = drawDayDial(input(at(1), 'choghadiya', { choghadiya: slots })).text;
    expect(svg).not.toMatch(/<img/);
    expect(face(svg)[0].text).toBe(evil);
    expect((JSON.parse(interactive(svg)[0].attrs['data-seg']) as { name: string }).name).toBe(evil);
    expect(daySegmentAttr(dialSegments('choghadiya', { choghadiya: slots })[0])).not.toMatch(/[<"]|&(?!amp;|quot;|lt;)/);
  });
});
