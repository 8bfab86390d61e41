import { describe, expect, it } from 'vitest';
import { heldBack, MAX_ANSWER_RECORDS, readSyncAnswer, syncedAfter, sentAgain, syncOutbox } from './syncRecords';
import { STAMP_BOUND } from '../storage/clock';
import { mergeSyncRecords } from './syncMerge';
import { change, deletion, prof, tomb } from './testing/records';

/** A value nested n levels deep. */
const deep = (n: number): unknown => {
  let v: unknown = 0;
  for (let i = 0; i < n; i++) v = { v };
  return v;
};

describe('syncOutbox', () => {
  const lists = { profiles: [prof('a', 5), prof('b', 1)], tombstones: [tomb('c', 4)] };

  it('with nothing known sends every profile, then every deletion', () => {
    expect(syncOutbox(lists, {}).map((r) => `${r.id}:${r.deletedAt ?? 'p'}`)).toEqual(['a:p', 'b:p', 'c:4']);
    expect(syncOutbox(lists, {})[0]).toEqual({
      kind: 'profile',
      id: 'a',
      updatedAt: 5,
      payload: { name: 'a', lagnaSign: 1, moonSign: 2, updatedAt: 5 },
    });
  });

  it('sends what differs from the versions the service holds, whatever the clocks say', () => {
    // b was changed on a computer whose clock runs behind: its time went down, and it still goes.
    const synced = { 'p:a': 5, 'p:b': 9, 't:c': 4 };
    expect(syncOutbox(lists, synced).map((r) => r.id)).toEqual(['b']);
    expect(syncOutbox(lists, { ...synced, 'p:b': 1, 't:c': 3 }).map((r) => r.id)).toEqual(['c']);
    expect(syncOutbox(lists, { ...synced, 'p:b': 1, 't:c': 8 })).toEqual([]);
  });

  it('after an exchange, an edit made while it was in flight still differs', () => {
    const sent = syncOutbox(lists, {});
    const editedMeanwhile = { ...lists, profiles: [prof('a', 6, 'edited'), prof('b', 1)] };
    const received = [change('d', 3)];
    const merged = mergeSyncRecords(editedMeanwhile, received);
    const synced = syncedAfter({}, sent, received, merged);
    expect(synced).toEqual({ 'p:a': 5, 'p:b': 1, 't:c': 4, 'p:d': 3 });
    expect(syncOutbox(merged, synced).map((r) => r.id)).toEqual(['a']);
  });

  it('settles a deletion that lost to a later edit elsewhere: it is not sent again', () => {
    const local = { profiles: [prof('a', 5)], tombstones: [tomb('x', 3)] };
    // Sent the deletion of x; the service answers with x edited after it.
    const sent = syncOutbox(local, {});
    expect(sent.map((r) => r.id)).toEqual(['a', 'x']);
    const received = [change('x', 7, 'kept')];
    const merged = mergeSyncRecords(local, received);
    expect(merged.profiles.map((p) => p.id)).toEqual(['a', 'x']);
    const synced = syncedAfter({}, [], received, merged);
    expect(syncOutbox(merged, synced).map((r) => r.id)).toEqual(['a']);
    expect(sentAgain(sent, merged, synced)).toBe(1);
  });

  it('syncedAfter forgets ids no longer listed', () => {
    expect(syncedAfter({ 'p:gone': 1, 'p:a': 1 }, [], [], { profiles: [prof('a', 1)], tombstones: [] })).toEqual({ 'p:a': 1 });
  });

  it('keeps back what another device could not read, untouched, and says why', () => {
    const bad = [
      prof('num', 1, 42 as unknown as string),
      prof('sign', 1, 'Sign', { lagnaSign: 12 }),
      prof('lat', 1, 'Lat', {
        birth: { date: null, time: null, lat: '16' as unknown as number, lon: 1, offsetMinutes: 0, tz: null, place: null },
      }),
      prof('when', 'soon' as unknown as number),
      prof('', 1),
    ];
    const held = { profiles: [prof('a', 5), ...bad], tombstones: [tomb('c', 4), tomb('x'.repeat(201), 4)] };
    const before = JSON.stringify(held);
    expect(syncOutbox(held, {}).map((r) => r.id)).toEqual(['a', 'c']);
    expect(heldBack(held)).toEqual({ profiles: ['name', 'sign', 'birth', 'time', 'id'], deletions: ['id'] });
    expect(heldBack(lists)).toEqual({ profiles: [], deletions: [] });
    expect(JSON.stringify(held)).toBe(before);
  });
});

