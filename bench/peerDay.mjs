// The yardstick the page's figures are read against on a shared machine: an
// independent ephemeris library (the one the accuracy tests check against)
// computing one day's panchang in the same browser, in a fresh page each
// time, its library loaded but its code not yet run, as the page's is on
// navigation: sunrise, sunset and the next sunrise at the place, the sidereal
// Sun and Moon at sunrise, and the end of the tithi, nakshatra, yoga and
// karana running then, each found by bisection to a second.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { newContext, startServer } from '../e2e/lib/browser.mjs';

const library = join(resolve(dirname(fileURLToPath(import.meta.url)), '..'), 'node_modules', 'swisseph-wasm');

/** In the page: the library loaded and initialised, untimed. */
async function loadPeer() {
  const { default: SwissEph } = await import('/src/swisseph.js');
  const swe = new SwissEph();
  await swe.initSwissEph();
  window.__peer = swe;
}

/** In the page: one day's panchang at a place, timed (ms). */
function peerDay([jd0, lat, lon]) {
  const swe = window.__peer;
  const t0 = performance.now();
  swe.set_sid_mode(swe.SE_SIDM_LAHIRI, 0, 0);
  const sid = swe.SEFLG_SWIEPH | swe.SEFLG_SIDEREAL;
  const geo = [lon, lat, 0];
  const event = (jd, what) => swe.rise_trans(jd, swe.SE_SUN, '', swe.SEFLG_SWIEPH, what, geo, 1013.25, 15)?.[0] ?? NaN;
  const sunrise = event(jd0, swe.SE_CALC_RISE);
  const sunset = event(sunrise, swe.SE_CALC_SET);
  const next = event(sunset, swe.SE_CALC_RISE);
  const lons = (jd) => [swe.calc_ut(jd, swe.SE_SUN, sid)[0], swe.calc_ut(jd, swe.SE_MOON, sid)[0]];
  const norm = (x) => ((x % 360) + 360) % 360;
  const limbs = {
    tithi: ([s, m]) => norm(m - s) / 12,
    karana: ([s, m]) => norm(m - s) / 6,
    nakshatra: ([, m]) => m / (360 / 27),
    yoga: ([s, m]) => norm(s + m) / (360 / 27),
  };
  const ends = {};
  const at = lons(sunrise);
  for (const [name, f] of Object.entries(limbs)) {
    const index = Math.floor(f(at));
    // the limb runs until its index moves on: a bracket of two days, halved to a second
    let lo = sunrise;
    let hi = sunrise + 2;
    while ((hi - lo) * 86400 > 1) {
      const mid = (lo + hi) / 2;
      if (Math.floor(f(lons(mid))) === index) lo = mid;
      else hi = mid;
    }
    ends[name] = hi;
  }
  const ms = performance.now() - t0;
  return { ms, ok: [sunrise, sunset, next, ...Object.values(ends)].every(Number.isFinite) };
}

/**
 * Opens `loads` fresh pages and times one day's panchang in each.
 * @returns the times in ms
 */
export async function peerDayTimes(browser, { loads, dayJd, lat, lon }) {
  const server = await startServer(library);
  try {
    const times = [];
    for (let i = 0; i < loads; i++) {
      const context = await newContext(browser);
      const url = `${server.url}peer.html`;
      await context.route(url, (route) => route.fulfill({ body: '<!doctype html><title>peer</title>', contentType: 'text/html' }));
      const page = await context.newPage();
      await page.goto(url);
      await page.evaluate(loadPeer);
      const { ms, ok } = await page.evaluate(peerDay, [dayJd, lat, lon]);
      if (!ok) throw new Error('bench: the peer library found no sunrise or limb end');
      times.push(ms);
      await context.close();
    }
    return times;
  } finally {
    await server.close();
  }
}
