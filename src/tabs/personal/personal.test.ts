import { describe, expect, it } from 'vitest';
import { buildReading, type Favour } from '../../analysis';
import { dashaLife, skySnapshot, type DashaPeriod, type GrahaPosition } from '../../engine';
import { dayScrubber, profileChooser } from './controlsMarkup';
import { html } from '../../format/html';
import { dashaCard, dashaLifeList, openRows } from './dashaMarkup';
import { daysAway, favourTitle, grahaChips } from './grahaMarkup';
import { yogasCard } from './yogaMarkup';
import { vargaCard, vargaCardKey, vargaSlide } from './vargaMarkup';
import { vargaPrompt } from './vargaPrompt';

const AT = new Date('2026-03-09T05:10:00Z');
const RAVI = {
  id: 'p-ravi',
  name: 'Ravi',
  lagnaSign: 4,
  moonSign: 9,
  updatedAt: 5,
  birth: { date: '1990-05-17', time: '06:45', lat: 28.6139, lon: 77.209, offsetMinutes: 330 },
};
const reading = buildReading(RAVI, skySnapshot(AT), AT);
const bare = buildReading({ ...RAVI, birth: null }, skySnapshot(AT), AT);

const texts = (html: string, cls: string) => [...html.matchAll(new RegExp(`class="${cls}"[^>]*>([^<]*)<`, 'g'))].map((m) => m[1]);

describe('graha chips, favour titles and change days', () => {
  const g = (over: Partial<GrahaPosition>) => ({ retrograde: false, dignity: null, combustion: null, ...over }) as GrahaPosition;
  it.each([
    [{ retrograde: true, dignity: 'exalted sign' }, ['\u211e', 'exalt']],
    [{ dignity: 'exalted' }, ['exalt']],
    [{ dignity: 'debilitated sign' }, ['debil']],
    [{ dignity: 'debilitated' }, ['debil']],
    [{ dignity: 'own sign', combustion: { combust: true, separation: 3, orb: 10 } }, ['own', 'combust']],
  ] as const)('%j gives %j', (over, shown) => {
    expect([...grahaChips(g(over as Partial<GrahaPosition>)).text.matchAll(/>([^<]+)</g)].map((m) => m[1]).filter((t) => t.trim())).toEqual(
      shown,
    );
  });

  it('writes the favour factors with their signs, and the dasha note when amplified', () => {
    const f: Favour = {
      key: 'sun',
      pct: 62,
      band: 'good',
      amplified: true,
      factors: [
        { label: 'Own sign', delta: 8, note: '' },
        { label: 'Neutral', delta: 0, note: 'nothing either way' },
        { label: 'Enemy', delta: -5, note: 'x' },
      ],
    } as Favour;
    expect(favourTitle(f).split('\n')).toEqual([
      '62% favourable for this profile',
      '+8  Own sign',
      '0  Neutral \u2014 nothing either way',
      '-5  Enemy \u2014 x',
      '',
      'Running dasha lord \u2014 amplified',
    ]);
  });

  it.each([
    [9.96, '10.0d'],
    [10.4, '10d'],
    [0.25, '0.3d'],
  ])('%f days away shows %s', (days, shown) => expect(daysAway(days * 86_400_000)).toBe(shown));
});

