// Who owns an X selection, asked over the X protocol itself: the X tools the tests
// have (xprop, xdotool, xwininfo) cannot tell, and a tray host's window exists a
// moment before the host owns the tray selection that makes it a notification area.
import { connect } from 'node:net';

const pad4 = (n) => (4 - (n % 4)) % 4;

/** The socket of local display `display` (":N" or ":N.S"). */
function socketPath(display) {
  const m = /^:(\d+)(?:\.\d+)?$/.exec(display ?? '');
  if (!m) throw new Error(`not a local display: ${display}`);
  return `/tmp/.X11-unix/X${m[1]}`;
}

/** Reads replies off `socket`: next(n) resolves to the next n bytes. */
function reader(socket) {
  let buf = Buffer.alloc(0);
  let want = null;
  let failure = null;
  const settle = () => {
    if (!want) return;
    if (buf.length >= want.n) {
      const chunk = buf.subarray(0, want.n);
      buf = buf.subarray(want.n);
      const { ok } = want;
      want = null;
      ok(chunk);
    } else if (failure) {
      const { fail } = want;
      want = null;
      fail(failure);
    }
  };
  socket.on('data', (d) => {
    buf = Buffer.concat([buf, d]);
    settle();
  });
  const end = (e) => {
    failure ??= e ?? new Error('the X server closed the connection');
    settle();
  };
  socket.on('error', end);
  socket.on('close', () => end());
  return (n) =>
    new Promise((ok, fail) => {
      want = { n, ok, fail };
      settle();
    });
}

/** A 32-byte reply to the last request; throws on an X error. */
async function reply(next, what) {
  const r = await next(32);
  if (r[0] === 0) throw new Error(`X error ${r[1]} on ${what}`);
  const extra = r.readUInt32LE(4) * 4;
  if (extra) await next(extra);
  return r;
}

/**
 * The window that owns selection `name` on `display`, 0 when none does. Connects
 * without authorisation, as the tests' own Xvfb (started without -auth) accepts.
 */
export async function selectionOwner(display, name) {
  const socket = connect(socketPath(display));
  try {
    const next = reader(socket);
    // Set-up: little-endian, protocol 11.0, no authorisation.
    const setup = Buffer.alloc(12);
    setup.write('l', 0, 'latin1');
    setup.writeUInt16LE(11, 2);
    socket.write(setup);
    const head = await next(8);
    await next(head.readUInt16LE(6) * 4);
    if (head[0] !== 1) throw new Error(`the X server refused the connection (status ${head[0]})`);

    const bytes = Buffer.from(name, 'latin1');
    const intern = Buffer.alloc(8 + bytes.length + pad4(bytes.length));
    intern[0] = 16; // InternAtom; only-if-exists stays 0, so the atom always comes back
    intern.writeUInt16LE(intern.length / 4, 2);
    intern.writeUInt16LE(bytes.length, 4);
    bytes.copy(intern, 8);
    socket.write(intern);
    const atom = (await reply(next, `InternAtom ${name}`)).readUInt32LE(8);

    const owner = Buffer.alloc(8);
    owner[0] = 23; // GetSelectionOwner
    owner.writeUInt16LE(2, 2);
    owner.writeUInt32LE(atom, 4);
    socket.write(owner);
    return (await reply(next, `GetSelectionOwner ${name}`)).readUInt32LE(8);
  } finally {
    socket.destroy();
  }
}
