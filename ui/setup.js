// The setup card: asks the native side what it finds, starts the install or
// the uninstall, follows the run through its events and offers to open the
// installed program at the end. Four states: ready, work, done, error.
'use strict';

const bridge = window.__KORVAN__;
const $ = (id) => document.getElementById(id);

/** What the card works on. */
let mode = 'install';
let state = 'ready';
let installedAt = '';
let installedFound = false;

/** The pause between "setup:done" and the done state, so the bar lands on 100 first. */
const DONE_PAUSE_MS = 420;

const TEXT = {
  uninstallTagline: 'Remove from this computer',
  uninstallLede: 'This removes KORVAN, its shortcuts and its Windows entry. Your profiles and journal stay where they are.',
  uninstallDone: 'KORVAN has been removed.',
};

/** Bytes as megabytes (1,048,576 bytes) with one decimal: "3.5 MB". */
function fmtMB(bytes) {
  return (bytes / 1048576).toFixed(1) + ' MB';
}

/** Draws a percentage: the bar exactly as given, the figure rounded to a whole number. */
function setPct(p) {
  $('fill').style.width = p + '%';
  $('pct').firstChild.nodeValue = String(Math.round(p));
}

/** Set by each state shown: the action it offers gets the focus, once there is one. */
let focusOwed = false;

/** Switches to the state `next` (ready, work, done or error) and sets the foot buttons. */
function show(next) {
  focusOwed = true;
  state = next;
  for (const s of ['ready', 'work', 'done', 'error']) $('s-' + s).classList.toggle('is-on', s === next);
  document.body.classList.toggle('is-working', next === 'work');
  const go = $('btn-go');
  const cancel = $('btn-cancel');
  go.disabled = false;
  go.classList.remove('danger');
  if (next === 'ready') {
    go.hidden = false;
    if (mode === 'uninstall') {
      go.textContent = 'Uninstall';
      go.classList.add('danger');
    } else {
      go.textContent = installedFound ? 'Reinstall' : 'Install';
    }
    cancel.hidden = false;
    cancel.textContent = 'Cancel';
  } else if (next === 'work') {
    go.hidden = true;
    cancel.hidden = true;
  } else if (next === 'done') {
    go.textContent = 'Open KORVAN';
    go.hidden = !(mode === 'install' && $('opt-launch').checked);
    cancel.hidden = false;
    cancel.textContent = 'Close';
  } else {
    go.hidden = true;
    cancel.hidden = false;
    cancel.textContent = 'Close';
  }
  passFocus();
}

/** Gives an owed focus to the action the state offers: the main button ("Install", "Uninstall", "Open KORVAN"),
 *  else "Close"; unless the user has put it on another control meanwhile. */
function passFocus() {
  if (!focusOwed) return;
  const foot = [$('btn-go'), $('btn-cancel')];
  const active = document.activeElement;
  const own = active === null || active === document.body || foot.includes(active) || active.offsetParent === null;
  if (!own) {
    focusOwed = false;
    return;
  }
  const next = foot.find((b) => !b.hidden);
  if (next === undefined) return;
  focusOwed = false;
  next.focus();
}

/** The controls Tab stops at, in page order: enabled and shown. */
function tabStops() {
  return [...document.querySelectorAll('button, input')].filter((el) => !el.disabled && el.offsetParent !== null);
}

/** Keeps Tab inside the card: past the last control it goes round to the first, and back with Shift,
 *  rather than to a stop on the page itself where nothing shows the focus. */
function cycleTab(e) {
  if (e.key !== 'Tab' || e.altKey || e.ctrlKey || e.metaKey) return;
  const stops = tabStops();
  if (stops.length === 0) return;
  const first = stops[0];
  const last = stops[stops.length - 1];
  const at = stops.indexOf(document.activeElement);
  if (e.shiftKey ? at > 0 : at !== -1 && at < stops.length - 1) return;
  e.preventDefault();
  (e.shiftKey ? last : first).focus();
}

