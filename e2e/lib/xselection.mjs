// X selections over the X protocol itself: who owns one, which the X tools the
// tests have (xprop, xdotool, xwininfo) cannot tell (a tray host's window exists a
// moment before the host owns the tray selection that makes it a notification
// area), and a selection held by the test, to stand in for a tray host.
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
 * A connection to local display `display`, without authorisation, as the tests'
 * own Xvfb (started without -auth) accepts: {socket, next, idBase, root}.
 */
async function connectX(display) {
  const socket = connect(socketPath(display));
  try {
    const next = reader(socket);
    // Set-up: little-endian, protocol 11.0, no authorisation.
    const setup = Buffer.alloc(12);
    setup.write('l', 0, 'latin1');
    setup.writeUInt16LE(11, 2);
    socket.write(setup);
    const head = await next(8);
    const data = await next(head.readUInt16LE(6) * 4);
    if (head[0] !== 1) throw new Error(`the X server refused the connection (status ${head[0]})`);
    // The first screen's root follows the vendor string and the pixmap formats.
    const vendorLength = data.readUInt16LE(16);
    const formats = data[21];
    const root = data.readUInt32LE(32 + vendorLength + pad4(vendorLength) + 8 * formats);
    return { socket, next, idBase: data.readUInt32LE(4), root };
  } catch (e) {
    socket.destroy();
    throw e;
  }
}

/** The atom named `name`, made if it does not exist. */
async function internAtom({ socket, next }, name) {
  const bytes = Buffer.from(name, 'latin1');
  const intern = Buffer.alloc(8 + bytes.length + pad4(bytes.length));
  intern[0] = 16; // InternAtom; only-if-exists stays 0, so the atom always comes back
  intern.writeUInt16LE(intern.length / 4, 2);
  intern.writeUInt16LE(bytes.length, 4);
  bytes.copy(intern, 8);
  socket.write(intern);
  return (await reply(next, `InternAtom ${name}`)).readUInt32LE(8);
}

/** The window that owns selection `name` on `display`, 0 when none does. */
export async function selectionOwner(display, name) {
  const x = await connectX(display);
  try {
    const atom = await internAtom(x, name);
    const owner = Buffer.alloc(8);
    owner[0] = 23; // GetSelectionOwner
    owner.writeUInt16LE(2, 2);
    owner.writeUInt32LE(atom, 4);
    x.socket.write(owner);
    return (await reply(x.next, `GetSelectionOwner ${name}`)).readUInt32LE(8);
  } finally {
    x.socket.destroy();
  }
}

/**
 * Takes selection `name` on `display` with a window of the test's own that answers
 * nothing: a host that owns the selection but does not act. Resolves to
 * {window, messages, close()}; `messages` gathers, as they come, the client
 * messages sent to the window as {type: atom name, data: its five 32-bit values}.
 * @param types the message types to name; others are gathered with type null
 */
export async function holdSelection(display, name, types = []) {
  const x = await connectX(display);
  try {
    const atom = await internAtom(x, name);
    const named = new Map();
    for (const t of types) named.set(await internAtom(x, t), t);
    const window = x.idBase + 1;
    const create = Buffer.alloc(32);
    create[0] = 1; // CreateWindow, depth copied from the parent
    create.writeUInt16LE(8, 2);
    create.writeUInt32LE(window, 4);
    create.writeUInt32LE(x.root, 8);
    create.writeUInt16LE(1, 16); // 1 x 1
    create.writeUInt16LE(1, 18);
    create.writeUInt16LE(2, 22); // InputOnly, the parent's visual, no values
    const own = Buffer.alloc(16);
    own[0] = 22; // SetSelectionOwner, at the current time
    own.writeUInt16LE(4, 2);
    own.writeUInt32LE(window, 4);
    own.writeUInt32LE(atom, 8);
    x.socket.write(Buffer.concat([create, own]));
    const messages = [];
    let closed = false;
    (async () => {
      // Nothing asked after the set-up has a reply: what comes is events and errors, 32 bytes each.
      while (!closed) {
        const ev = await x.next(32).catch(() => null);
        if (!ev) return;
        if (ev[0] === 0) throw new Error(`X error ${ev[1]} holding ${name}`);
        if ((ev[0] & 0x7f) !== 33 || ev[1] !== 32) continue; // ClientMessage of 32-bit values
        const type = named.get(ev.readUInt32LE(8)) ?? null;
        messages.push({ type, data: [0, 1, 2, 3, 4].map((i) => ev.readUInt32LE(12 + 4 * i)) });
      }
    })().catch((e) => messages.push({ error: e.message }));
    return {
      window,
      messages,
      close() {
        closed = true;
        x.socket.destroy();
      },
    };
  } catch (e) {
    x.socket.destroy();
    throw e;
  }
}
