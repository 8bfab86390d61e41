import { startLearnWindow } from './learnWiring';

/** Starts the learn window's page: the body takes the learn window's class, then the shell loads. */
export function learnWindowMain(): void {
  document.body.classList.add('learn-window');
  startLearnWindow().catch((err) => console.error('korvan: the learn window could not start', err));
}
