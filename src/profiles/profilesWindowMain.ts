/** Starts the profiles window's page: the body takes the profiles window's class. */
export function profilesWindowMain(): void {
  document.body.classList.add('profiles-window');
}