describe('readSyncAnswer', () => {
  const birth = { date: '1990-03-05', time: '10:30', lat: 16.2, lon: 80.6, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'Tenali' };
  const NOW = Date.UTC(2026, 11, 16);
  const facts = { since: 100, sent: 2 };
  const answer = (over: Record<string, unknown> = {}) => ({ records: [], cursor: 200, more: false, applied: 2, ...over });

  // [case, record, taken, counted as unreadable]
  it.each([
    ['a profile change', change('a', 2, 'A', { birth }), 1, 0],
    ['a deletion', deletion('a', 2), 1, 0],
    ['no birth at all', change('a', 2, 'A', { birth: null }), 1, 0],
    ['a birth with no offset', change('a', 2, 'A', { birth: { ...birth, offsetMinutes: undefined } }), 1, 0],
    ['a birth with a null offset', change('a', 2, 'A', { birth: { ...birth, offsetMinutes: null } }), 1, 0],
    ['a birth with an offset that is text', change('a', 2, 'A', { birth: { ...birth, offsetMinutes: '330' } }), 0, 1],
    ['nested deeper than 32 levels', change('a', 2, 'A', { natal: {}, extra: deep(40) }), 0, 1],
    ['longer than 64 KB as JSON', change('a', 2, 'x'.repeat(70_000)), 0, 1],
    ['just inside both bounds', change('a', 2, 'x'.repeat(60_000), { extra: deep(28) }), 1, 0],
    ['another kind, from a later protocol, is left out', { ...change('a', 2), kind: 'note' }, 0, 0],
    ['a time that is not a number', { ...change('a', 2), updatedAt: 'soon' }, 0, 1],
    ['a deletion time that is not a number', { ...deletion('a', 2), deletedAt: '2' }, 0, 1],
    ['no id', { ...change('a', 2), id: 7 }, 0, 1],
    ['no payload and no deletion', { kind: 'profile', id: 'a', updatedAt: 1, payload: null }, 0, 1],
    ['a name that is not text', change('a', 2, 5 as unknown as string), 0, 1],
    ['a rashi out of range', change('a', 2, 'A', { lagnaSign: 12 }), 0, 1],
    ['a rashi that is not whole', change('a', 2, 'A', { moonSign: 1.5 }), 0, 1],
    ['birth details of the wrong types', change('a', 2, 'A', { birth: { ...birth, lat: '16.2' } }), 0, 1],
    ['birth details that are not an object', change('a', 2, 'A', { birth: 'yesterday' }), 0, 1],
    ['natal longitudes that are not numbers', change('a', 2, 'A', { natal: { sun: 'x' } }), 0, 1],
    ['a record that is not an object', 'profile a', 0, 1],
    ['a null entry', null, 0, 1],
  ])('a record: %s', (_, record, taken, unreadable) => {
    const out = readSyncAnswer(answer({ records: [record] }), facts);
    expect(typeof out === 'object' && [out.records.length, out.unreadable]).toEqual([taken, unreadable]);
  });

  it('reads a missing or null birth offset as 330', () => {
    for (const offsetMinutes of [undefined, null]) {
      const out = readSyncAnswer(answer({ records: [change('a', 2, 'A', { birth: { ...birth, offsetMinutes } })] }), facts);
      expect(typeof out === 'object' && out.records[0].payload?.birth?.offsetMinutes).toBe(330);
    }
  });

  it('skips each bad record on its own: the good ones around it are taken in order, with the cursor', () => {
    const records = [null, change('a', 2), { ...change('b', 2), id: undefined }, change('c', 3, 'C', { lagnaSign: -1 }), deletion('d', 4)];
    const out = readSyncAnswer(answer({ records, cursor: 300 }), facts);
    expect(typeof out === 'object' && { ids: out.records.map((r) => r.id), unreadable: out.unreadable, cursor: out.cursor }).toEqual({
      ids: ['a', 'd'],
      unreadable: 3,
      cursor: 300,
    });
  });

  it.each([
    ['not an object (an HTML page read as nothing)', undefined],
    ['a list', []],
    ['an empty object', {}],
    ['records that are not a list', answer({ records: { a: 1 } })],
    ['no cursor', answer({ cursor: undefined })],
    ['a cursor that is text', answer({ cursor: '200' })],
    ['a cursor past any plausible time', answer({ cursor: STAMP_BOUND + 1 })],
    ['more with only unreadable records and the same cursor', answer({ more: true, cursor: 100, records: [null] })],
    ['more that is not a boolean', answer({ more: 'yes' })],
    ['more with nothing new and the same cursor', answer({ more: true, cursor: 100 })],
    ['applied that is not a count', answer({ applied: 1.5 })],
    ['applied larger than what was sent', answer({ applied: 3 })],
    ['applied missing', answer({ applied: undefined })],
  ])('refuses an answer: %s', (_, raw) => {
    expect(readSyncAnswer(raw, facts)).toBe('unreadable');
  });

  it('keeps the larger cursor when the answer moves it backwards, and takes its records', () => {
    const out = readSyncAnswer(answer({ cursor: 99, records: [change('a', 2)] }), facts);
    expect(typeof out === 'object' && [out.cursor, out.records.length]).toEqual([100, 1]);
  });

  it('takes a cursor years ahead of this computer, whose clock may run behind the service', () => {
    const out = readSyncAnswer(answer({ cursor: NOW + 10 * 365 * 86_400_000 }), facts);
    expect(typeof out === 'object' && out.cursor).toBe(NOW + 10 * 365 * 86_400_000);
  });

  it('takes a well-formed answer, drops an id inside a payload, and refuses one with too many records', () => {
    const payload = { id: 'other', name: 'A', lagnaSign: 0, moonSign: 0 };
    expect(readSyncAnswer(answer({ records: [{ ...change('a', 3), payload }], cursor: 100, more: true, applied: 0 }), facts)).toEqual({
      records: [{ kind: 'profile', id: 'a', updatedAt: 3, payload: { name: 'A', lagnaSign: 0, moonSign: 0 } }],
      unreadable: 0,
      cursor: 100,
      more: true,
      applied: 0,
    });
    expect(readSyncAnswer(answer({ records: new Array(MAX_ANSWER_RECORDS + 1).fill(deletion('a', 1)) }), facts)).toBe('too_many');
  });
});
