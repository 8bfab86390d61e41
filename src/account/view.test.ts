import { describe, expect, it } from 'vitest';
import { accountCardHtml } from './view';
import { apiBase } from './client';

const base = { account: null, busy: false, syncing: false, error: null, notice: null, heldBack: null };

describe('accountCardHtml', () => {
  it('signed out: the two inputs and buttons, the error escaped, no notice', () => {
    const out = accountCardHtml({ ...base, error: '<b>no</b>', notice: 'ignored' }).text;
    expect(out).toContain('id="acc-email" autocomplete="username" spellcheck="false"');
    expect(out).toContain('id="acc-pass" autocomplete="current-password" placeholder="At least 10 characters"');
    expect(out).toContain('&lt;b&gt;no&lt;/b&gt;');
    expect(out).not.toContain('ignored');
    expect(out).toMatch(/id="acc-in">Sign in<.*id="acc-up">Create account</s);
    expect(out).toMatch(/rel="noreferrer noopener">privacy policy<\/a>/);
  });

  it('signed in: the e-mail escaped, the notice, and busy buttons disabled', () => {
    const out = accountCardHtml({
      ...base,
      account: { email: '<i>a@b.c</i>', since: 1, cursor: 0 },
      busy: true,
      notice: 'Synced — 1 sent, 0 received.',
    }).text;
    expect(out).toContain('&lt;i&gt;a@b.c&lt;/i&gt;');
    expect(out).not.toContain('<i>');
    expect(out).toContain('class="acc-msg ss-ok" role="status">Synced — 1 sent, 0 received.');
    expect(out).toContain('id="acc-sync" disabled>Syncing…');
    expect(out).toContain('id="acc-out" disabled>Sign out');
    expect(out).toContain('id="acc-del" disabled>Delete account and its server copy');
  });
});

describe('apiBase', () => {
  it.each([
    ['https://api.korvan.example', 'https://api.korvan.example/api'],
    ['http://127.0.0.1:5555', 'http://127.0.0.1:5555/api'],
    ['http://localhost:80', 'http://localhost/api'],
    ['http://api.korvan.example', null],
    ['ftp://api.korvan.example', null],
    ['not an address', null],
  ])('%s', (origin, want) => {
    expect(apiBase(origin)).toBe(want);
  });
});
