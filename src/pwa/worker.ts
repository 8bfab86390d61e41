/**
 * The page's side of the service worker: whether one may run here, its
 * registration with word of a downloaded update, and the hand-over to it.
 * Inside the desktop program no worker is ever registered: the program serves
 * its own files and is already installed.
 */
import { isDesktop } from '../desktop/bridge';

/** The part of the page's window this module reads; tests pass their own. */
export interface WorkerHost {
  readonly navigator: { readonly serviceWorker?: ServiceWorkerContainer };
  readonly isSecureContext: boolean;
  readonly location: { readonly hostname: string; reload(): void };
  readonly document: { readonly baseURI: string };
}

const page = (): WorkerHost => window;

/** True outside the desktop program when service workers exist and the page is a secure context or on host "localhost". */
export function canUseServiceWorker(win: WorkerHost = page()): boolean {
  if (isDesktop()) return false;
  if (!win.navigator.serviceWorker) return false;
  return win.isSecureContext || win.location.hostname === 'localhost';
}

export interface RegisterOptions {
  /** Called with the registration when a new version has been downloaded and waits. */
  onUpdate: (registration: ServiceWorkerRegistration) => void;
}

/**
 * Registers "sw.js" at the app's root with that scope. `onUpdate` hears of
 * a worker already waiting at registration while another controls the page,
 * and of every worker found later that reaches "installed" while a controller
 * exists; a first install, with no controller, is no update.
 * @returns the registration; null where no worker may run or registration failed
 */
export async function registerServiceWorker(
  { onUpdate }: RegisterOptions,
  win: WorkerHost = page(),
): Promise<ServiceWorkerRegistration | null> {
  if (!canUseServiceWorker(win)) return null;
  const container = win.navigator.serviceWorker as ServiceWorkerContainer;
  let reg: ServiceWorkerRegistration;
  try {
    // The app's root, not the page's folder: the page is also answered at deep paths.
    const root = import.meta.env.BASE_URL;
    reg = await container.register(new URL(`${root}sw.js`, win.document.baseURI).href, { scope: root });
  } catch (err) {
    console.warn('korvan: offline support unavailable', err);
    return null;
  }
  const watch = (next: ServiceWorker | null): void => {
    next?.addEventListener('statechange', () => {
      if (next.state === 'installed' && container.controller) onUpdate(reg);
    });
  };
  if (reg.waiting && container.controller) onUpdate(reg);
  // A worker may already be installing when the registration is answered.
  watch(reg.installing);
  reg.addEventListener('updatefound', () => watch(reg.installing));
  return reg;
}

/**
 * Hands the page over to the waiting worker: asks it to skip waiting and
 * reloads the page once, when it has taken control.
 * @returns whether a waiting worker was asked
 */
export function applyWorkerUpdate(registration: ServiceWorkerRegistration, win: WorkerHost = page()): boolean {
  const waiting = registration.waiting;
  const container = win.navigator.serviceWorker;
  if (!waiting || !container) return false;
  let reloaded = false;
  container.addEventListener('controllerchange', () => {
    if (reloaded) return;
    reloaded = true;
    win.location.reload();
  });
  waiting.postMessage('skip-waiting');
  return true;
}
