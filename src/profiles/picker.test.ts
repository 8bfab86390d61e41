import { describe, expect, it } from 'vitest';
import { birthDateText, buildProfileList, profileInitials, profileListHtml, profileRowHtml, type ProfileList } from './picker';
import { rowWindow, typeAheadRow } from './pickerRows';
import type { Profile } from './profiles';

const profile = (id: string, name: string, over: Partial<Profile> = {}): Profile => ({ id, name, lagnaSign: 0, moonSign: 0, ...over });

describe('profile list', () => {
  it.each([
    ['Meera Devi Iyer', 'MD'],
    ['ravi', 'R'],
    ['  asha   rao ', 'AR'],
    ['', '?'],
    ['   ', '?'],
    ['éva ürs', 'ÉÜ'],
  ])('initials of %j are %s', (name, want) => {
    expect(profileInitials(name)).toBe(want);
  });

  it.each([
    ['1990-03-05', '05 Mar 1990'],
    ['2001-12-31', '31 Dec 2001'],
    ['1990-13-05', '—'],
    ['garbage', '—'],
  ])('birth date %s reads %s', (date, want) => {
    expect(birthDateText(date)).toBe(want);
  });

  it('builds entries with the birth line or the lagna', () => {
    const list = buildProfileList({
      profiles: [
        profile('a', 'Asha', {
          birth: { date: '1990-03-05', time: '10:30', lat: 1, lon: 2, offsetMinutes: 330, tz: null, place: 'Tenali' },
        }),
        profile('b', 'Ravi', { lagnaSign: 4 }),
        profile('c', 'Kiran', {
          birth: { date: '1990-03-05', time: null, lat: null, lon: null, offsetMinutes: 330, tz: null, place: null },
        }),
      ],
      activeProfile: 'b',
      recent: ['b', 'a'],
    });
    expect(list).toEqual<ProfileList>({
      profiles: [
        { id: 'a', name: 'Asha', birth: '05 Mar 1990 · Tenali', lagna: 'Mesha' },
        { id: 'b', name: 'Ravi', birth: null, lagna: 'Simha' },
        { id: 'c', name: 'Kiran', birth: '05 Mar 1990', lagna: 'Mesha' },
      ],
      activeId: 'b',
      recent: ['b', 'a'],
    });
    expect(profileRowHtml(list.profiles[1], true).text).toContain('<span class="pf-sub">Simha lagna · no birth data</span>');
  });

  it('no profiles: the empty text and the add button only', () => {
    const out = profileListHtml({ profiles: [], activeId: null, recent: ['x'] }).text;
    expect(out).toContain('No profiles yet.');
    expect(out).toContain('data-add');
    expect(out).not.toContain('pf-row');
    expect(out).not.toContain('pf-sec');
  });

  it('Recent: the next three other profiles that still exist; none when recent holds only the active id', () => {
    const entries = ['a', 'b', 'c', 'd', 'e'].map((id) => ({ id, name: id.toUpperCase(), birth: null, lagna: null }));
    const recentRows = (recent: string[]) => {
      const out = profileListHtml({ profiles: entries, activeId: 'a', recent }).text;
      const group = /Recent<\/span>.*?<div class="pf-group">(.*?)<\/div><div class="pf-sec"/.exec(out);
      return group ? [...group[1].matchAll(/data-pick="(\w)"/g)].map((m) => m[1]) : null;
    };
    expect(recentRows(['a', 'gone', 'c', 'b', 'c', 'e', 'd'])).toEqual(['c', 'b', 'e']);
    expect(recentRows(['a'])).toBeNull();
    expect(recentRows([])).toBeNull();
  });

  it('escapes names and ids', () => {
    const out = profileRowHtml({ id: '"x', name: '<img src=x>', birth: '<b>', lagna: null }, false, {
      index: 0,
      count: 1,
      focused: true,
    }).text;
    expect(out).not.toMatch(/<img|<b>|data-pick=""x/);
    expect(out).toContain('&lt;img src=x&gt;');
  });

  it('the full list is an empty listbox as tall as its rows; a row of it tells its place and the length', () => {
    const entries = ['a', 'b', 'c'].map((id) => ({ id, name: id, birth: null, lagna: null }));
    const out = profileListHtml({ profiles: entries, activeId: 'b', recent: [] }).text;
    expect(out).toMatch(/<div class="pf-group pf-all" role="listbox" aria-label="All profiles" data-pf-all style="--rows:3"><\/div>/);
    expect(out).not.toContain('data-pick');
    const row = profileRowHtml(entries[1], true, { index: 1, count: 3, focused: false }).text;
    expect(row).toContain('role="option" aria-selected="true" aria-setsize="3" aria-posinset="2" tabindex="-1" style="--at:1"');
  });
});

describe('the rows drawn', () => {
  it.each([
    // view top, view height, count -> from, to (8 rows beyond each edge, within the list)
    [0, 500, 5000, 0, 18],
    [50_000, 500, 5000, 992, 1018],
    [249_800, 500, 5000, 4988, 5000],
    [0, 0, 5000, 0, 8],
    [0, 500, 3, 0, 3],
    [0, 500, 0, 0, 0],
    [900_000, 500, 10, 10, 10],
  ])('a view at %i of %i px over %i rows draws [%i, %i)', (top, height, count, from, to) => {
    expect(rowWindow({ top, height }, count, 50)).toEqual({ from, to });
  });

  it('typed letters find the next name that begins with them, round to the start, case and accents aside', () => {
    const names = ['Asha', 'Ravi', 'Émile', 'asha rao', 'Ravindra'];
    const at = (typed: string, from: number) => typeAheadRow(typed, from, names.length, (i) => names[i]);
    expect(at('a', 1)).toBe(3);
    expect(at('A', 4)).toBe(0);
    expect(at('ravin', 0)).toBe(4);
    expect(at('emi', 0)).toBe(2);
    expect(at('asha r', 0)).toBe(3);
    expect(at('x', 0)).toBeNull();
    expect(at('', 0)).toBeNull();
  });
});
