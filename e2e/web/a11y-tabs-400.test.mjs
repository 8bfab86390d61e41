// The accessibility engine over every tab of the built page in the 400 px panel.
import { after, before, it } from 'node:test';
import { launchBrowser, startServer } from '../lib/browser.mjs';
import { scanTabs } from '../lib/axe.mjs';

let server;
let browser;
before(async () => {
  [server, browser] = await Promise.all([startServer(), launchBrowser()]);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

it('no serious or critical finding on any tab, with and without a profile, at 400 px', () => scanTabs(browser, server.url, 400));
