// The page's own main-thread work in a Chromium trace, apart from the test
// harness's: the fake clock and every evaluate run in the page's main thread
// too, so a thread-time counter charges their cost to the page.
//   script: CPU-profile samples whose stack holds a frame of the page's own
//     bundle (native work it calls, such as parsing markup it sets or a layout
//     it forces, is sampled under that stack; a GC sample goes with the sample
//     before it, as the allocation that set it off);
//   render: the frame lifecycle the browser runs outside any script, in the
//     frames where something changed (a frame that only answers the
//     harness's frame request is the harness's).
// Samples are wall-clock intervals; each is scaled by the CPU share of the
// innermost traced event it falls in, so that a busy machine's preemption
// does not count.

/** Categories that give the timeline events and the sampled stacks. */
export const TRACE_CATEGORIES = [
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'disabled-by-default-v8.cpu_profiler',
  'disabled-by-default-v8.cpu_profiler.hires',
];

/** Frame lifecycle steps; nested ones (Paint in Paint, UpdateLayer in Commit) count once, through the outer. */
const LIFECYCLE = new Set([
  'UpdateLayoutTree',
  'Layout',
  'PrePaint',
  'Paint',
  'Layerize',
  'Commit',
  'UpdateLayerTree',
  'IntersectionObserverController::computeIntersections',
]);
/** Steps that mean something on the page changed; a frame with none of them only answers a frame request. */
const CHANGED = new Set(['UpdateLayoutTree', 'Layout', 'Paint']);
const NOT_JS = new Set(['(root)', '(program)', '(idle)', '(garbage collector)']);

/**
 * The page's work between two console.timeStamp marks of the trace.
 * trace: the buffer or text Browser.stopTracing gives; origin: the page's
 * origin, whose /assets/*.js are the page's own code.
 * Returns {scriptMs, renderMs, harnessScriptMs} in CPU ms; harnessScriptMs is
 * the sampled script that is not the page's (the harness's share).
 */
