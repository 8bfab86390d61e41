// An account and sync service on 127.0.0.1 for the browser tests, speaking
// the page's protocol under /api: sign-up and sign-in with salted scrypt
// password hashes, random bearer tokens kept only as SHA-256 hashes, and a
// sync whose cursor is a per-row sequence number on the millisecond scale.
// A received record replaces the row held when the page's own version order
// puts it after that row (the page's module, loaded here); a record that loses
// to the row held is answered with that row, so the device converges. Switches make it fail, delay, drop connections or answer 401.
// Test tooling only: every state lives in memory.
import { createHash, randomBytes, scryptSync, timingSafeEqual } from 'node:crypto';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { importPageModule } from './pageModule.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const sha256 = (text) => createHash('sha256').update(text).digest('hex');

function hashPassword(password, salt = randomBytes(16)) {
  return { salt: salt.toString('hex'), hash: scryptSync(password, salt, 32).toString('hex') };
}
function passwordMatches(password, { salt, hash }) {
  const got = scryptSync(password, Buffer.from(salt, 'hex'), 32);
  return timingSafeEqual(got, Buffer.from(hash, 'hex'));
}

/**
 * Starts the service; resolves to {url, hostsFile, requests, switches, ...}.
 * switches (change them at any time):
 *   pageSize: records per sync answer (default 50)
 *   delayMs: every answer waits this long; delayFor(path) picks per path
 *   hold: every answer (true), or those that hold(path, request) picks (the
 *     request as `requests` lists it, its bearer header included), waits until
 *     release() is called, however long that takes
 *   failStatus / failPaths: answer this status (with an error body) on those paths ('*' for all)
 *   down: drop every connection without an answer
 *   expire: every authenticated call answers 401
 *   alwaysMore: sync answers always say more is waiting
 *   fault: a sync answered 200 with what a broken front or service sends:
 *     'html' (a network's sign-in page), 'broken' (cut-off JSON), 'empty' ({}),
 *     'notList' (records an object), 'future' (a cursor past the year 2200),
 *     'endless' (more, with one new record and the cursor sent, every time),
 *     'tooMany' (20,001 records), 'tooManyBytes' (a 17 MiB body),
 *     'junk' (the answer's records after a null entry and one without an id),
 *     'unapplied' (the sent records dropped unread: applied 0),
 *     'backwards' (the answer's cursor lower than the one sent). Only
 *     'future', 'endless', 'junk' and 'backwards' reach the service's rows; the others are
 *     a front that never passes the request on or drops what it carries.
 */
