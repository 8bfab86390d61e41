// The set-up most desktop tests share: a display, an empty home and the test
// driver with its windows loaded, and their teardown in the reverse order.
import { startDisplay, startDriver, tempHome } from './desktop.mjs';

/**
 * Starts a display, an empty home and the driver in it, and waits until each
 * of `windows` has loaded. What was started is stopped again when a later step fails.
 * @param {object} [options]
 * @param {object} [options.display] options of startDisplay (tray, width, height)
 * @param {object} [options.env] environment for the driver beside the usual
 * @param {string[]} [options.windows] the labels waited for
 * @param {(homePath: string) => Promise<void>} [options.prepareHome] fills the home before the driver starts
 * @returns {Promise<{ display: object, home: object, driver: object }>}
 */
export async function openDesktop({ display: displayOptions, env, windows = ['main'], prepareHome } = {}) {
  const desk = { display: null, home: null, driver: null };
  try {
    desk.display = await startDisplay(displayOptions);
    desk.home = await tempHome();
    await prepareHome?.(desk.home.path);
    desk.driver = await startDriver(desk.display, desk.home.path, env ? { env } : {});
    for (const label of windows) await desk.driver.waitLoaded(label);
    return desk;
  } catch (err) {
    await closeDesktop(desk);
    throw err;
  }
}

/** Quits the driver when it still runs (a request to an ended one would wait for ever), then removes the home and closes the display. */
export async function closeDesktop({ display, home, driver } = {}) {
  if (driver && driver.child.exitCode === null && driver.child.signalCode === null) await driver.quit();
  await home?.remove();
  await display?.close();
}
