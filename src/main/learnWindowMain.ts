/** Starts the learn window's page: the body takes the learn window's class. */
export function learnWindowMain(): void {
  document.body.classList.add('learn-window');
}