describe('the dasha lifetime list', () => {
  const life = reading.dashaLife!;
  const run = life.findIndex((m) => m.start <= AT && AT < m.end);
  const openMahas = (html: string) => [...html.matchAll(/data-dl-maha="(\d+)" aria-expanded="true"/g)].map((m) => Number(m[1]));
  const openAntars = (html: string) => [...html.matchAll(/data-dl-antar="(\d+)" aria-expanded="true"/g)].map((m) => Number(m[1]));
  const list = (maha: number | null, antar: number | null) => dashaLifeList(life, { tz: 'UTC', now: AT, open: { maha, antar } }).text;

  it('follows the running maha and antar, opens a chosen maha without an antar, and closes all on -1', () => {
    const runAntar = openRows(life, AT, { maha: null, antar: null }).antar;
    expect(runAntar).toBeGreaterThanOrEqual(0);
    expect([openMahas(list(null, null)), openAntars(list(null, null))]).toEqual([[run], [runAntar]]);
    const other = run === 0 ? 1 : 0;
    expect([openMahas(list(other, null)), openAntars(list(other, null))]).toEqual([[other], []]);
    expect(openAntars(list(run, null))).toEqual([runAntar]);
    expect(openMahas(list(-1, null))).toEqual([]);
    expect((list(null, null).match(/lv3/g) ?? []).length).toBe(9);
  });

  it('marks the running rows now and the ended ones past', () => {
    const html = list(null, null);
    expect(html.match(/is-now/g)?.length).toBe(3);
    const ended = life.filter((m: DashaPeriod) => m.end <= AT).length;
    expect((html.match(/lv1 is-past/g) ?? []).length).toBe(ended);
  });

  it('lists only the antardashas left at birth under the birth mahadasha', () => {
    // Moon half through Bharani: the venus balance of 10 years begins inside the rahu antardasha
    const birth = new Date(Date.UTC(2000, 0, 1));
    const now = new Date(birth.getTime() + 86_400_000);
    const html = dashaLifeList(dashaLife(birth, (360 / 27) * 1.5), { tz: 'UTC', now, open: { maha: 0, antar: null } }).text;
    const lv2 = [...html.matchAll(/lv2[^"]*"[^>]*>.*?class="dl-lord"[^>]*>(\w+)</g)].map((m) => m[1]);
    expect(lv2).toEqual(['Rahu', 'Guru', 'Shani', 'Budha', 'Ketu']);
  });

  it('says on the card that the cycle of a profile born in 1800 has ended, with its date', () => {
    const old = buildReading({ ...RAVI, birth: { ...RAVI.birth, date: '1800-01-01', time: '12:00' } }, skySnapshot(AT), AT);
    expect(old.dasha).toBeNull();
    const card = dashaCard(old, {
      mode: 'running',
      open: { maha: null, antar: null },
      tz: 'UTC',
      now: AT,
      running: html``,
      flags: html``,
    }).text;
    expect(card).toMatch(/<p class="hint">The 120-year cycle ended on \d\d Jan 1920\.<\/p>/);
    expect(card).not.toContain('No dasha set');
  });
});

describe('scrubber and profile row', () => {
  it('widens the range for a far offset and disables today when live', () => {
    expect(dayScrubber({ now: AT, live: false, dayOffset: 500 }).text).toMatch(/min="-500" max="500"/);
    const live = dayScrubber({ now: AT, live: true, dayOffset: 0 }).text;
    expect(live).toMatch(/min="-365" max="365"/);
    expect(live).toMatch(/data-scrub-today disabled/);
    expect(live).toContain('\u221230d');
  });

  it('shows one profile without birth data with its tag, edit and add buttons and count; escapes the name', () => {
    const html = profileChooser([{ id: 'a', name: `<b id=x>&"'`, birth: null }], { id: 'a', name: `<b id=x>&"'`, birth: null }).text;
    expect(texts(html, 'who-name')).toEqual(['&lt;b id=x&gt;&amp;&quot;&#39;']);
    // The name may be cut to fit; the title keeps it whole.
    expect(html).toContain('id="who-pick" aria-haspopup="dialog" title="&lt;b id=x&gt;&amp;&quot;&#39;"');
    expect(texts(html, 'who-tag')).toEqual(['no birth data']);
    expect(html).toContain('data-edit-profile');
    expect(html).toContain('data-add-profile');
    expect(texts(html, 'who-count')).toEqual(['1']);
    expect(texts(profileChooser([], null).text, 'who-name')).toEqual(['No profile \u2014 add one']);
  });
});

describe('yogas and divisional charts', () => {
  it('opens the yogas on Transit without a birth chart, and keeps a chosen tab that can be shown', () => {
    expect(yogasCard(bare, 'natal').text).toMatch(/is-on" role="tab" aria-selected="true" data-yoga-tab="transit"/);
    expect(yogasCard(reading, 'varga').text).toMatch(/aria-selected="true" data-yoga-tab="varga"/);
    expect(yogasCard(reading, null).text).toMatch(/aria-selected="true" data-yoga-tab="natal"/);
  });

  it('keys the card by profile, record and ascendant, and says what it needs without a birth chart', () => {
    expect(vargaCardKey(reading)).toBe(`p-ravi|5|${reading.natal!.ascendant.toFixed(4)}`);
    expect(vargaCard(bare).text).not.toContain('data-vg-key');
    expect(vargaCard(bare).text).toContain('they need a birth date, time and place');
    const card = vargaCard(reading).text;
    expect((card.match(/class="vg-chip[" ]/g) ?? []).length).toBe(16);
    expect(card).toContain('class="vg-chip is-on" role="tab" data-vg-go="0"');
    expect(card).toMatch(/<span class="vg-mg vg-b-none"[^>]*>Rahu<\/span><\/span><span class="vg-mv" role="cell">\u2014<\/span>/);
  });

  it('adds vargottama after the D9 lagna only when it is', () => {
    const vc = reading.vargas!;
    const d9 = vargaSlide(vc, vc.byId.D9, 5).text;
    expect(d9.includes('(vargottama)')).toBe(vc.lagnaVargottama);
    expect(vargaSlide({ ...vc, lagnaVargottama: true }, vc.byId.D9, 5).text).toContain('(vargottama)');
    expect(vargaSlide({ ...vc, lagnaVargottama: true }, vc.byId.D10, 6).text).not.toContain('(vargottama)');
  });

  it('writes the prompt with every chart, the shadow grahas and the closing question', () => {
    const text = vargaPrompt(reading);
    expect(text.startsWith('# Divisional charts (vargas)\n\nEverything below is **already calculated**')).toBe(true);
    expect(text).toContain('- Name: Ravi\n- Born: 1990-05-17 at 06:45\n- D1 lagna: ');
    expect((text.match(/^### D\d+ /gm) ?? []).length).toBe(16);
    expect(text).toMatch(/^- Rahu: a shadow graha, without an agreed dignity table; same rashi as the D1 in /m);
    expect(text).toMatch(/^- Surya: Vimshopaka \d+\.\d\d of 20 \(/m);
    expect(text.endsWith('\n\n---\n\nMy question: ')).toBe(true);
  });
});
