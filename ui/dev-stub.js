// A stand-in for the setup program's bridge, for viewing the card in an
// ordinary browser: made-up answers and a simulated run. Inside the setup
// program the real bridge is already there and this file does nothing.
// The query chooses the case: ?mode=uninstall, ?installed=1.5.2, ?fail=1,
// ?manual=1 (no simulated run: window.__KORVAN_STUB__.emit drives the card).
(function () {
  'use strict';
  if (window.__KORVAN__) return;
  const q = new URLSearchParams(location.search);
  const listeners = new Map();
  const calls = [];
  const emit = (event, payload) => {
    for (const fn of listeners.get(event) || []) fn({ event, payload });
  };
  const later = (ms, fn) => setTimeout(fn, ms);

  function simulate(steps, last) {
    let t = 0;
    for (const [pct, step] of steps) later((t += 180), () => emit('setup:progress', { pct, step }));
    later(t + 180, last);
  }

  function installRun(dir, desktop) {
    const steps = [
      [2, 'Unpacking'],
      [6, 'Preparing the folder'],
    ];
    for (let written = 1; written <= 6; written++) steps.push([10 + (58 * written) / 6, 'Writing KORVAN']);
    steps.push([72, 'Installing the uninstaller'], [82, 'Start Menu shortcut']);
    if (desktop) steps.push([88, 'Desktop shortcut']);
    steps.push([93, 'Registering with Windows'], [97, 'Verifying']);
    if (q.get('fail')) {
      simulate(steps.slice(0, 5), () => emit('setup:error', 'cannot write ' + dir + '/korvan.exe: Text file busy (os error 26)'));
      return;
    }
    steps.push([100, 'Done']);
    simulate(steps, () => emit('setup:done', dir.trim()));
  }

  function uninstallRun() {
    const steps = [
      [10, 'Closing KORVAN'],
      [30, 'Removing shortcuts'],
      [55, 'Removing the registry entry'],
      [75, 'Removing files'],
      [95, 'Cleaning up'],
      [100, 'Done'],
    ];
    simulate(steps, () => emit('setup:done', ''));
  }

  // The version is package.json's, read from the repository folder this card
  // sits in (serve that folder and open ui/index.html).
  const packageVersion = () =>
    fetch(new URL('../package.json', location.href)).then((r) =>
      r.ok
        ? r.json().then((p) => String(p.version))
        : Promise.reject('the stub reads the version from ../package.json: serve the repository folder'),
    );

  const answers = {
    probe: async () => ({
      version: await packageVersion(),
      default_dir: '/home/you/.local/share/KORVAN',
      installed_at: q.get('installed') ? '/home/you/.local/share/KORVAN' : null,
      installed_version: q.get('installed') || null,
      payload_bytes: 3705344,
      mode: q.get('mode') === 'uninstall' ? 'uninstall' : 'install',
      log_problem: null,
    }),
    pick_dir: ({ current }) => (q.get('pick') === 'cancel' ? null : current.replace(/\/?$/, '') + '-chosen'),
    install: ({ dir, desktop }) => {
      if (!q.get('manual')) installRun(dir, desktop);
      return null;
    },
    uninstall: () => {
      if (!q.get('manual')) uninstallRun();
      return null;
    },
    launch: () => null,
    quit: () => null,
  };

  window.__KORVAN_STUB__ = { calls, emit };
  window.__KORVAN__ = Object.freeze({
    label: 'main',
    invoke: (cmd, args = {}) => {
      calls.push({ cmd, args });
      const answer = answers[cmd];
      return answer ? Promise.resolve(answer(args)) : Promise.reject('command ' + cmd + ' not found');
    },
    listen: (event, fn) => {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(fn);
      return () => listeners.get(event).delete(fn);
    },
    window: (op) => {
      calls.push({ window: op });
      return Promise.resolve(null);
    },
  });
})();
