/**
 * Installing the web app: whether it runs installed, how a browser without an
 * install offer installs it, and the browser's own offer, kept until used.
 * Inside the desktop program nothing is offered: the program is installed.
 */
import { isDesktop } from '../desktop/bridge';

/** Shows the kept install offer and answers the browser's outcome ("accepted", "dismissed"), or "unavailable". */
export type InstallFunction = () => Promise<string>;

/** The browser's install offer (not in the DOM typings). */
interface InstallOffer extends Event {
  prompt(): Promise<unknown>;
  readonly userChoice: Promise<{ outcome: string }>;
}

/** The part of the page's window this module reads; tests pass their own. */
export interface InstallHost {
  readonly navigator: { readonly userAgent: string; readonly maxTouchPoints: number; readonly standalone?: boolean };
  matchMedia?(query: string): { readonly matches: boolean };
  addEventListener(type: string, listener: (event: Event) => void): void;
}

const page = (): InstallHost => window;

/** True when the page runs as an installed app: display mode standalone or window-controls-overlay, or Apple's home-screen flag. */
export function isInstalled(win: InstallHost = page()): boolean {
  const mode = (m: string) => win.matchMedia?.(`(display-mode: ${m})`).matches === true;
  return mode('standalone') || mode('window-controls-overlay') || win.navigator.standalone === true;
}

/**
 * How to install where the browser installs from a menu rather than an offer.
 * @returns "Share → Add to Home Screen" on an iPad, iPhone or iPod (or a
 *   Macintosh with more than one touch point), "Menu → Install" in Firefox, else null
 */
export function installHint(nav: InstallHost['navigator'] = page().navigator): string | null {
  const ua = nav.userAgent ?? '';
  if (/iPad|iPhone|iPod/.test(ua) || (/Macintosh/.test(ua) && nav.maxTouchPoints > 1)) return 'Share → Add to Home Screen';
  if (/Firefox/.test(ua)) return 'Menu → Install';
  return null;
}

/**
 * Keeps each install offer of the browser (its own prompt suppressed) and
 * hands `callback` an install function for it; after an install, or when the
 * app gets installed some other way, `callback` receives null. Does nothing
 * inside the desktop program.
 */
export function captureInstallPrompt(callback: (install: InstallFunction | null) => void, win: InstallHost = page()): void {
  if (isDesktop()) return;
  let kept: InstallOffer | null = null;
  const install: InstallFunction = async () => {
    const offer = kept;
    if (!offer) return 'unavailable';
    // An offer shows once: a second call while this one is open answers "unavailable".
    kept = null;
    try {
      await offer.prompt();
      return (await offer.userChoice).outcome;
    } catch {
      return 'unavailable';
    } finally {
      callback(null);
    }
  };
  win.addEventListener('beforeinstallprompt', (event) => {
    event.preventDefault();
    kept = event as InstallOffer;
    callback(install);
  });
  win.addEventListener('appinstalled', () => {
    kept = null;
    callback(null);
  });
}
