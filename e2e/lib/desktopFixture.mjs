// The set-up most desktop tests share: a display, an empty home and the test
// driver with its windows loaded, and their teardown in the reverse order.
// A test that restarts the program starts each next driver with startDriverIn,
// in the same home, so that the teardown quits whichever runs last.
import { startDisplay, startDriver, tempHome } from './desktop.mjs';

/**
 * Starts a display, an empty home and the driver in it, and waits until each
 * of `windows` has loaded. What was started is stopped again when a later step fails.
 * @param {object} [options]
 * @param {object} [options.display] options of startDisplay (tray, width, height)
 * @param {object} [options.env] environment for the driver beside the usual
 * @param {string[]} [options.windows] the labels waited for
 * @param {number} [options.loadedMs] how long each may take to load (waitLoaded's default when not given)
 * @param {(homePath: string) => Promise<void>} [options.prepareHome] fills the home before the driver starts
 * @param {boolean} [options.driver] false starts no driver (desk.driver stays null): the test starts its own with startDriverIn
 * @returns {Promise<{ display: object, home: object, driver: object }>}
 */
export async function openDesktop({ display: displayOptions, env, windows, loadedMs, prepareHome, driver = true } = {}) {
  const desk = { display: null, home: null, driver: null };
  try {
    desk.display = await startDisplay(displayOptions);
    desk.home = await tempHome();
    await prepareHome?.(desk.home.path);
    if (driver) await startDriverIn(desk, { env, windows, loadedMs });
    return desk;
  } catch (err) {
    await closeDesktop(desk);
    throw err;
  }
}

/**
 * Starts a driver in `desk`'s home on its display (a restart, when the desk had
 * one), waits until each of `windows` has loaded, and makes it `desk.driver`, the
 * one closeDesktop quits. An earlier driver of the desk that still runs is quit
 * first, and the new one is quit when a window fails to load.
 * @param {object} desk what openDesktop resolved to
 * @param {object} [options] startDriver's (env, bin, args) and:
 * @param {string[]} [options.windows] the labels waited for
 * @param {number} [options.loadedMs] how long each may take to load (waitLoaded's default when not given)
 * @param {object} [options.display] the display it runs on, when not the desk's
 * @param {string} [options.home] the HOME it runs with, when not the desk's (a folder inside it, say)
 * @returns {Promise<object>} the driver
 */
export async function startDriverIn(
  desk,
  { windows = ['main'], loadedMs, display = desk.display, home = desk.home.path, ...options } = {},
) {
  await endDriver(desk.driver);
  desk.driver = await startDriver(display, home, options);
  try {
    for (const label of windows) await desk.driver.waitLoaded(label, { timeoutMs: loadedMs });
  } catch (err) {
    await endDriver(desk.driver);
    throw err;
  }
  return desk.driver;
}

/** Quits the driver when it still runs (a request to an ended one would wait for ever). */
async function endDriver(driver) {
  if (driver && driver.child.exitCode === null && driver.child.signalCode === null) await driver.quit();
}

/** Quits the driver when it still runs, then removes the home and closes the display. */
export async function closeDesktop({ display, home, driver } = {}) {
  await endDriver(driver);
  await home?.remove();
  await display?.close();
}
