import { describe, expect, it } from 'vitest';
import { birthDateText, buildProfileList, profileInitials, profileListHtml, type ProfileList } from './picker';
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
    expect(profileListHtml(list).text).toContain('<span class="pf-sub">Simha lagna · no birth data</span>');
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
      const group = /Recent<\/span>.*?<div class="pf-group">(.*?)<\/div><div class="pf-sec">/.exec(out);
      return group ? [...group[1].matchAll(/data-pick="(\w)"/g)].map((m) => m[1]) : null;
    };
    expect(recentRows(['a', 'gone', 'c', 'b', 'c', 'e', 'd'])).toEqual(['c', 'b', 'e']);
    expect(recentRows(['a'])).toBeNull();
    expect(recentRows([])).toBeNull();
  });

  it('escapes names and ids', () => {
    const out = profileListHtml({
      profiles: [{ id: '"x', name: '<img src=x>', birth: '<b>', lagna: null }],
      activeId: null,
      recent: [],
    }).text;
    expect(out).not.toMatch(/<img|<b>|data-pick=""x/);
    expect(out).toContain('&lt;img src=x&gt;');
  });
});