/** Calls a command without waiting for its answer. */
function fire(cmd, args) {
  bridge.invoke(cmd, args).catch(() => {});
}

function drawTicks() {
  const ns = 'http://www.w3.org/2000/svg';
  const g = document.querySelector('.d-ticks');
  for (let i = 0; i < 12; i++) {
    const a = ((30 * i - 90) * Math.PI) / 180;
    const line = document.createElementNS(ns, 'line');
    line.setAttribute('x1', (50 + 41 * Math.cos(a)).toFixed(1));
    line.setAttribute('y1', (50 + 41 * Math.sin(a)).toFixed(1));
    line.setAttribute('x2', (50 + 46 * Math.cos(a)).toFixed(1));
    line.setAttribute('y2', (50 + 46 * Math.sin(a)).toFixed(1));
    g.appendChild(line);
  }
}

/** Fills the card in from the probe. */
async function boot() {
  const probe = await bridge.invoke('probe', {});
  mode = probe.mode;
  const found = typeof probe.installed_at === 'string' && probe.installed_at !== '';
  installedAt = found ? probe.installed_at : probe.default_dir;
  $('ver').textContent = 'v' + probe.version;
  $('dir').value = installedAt;
  $('size-note').textContent = fmtMB(probe.payload_bytes) + ' on disk · per-user install';
  // A run without its log still runs, but the user is told there will be none.
  if (typeof probe.log_problem === 'string' && probe.log_problem !== '') $('foot-note').textContent = 'No setup log: ' + probe.log_problem;
  if (mode === 'uninstall') {
    $('tagline').textContent = TEXT.uninstallTagline;
    $('ready-lede').textContent = TEXT.uninstallLede;
    $('done-lede').textContent = TEXT.uninstallDone;
    $('size-note').textContent = '';
    $('row-desktop').hidden = true;
    $('row-launch').hidden = true;
    $('btn-dir').hidden = true;
  } else if (probe.installed_at != null) {
    installedFound = true;
    $('ready-lede').textContent = 'Version ' + (probe.installed_version ?? '—') + ' is already installed here. Continuing replaces it.';
  }
  show('ready');
}

function onGo() {
  if (state === 'done') {
    fire('launch', { dir: installedAt });
    fire('quit', {});
    return;
  }
  if (state !== 'ready') return;
  setPct(0);
  $('step').textContent = mode === 'uninstall' ? 'Starting' : 'Preparing';
  show('work');
  if (mode === 'uninstall') fire('uninstall', {});
  else fire('install', { dir: $('dir').value, desktop: $('opt-desktop').checked });
}

async function onPickDir() {
  const chosen = await bridge.invoke('pick_dir', { current: $('dir').value }).catch(() => null);
  if (typeof chosen === 'string' && chosen !== '') $('dir').value = chosen;
}

function start() {
  drawTicks();
  bridge.listen('setup:progress', ({ payload }) => {
    setPct(payload.pct);
    $('step').textContent = payload.step;
  });
  bridge.listen('setup:done', ({ payload }) => {
    const said = typeof payload === 'string' && payload !== '';
    // After an uninstall the text says what stays, when anything does: then nothing is "removed".
    if (mode === 'uninstall') $('done-lede').textContent = said ? payload : TEXT.uninstallDone;
    else if (said) installedAt = payload;
    setPct(100);
    $('done-where').textContent = mode === 'install' ? installedAt : '';
    setTimeout(() => show('done'), DONE_PAUSE_MS);
  });
  bridge.listen('setup:error', ({ payload }) => {
    $('err').textContent = String(payload);
    show('error');
  });
  $('btn-go').addEventListener('click', onGo);
  $('btn-dir').addEventListener('click', onPickDir);
  $('btn-cancel').addEventListener('click', () => fire('quit', {}));
  $('btn-close').addEventListener('click', () => fire('quit', {}));
  $('btn-min').addEventListener('click', () => bridge.window('minimize').catch(() => {}));
  document.addEventListener('keydown', cycleTab);
  boot();
}

start();
