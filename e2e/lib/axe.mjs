// What the accessibility tests share: the page at a fixed moment with or
// without a profile, showing a tab, and the engine's serious and critical
// findings collected over every state scanned, so one run names them all.
import assert from 'node:assert/strict';
import { it } from 'node:test';
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { MORNING, RAVI_DELHI } from './fixtures.mjs';
import { openTab, useBrowser } from './suite.mjs';

// The engine's own script, put into the page as it is: the playwright wrapper of the
// newest engine needs a newer Node than the one here.
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/**
 * The page at a width, with stored settings. clockAt null runs the real clock
 * (the drawers' outside-click closers compare the page's clock with a click's time).
 * Transitions finish at once under reduced motion, so nothing is scanned half faded in.
 */
export function openAt(browser, url, width, settings, { clockAt = MORNING } = {}) {
  return openTab(browser, url, {
    settings,
    viewport: { width, height: 860 },
    ...(clockAt ? { clockAt } : {}),
    reducedMotion: true,
  });
}

/** Shows a tab (Combine and Settings through their header buttons) and waits until its pane is drawn. */
export async function showTab(page, tab) {
  await page.evaluate((t) => {
    const button = t === 'combine' ? '#btn-combine' : t === 'settings' ? '#btn-setup' : `.tab[data-tab="${t}"]`;
    if (!document.getElementById(`pane-${t}`).classList.contains('is-active')) document.querySelector(button).click();
  }, tab);
  await page.waitForFunction((t) => document.querySelector(`#pane-${t}.is-active`)?.childElementCount > 0, tab, { timeout: 30_000 });
  if (tab === 'snapshot') await page.waitForFunction(() => !document.querySelector('#pane-snapshot .sn-busy'), null, { timeout: 30_000 });
}

/** Collects the serious and critical violations of each state scanned; `check` fails with all of them. */
export function axeFindings(page) {
  const found = [];
  return {
    /** Scans the page, or only the element `within` selects. */
    async scan(where, within) {
      // Only the violations are wanted: the passes' details are what costs the time on a large page.
      // The page has no frames, so the engine runs in the page itself.
      // A string is evaluated as a script of its own, which the page's policy does not govern.
      if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
      const violations = await page.evaluate(async (include) => {
        const { violations } = await window.axe.run(include ? { include: [include] } : document, { resultTypes: ['violations'] });
        return violations;
      }, within ?? null);
      for (const v of violations) {
        if (v.impact !== 'serious' && v.impact !== 'critical') continue;
        const nodes = v.nodes.slice(0, 4).map((n) => `${n.target.join(' ')} ${n.failureSummary?.split('\n')[1]?.trim() ?? ''}`);
        found.push(`${where}: ${v.id} (${v.impact}): ${nodes.join(' | ')}`);
      }
    },
    check: () => assert.deepEqual(found, [], `\n  ${found.join('\n  ')}`),
  };
}

/** Every tab with a profile, and those a profile changes without one, at one width. */
export async function scanTabs(browser, url, width) {
  const states = [
    { profiles: [RAVI_DELHI], tabs: ['snapshot', 'personal', 'kaala', 'journal', 'combine', 'settings'] },
    // Kaala and Journal read no profile.
    { profiles: [], tabs: ['snapshot', 'personal', 'combine', 'settings'] },
  ];
  const findings = [];
  for (const { profiles, tabs } of states) {
    const { context, page } = await openAt(browser, url, width, { tab: tabs[0], profiles, activeProfile: profiles[0]?.id ?? null });
    const axe = axeFindings(page);
    try {
      for (const tab of tabs) {
        await showTab(page, tab);
        await axe.scan(`${tab}, ${profiles.length ? 'a profile' : 'no profile'}, ${width} px`);
      }
    } finally {
      await context.close();
    }
    findings.push(axe);
  }
  for (const axe of findings) axe.check();
}

/** A test file's one test: every tab scanned at one width (one file a width, so the files run side by side). */
export function scanTabsFile(width) {
  const web = useBrowser();
  it(`no serious or critical finding on any tab, with and without a profile, at ${width} px`, () =>
    scanTabs(web.browser, web.server.url, width));
}