export async function startSyncServer(switches = {}) {
  const { compareVersions, recordVersion } = await importPageModule('src/profiles/versionOrder.ts');
  const sw = {
    pageSize: 50,
    delayMs: 0,
    failStatus: 0,
    failPaths: ['*'],
    down: false,
    expire: false,
    alwaysMore: false,
    fault: null,
    hold: false,
    ...switches,
  };
  let endless = 0;
  const users = new Map(); // email -> {email, pass, rows: Map(id -> row), seq}
  const tokens = new Map(); // sha256(token) -> email
  const requests = [];
  const inFlight = { now: 0, max: 0 };
  const pending = new Set(); // answers held back by a delay: {timer, res}

  const issueToken = (email) => {
    const token = randomBytes(24).toString('base64url');
    tokens.set(sha256(token), email);
    return token;
  };
  const nextSeq = (user) => (user.seq = Math.max(user.seq + 1, Date.now()));

  /** Applies one record to the account's rows; answers whether it was applied. */
  function apply(user, r, writes) {
    if (!r || r.kind !== 'profile' || typeof r.id !== 'string' || !r.id) return false;
    const time = typeof r.updatedAt === 'number' ? r.updatedAt : 0;
    const row = user.rows.get(r.id);
    const deletion = typeof r.deletedAt === 'number' && r.deletedAt !== 0;
    if (!deletion && !(r.payload && typeof r.payload === 'object')) return false;
    if (row && compareVersions(recordVersion(r), recordVersion(row)) <= 0) return false;
    const stored = deletion
      ? { kind: 'profile', id: r.id, updatedAt: r.deletedAt, deletedAt: r.deletedAt, payload: null }
      : { kind: 'profile', id: r.id, updatedAt: time, payload: r.payload };
    user.rows.set(r.id, { ...stored, seq: nextSeq(user) });
    writes.add(r.id);
    return true;
  }

  function sync(user, body) {
    const since = typeof body.since === 'number' ? body.since : 0;
    const incoming = Array.isArray(body.records) ? body.records : [];
    const writes = new Set();
    const lost = new Set();
    let applied = 0;
    for (const r of incoming) {
      if (apply(user, r, writes)) applied++;
      else if (typeof r?.id === 'string' && user.rows.has(r.id)) lost.add(r.id);
    }
    const rows = [...user.rows.values()].sort((a, b) => a.seq - b.seq);
    // What changed since the cursor, without this request's own writes; rows that beat a sent record go back too.
    const due = rows.filter((row) => (row.seq > since && !writes.has(row.id)) || (lost.has(row.id) && !writes.has(row.id)));
    const page = due.slice(0, sw.pageSize);
    const more = sw.alwaysMore || due.length > page.length;
    const top = rows.length ? rows[rows.length - 1].seq : 0;
    const cursor = more && page.length ? Math.max(since, page[page.length - 1].seq) : Math.max(since, top);
    const records = page.map(({ seq: _seq, ...record }) => record);
    return { records, cursor, more, applied };
  }

  /** A sync answered as the `fault` switch says. */
  function sendFault(send, user, body) {
    const json = (answer) => send(200, undefined, { type: 'application/json', body: answer });
    const deletion = (n) => ({ kind: 'profile', id: `p-junk-${n}`, updatedAt: 1, deletedAt: 1, payload: null });
    switch (sw.fault) {
      case 'html':
        return send(200, undefined, {
          type: 'text/html',
          body: '<!doctype html><title>Guest Wi-Fi</title><p>Accept the terms to go online.</p>',
        });
      case 'broken':
        return json('{"records": [{"kind": "profile", "id": "p-x"');
      case 'empty':
        return json('{}');
      case 'notList':
        return json(JSON.stringify({ records: { 'p-x': {} }, cursor: Date.now(), more: false, applied: 0 }));
      case 'future':
        return send(200, { ...sync(user, body), cursor: Date.UTC(2200, 0, 1) + 1 });
      case 'junk': {
        const answer = sync(user, body);
        return send(200, { ...answer, records: [null, { kind: 'profile', updatedAt: 1, payload: null }, ...answer.records] });
      }
      case 'unapplied':
        return send(200, sync(user, { ...body, records: [] }));
      case 'backwards': {
        const since = typeof body.since === 'number' ? body.since : 0;
        return send(200, { ...sync(user, body), cursor: Math.max(0, since - 1) });
      }
      case 'endless': {
        const answer = sync(user, body);
        const n = ++endless;
        const record = {
          kind: 'profile',
          id: `p-endless-${n}`,
          updatedAt: n,
          payload: { name: `Endless ${n}`, lagnaSign: 0, moonSign: 0 },
        };
        const since = typeof body.since === 'number' ? body.since : 0;
        return send(200, { ...answer, records: [...answer.records, record], cursor: since, more: true });
      }
      case 'tooMany':
        return send(200, { records: Array.from({ length: 20_001 }, (_, n) => deletion(n)), cursor: Date.now(), more: false, applied: 0 });
      case 'tooManyBytes':
        return json(`{"records": [], "cursor": ${Date.now()}, "more": false, "applied": 0${' '.repeat(17 * 2 ** 20)}}`);
      default:
        return send(500, { error: 'bad_switch', message: `No fault ${sw.fault}.` });
    }
  }

  const server = createServer((req, res) => {
    if (sw.down) {
      req.socket.destroy();
      return;
    }
    const origin = req.headers.origin ?? '*';
    const cors = {
      'access-control-allow-origin': origin,
      'access-control-allow-headers': 'content-type, authorization',
      'access-control-allow-methods': 'POST, DELETE',
      vary: 'origin',
    };
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors).end();
      return;
    }
    let text = '';
    req.on('data', (c) => (text += c));
    req.on('end', () => {
      const path = new URL(req.url, 'http://127.0.0.1').pathname;
      let body;
      try {
        body = text ? JSON.parse(text) : {};
      } catch {
        body = null;
      }
      const auth = req.headers.authorization ?? null;
      const entry = { method: req.method, path, body, auth, origin: req.headers.origin, at: Date.now() };
      requests.push(entry);
      const send = (status, answer, raw) => {
        const delay = typeof sw.delayFor === 'function' ? (sw.delayFor(path) ?? sw.delayMs) : sw.delayMs;
        inFlight.now++;
        inFlight.max = Math.max(inFlight.max, inFlight.now);
        const held = { res };
        pending.add(held);
        const reply = () => {
          pending.delete(held);
          inFlight.now--;
          if (res.destroyed) return;
          entry.status = status;
          if (raw) res.writeHead(status, { ...cors, 'content-type': raw.type }).end(raw.body);
          else
            res.writeHead(status, { ...cors, 'content-type': 'application/json' }).end(answer === undefined ? '' : JSON.stringify(answer));
        };
        if (sw.hold === true || (typeof sw.hold === 'function' && sw.hold(path, entry))) held.release = reply;
        else held.timer = setTimeout(reply, delay);
      };
      if (sw.failStatus && (sw.failPaths.includes('*') || sw.failPaths.includes(path))) {
        send(sw.failStatus, sw.failBody ?? { error: 'unavailable', message: 'The service is resting.' });
        return;
      }
      if (body === null) return send(400, { error: 'bad_request', message: 'That was not JSON.' });
      const userOf = () => {
        const m = /^Bearer (\S+)$/.exec(auth ?? '');
        const email = m ? tokens.get(sha256(m[1])) : undefined;
        return email && !sw.expire ? users.get(email) : undefined;
      };
      if (req.method === 'POST' && (path === '/api/signup' || path === '/api/signin')) {
        const email = typeof body.email === 'string' ? body.email : '';
        const password = typeof body.password === 'string' ? body.password : '';
        if (!email.includes('@') || password.length < 10)
          return send(400, { error: 'bad_request', message: 'Email and password, please.' });
        if (path === '/api/signup') {
          if (users.has(email)) return send(409, { error: 'taken', message: 'That email already has an account.' });
          users.set(email, { email, pass: hashPassword(password), rows: new Map(), seq: 0 });
        } else {
          const user = users.get(email);
          if (!user || !passwordMatches(password, user.pass)) return send(401, { error: 'bad_login', message: 'Wrong email or password.' });
        }
        return send(200, { token: issueToken(email), user: { email } });
      }
      const user = userOf();
      if (!user) return send(401, { error: 'unauthorized', message: 'Sign in again.' });
      if (req.method === 'POST' && path === '/api/signout') {
        tokens.delete(sha256(auth.slice(7)));
        return send(200, {});
      }
      if (req.method === 'DELETE' && path === '/api/account') {
        users.delete(user.email);
        for (const [hash, email] of tokens) if (email === user.email) tokens.delete(hash);
        return send(200, {});
      }
      if (req.method === 'POST' && path === '/api/sync') return sw.fault ? sendFault(send, user, body) : send(200, sync(user, body));
      send(404, { error: 'not_found', message: 'No such path.' });
    });
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const url = `http://127.0.0.1:${server.address().port}`;
  const base = JSON.parse(readFileSync(join(root, 'config', 'hosts.json'), 'utf8'));
  const hostsFile = join(mkdtempSync(join(tmpdir(), 'korvan-hosts-')), 'hosts.json');
  writeFileSync(hostsFile, JSON.stringify({ ...base, api: url }));
  return {
    url,
    hostsFile,
    requests,
    switches: sw,
    inFlight,
    /** Makes an account directly and answers a fresh token for it. */
    createAccount(email, password = 'correct horse battery') {
      if (!users.has(email)) users.set(email, { email, pass: hashPassword(password), rows: new Map(), seq: 0 });
      return issueToken(email);
    },
    /** The account's rows as {id -> record}, deletions included. */
    rows(email) {
      const user = users.get(email);
      return user ? Object.fromEntries([...user.rows].map(([id, { seq: _seq, ...r }]) => [id, r])) : null;
    },
    /** Puts records on the account as if another device had sent them. */
    put(email, records) {
      const user = users.get(email);
      for (const r of records) apply(user, r, new Set());
    },
    /** Sends the answers that `hold` kept back, and holds no more. */
    release() {
      sw.hold = false;
      for (const held of [...pending]) held.release?.();
    },
    hasAccount: (email) => users.has(email),
    tokenCount: () => tokens.size,
    /** Every stored token hash (the tests check no token is kept in clear). */
    tokenHashes: () => [...tokens.keys()],
    reset() {
      Object.assign(sw, {
        delayMs: 0,
        delayFor: undefined,
        failStatus: 0,
        failPaths: ['*'],
        failBody: undefined,
        down: false,
        expire: false,
        alwaysMore: false,
        fault: null,
        hold: false,
        pageSize: 50,
      });
      requests.length = 0;
      // Answers still held back from the last test are dropped, unanswered.
      for (const held of pending) {
        clearTimeout(held.timer);
        held.res.destroy();
      }
      pending.clear();
      inFlight.now = 0;
      inFlight.max = 0;
    },
    close: () =>
      new Promise((ok) => {
        server.closeAllConnections?.();
        server.close(() => ok());
      }),
  };
}