export function pageWork(trace, { origin, from, to }) {
  const events = JSON.parse(String(trace)).traceEvents;
  const pageUrl = (url) => typeof url === 'string' && url.startsWith(origin) && /\/assets\/[^/?#]+\.js(?:$|[?#])/.test(url);

  const pid = events.find((e) => e.name === 'TracingStartedInBrowser')?.args.data.frames.find((f) => f.url.startsWith(origin))?.processId;
  const tid = events.find((e) => e.pid === pid && e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain')?.tid;
  if (tid === undefined) throw new Error(`trace: no renderer main thread for ${origin}`);
  const onMain = events.filter((e) => e.pid === pid && e.tid === tid);
  const mark = (message, after = -Infinity) =>
    onMain.find((e) => e.name === 'TimeStamp' && e.args?.data?.message === message && e.ts > after)?.ts;
  const t0 = mark(from);
  const t1 = mark(to, t0);
  if (t0 === undefined || t1 === undefined) throw new Error(`trace: marks ${from} / ${to} missing`);

  const complete = onMain.filter((e) => e.ph === 'X' && e.dur > 0).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const tasks = outermost(complete.filter((e) => e.name === 'RunTask'));
  const cpuShare = (e) => (e && e.tdur !== undefined ? Math.min(1, e.tdur / e.dur) : 1);

  const samples = readSamples(events, onMain, pid);
  if (!samples.length || samples[0].ts > t0) throw new Error('trace: the sampler started after the first mark');
  if (samples[samples.length - 1].ts < t1) throw new Error('trace: the samples end before the last mark');
  const nodeKind = new Map();
  const kindOf = (node, nodes) => {
    if (nodeKind.has(node)) return nodeKind.get(node);
    let kind;
    if (node.callFrame.functionName === '(garbage collector)') kind = 'gc';
    else if (pageUrl(node.callFrame.url)) kind = 'page';
    else {
      const parent = nodes.get(node.parent);
      const up = parent ? kindOf(parent, nodes) : 'none';
      kind = up === 'page' ? 'page' : up === 'js' || !NOT_JS.has(node.callFrame.functionName) ? 'js' : 'none';
    }
    nodeKind.set(node, kind);
    return kind;
  };

  let scriptUs = 0;
  let harnessUs = 0;
  let prev = 'none';
  // the events open at a sample's time, innermost last (samples and events both in time order)
  const open = [];
  let next = 0;
  const kinds = [];
  for (let i = 0; i < samples.length; i++) {
    const s = samples[i];
    let kind = kindOf(s.node, s.nodes);
    if (kind === 'gc') kind = prev;
    kinds.push(kind);
    prev = kind;
    const end = samples[i + 1]?.ts ?? s.ts;
    const span = Math.min(end, t1) - Math.max(s.ts, t0);
    if (span <= 0 || kind === 'none') continue;
    const ends = (e) => e.ts + e.dur <= s.ts;
    for (; next < complete.length && complete[next].ts <= s.ts; next++) {
      while (open.length && open[open.length - 1].ts + open[open.length - 1].dur <= complete[next].ts) open.pop();
      open.push(complete[next]);
    }
    while (open.length && ends(open[open.length - 1])) open.pop();
    const share = cpuShare(open.findLast((e) => e.tdur !== undefined));
    if (kind === 'page') scriptUs += span * share;
    else harnessUs += span * share;
  }

  // A lifecycle step with script on the stack (a forced layout) is already in the script's samples.
  const sampleAt = (ts) => {
    let lo = 0;
    let hi = samples.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (samples[mid].ts <= ts) lo = mid + 1;
      else hi = mid;
    }
    return lo; // first sample after ts
  };
  const inScript = (e) => {
    const first = sampleAt(e.ts);
    const after = sampleAt(e.ts + e.dur);
    for (let i = first; i < after; i++) if (kinds[i] !== 'none') return true;
    const task = tasks.find((t) => t.ts <= e.ts && e.ts + e.dur <= t.ts + t.dur);
    const before = samples[first - 1];
    const next = samples[after];
    const within = (s) => s && task && s.ts >= task.ts && s.ts <= task.ts + task.dur;
    return within(before) && within(next) && kinds[first - 1] !== 'none' && kinds[after] !== 'none';
  };
  const steps = outermost(onMain.filter((e) => e.ph === 'X' && LIFECYCLE.has(e.name) && e.ts >= t0 && e.ts + e.dur <= t1));
  const frames = new Map();
  for (const e of steps) {
    if (inScript(e)) continue;
    const task = tasks.find((t) => t.ts <= e.ts && e.ts + e.dur <= t.ts + t.dur) ?? e;
    if (!frames.has(task)) frames.set(task, []);
    frames.get(task).push(e);
  }
  let renderUs = 0;
  for (const frame of frames.values()) {
    if (!frame.some((e) => CHANGED.has(e.name))) continue;
    for (const e of frame) renderUs += e.tdur ?? e.dur;
  }
  return { scriptMs: scriptUs / 1000, renderMs: renderUs / 1000, harnessScriptMs: harnessUs / 1000 };
}

/** Complete events not inside another of the list, in time order. */
function outermost(list) {
  const sorted = [...list].sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const out = [];
  for (const e of sorted) {
    const last = out[out.length - 1];
    if (!last || e.ts >= last.ts + last.dur) out.push(e);
  }
  return out;
}

/** The main thread's CPU-profile samples in time order: {ts, node, nodes}. */
function readSamples(events, onMain, pid) {
  const samples = [];
  for (const profile of onMain.filter((e) => e.name === 'Profile')) {
    const nodes = new Map();
    let ts = profile.args.data.startTime;
    const chunks = events.filter((e) => e.pid === pid && e.name === 'ProfileChunk' && e.id === profile.id).sort((a, b) => a.ts - b.ts);
    for (const chunk of chunks) {
      const data = chunk.args.data;
      for (const node of data.cpuProfile?.nodes ?? []) nodes.set(node.id, node);
      const ids = data.cpuProfile?.samples ?? [];
      const deltas = data.timeDeltas ?? [];
      for (let i = 0; i < ids.length; i++) {
        ts += deltas[i] ?? 0;
        samples.push({ ts, id: ids[i], nodes });
      }
    }
  }
  for (const s of samples) s.node = s.nodes.get(s.id);
  return samples.filter((s) => s.node).sort((a, b) => a.ts - b.ts);
}
