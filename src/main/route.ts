/** Which of the three applications a page runs, from its address's fragment. */
export type Route = 'learn' | 'profiles' | 'main';

/**
 * The application for a fragment: exactly "#learn" or "#profiles" select the
 * small windows; anything else (none, or "#learning") the main application.
 * @param hash the address's fragment including "#", or empty text
 */
export function routeFor(hash: string): Route {
  if (hash === '#learn') return 'learn';
  if (hash === '#profiles') return 'profiles';
  return 'main';
}
