/**
 * The browser's install button and the service worker's update badge. Only
 * an ordinary browser runs this: the desktop program is already installed and
 * serves its own files.
 */
import { applyWorkerUpdate, captureInstallPrompt, registerServiceWorker, type InstallFunction } from '../pwa';

/** What the install wiring needs of the main application. */
export interface InstallWiringHost {
  /** The install function of the browser's current offer, or null. */
  installPrompt: InstallFunction | null;
  /** Called when the held install function changes (the Settings tab shows it). */
  installChanged(): void;
}

export const WORKER_UPDATE_TEXT = '↑ update';
export const WORKER_UPDATE_TITLE = 'A new version has been downloaded. Click to reload into it.';

/**
 * Shows the header badge for a downloaded version; its next click stays on
 * the page and hands over to the new worker, which reloads the page once.
 */
export function offerWorkerUpdate(badge: HTMLAnchorElement, registration: ServiceWorkerRegistration): void {
  badge.textContent = WORKER_UPDATE_TEXT;
  badge.title = WORKER_UPDATE_TITLE;
  badge.removeAttribute('href');
  badge.hidden = false;
  if (badge.dataset.workerUpdate) return;
  badge.dataset.workerUpdate = 'offered';
  badge.addEventListener(
    'click',
    (e) => {
      e.preventDefault();
      applyWorkerUpdate(registration);
    },
    { once: true },
  );
}

/**
 * Browser only, once at start: keeps the browser's install offer as
 * `installPrompt` with `#btn-install` shown exactly while one is held (a click
 * runs it), and registers the service worker of a built page, offering a
 * downloaded update through `#hud-update`.
 */
export function setupInstall(host: InstallWiringHost, doc: Document = document): void {
  const button = doc.getElementById('btn-install');
  captureInstallPrompt((install) => {
    host.installPrompt = install;
    if (button) button.hidden = install === null;
    host.installChanged();
  });
  button?.addEventListener('click', () => {
    void host.installPrompt?.();
  });
  // The development server builds no worker: its page works from the network.
  if (import.meta.env.DEV) return;
  void registerServiceWorker({
    onUpdate: (registration) => {
      const badge = doc.getElementById('hud-update') as HTMLAnchorElement | null;
      if (badge) offerWorkerUpdate(badge, registration);
    },
  });
}
