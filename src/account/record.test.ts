import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubLocalStorage } from '../storage/testing/localStorage';
import { StoreWindow } from '../storage/storeWindow';
import { ACCOUNT_KEY, applyAccountOps, changeAccount, isAccountOp, readAccount, type AccountOp, type AccountRecord } from './record';

const signIn = (token: string, cursor = 0): AccountRecord => ({ token, email: 'a@b.c', since: 1, cursor, synced: {} });

describe('the sign-in operations', () => {
  // Each: the operations, the sign-in stored when they are applied (another window may have changed it), and the answer.
  it.each<[string, AccountOp[], AccountRecord | null, AccountRecord | null]>([
    ['a sign-in', [{ op: 'signIn', record: signIn('token-one') }], null, signIn('token-one')],
    ['a sign-in over another', [{ op: 'signIn', record: signIn('token-two') }], signIn('token-one'), signIn('token-two')],
    ['a sign-out', [{ op: 'signOut', token: 'token-one' }], signIn('token-one'), null],
    ['a sign-out of a sign-in replaced meanwhile', [{ op: 'signOut', token: 'token-one' }], signIn('token-two'), signIn('token-two')],
    [
      'a cursor moved on',
      [{ op: 'set', token: 'token-one', field: 'cursor', value: 50 }],
      signIn('token-one', 10),
      signIn('token-one', 50),
    ],
    [
      'a cursor lower than the one stored',
      [{ op: 'set', token: 'token-one', field: 'cursor', value: 5 }],
      signIn('token-one', 10),
      signIn('token-one', 10),
    ],
    ['a cursor of a sign-in that is over', [{ op: 'set', token: 'token-one', field: 'cursor', value: 50 }], null, null],
    [
      'what the service holds',
      [{ op: 'set', token: 'token-one', field: 'synced', value: { 'p:a': 3, bad: 4 } }],
      signIn('token-one'),
      { ...signIn('token-one'), synced: { 'p:a': 3 } },
    ],
  ])('%s', (_, ops, stored, want) => {
    const once = applyAccountOps(stored, ops);
    expect(once).toEqual(want);
    expect(applyAccountOps(once, ops)).toEqual(want);
    expect(ops.every(isAccountOp)).toBe(true);
  });

  it.each([
    ['a sign-in with no usable token', { op: 'signIn', record: { token: 'x y' } }],
    ['a cursor that is text', { op: 'set', token: 'token-one', field: 'cursor', value: '5' }],
    ['a field of no sign-in', { op: 'set', field: 'cursor', value: 5 }],
    ['another field', { op: 'set', token: 'token-one', field: 'email', value: 'x' }],
  ])('takes %s for no operation', (_, value) => {
    expect(isAccountOp(value)).toBe(false);
  });
});

describe('the stored sign-in', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("is changed through one record for the page's life, however many syncs store it", async () => {
    stubLocalStorage();
    const joined = vi.spyOn(StoreWindow.prototype, 'join');
    await changeAccount([{ op: 'signIn', record: signIn('token-one') }]);
    const changes = Array.from({ length: 200 }, (_, i) =>
      changeAccount([{ op: 'set', token: 'token-one', field: 'cursor', value: i + 1 }]),
    );
    expect(await Promise.all(changes)).toEqual(changes.map(() => true));
    expect(readAccount()?.cursor).toBe(200);
    expect(joined.mock.calls.filter(([record]) => record.key === ACCOUNT_KEY).length).toBeLessThanOrEqual(1);
  });
});
