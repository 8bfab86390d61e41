import { clockMemory } from '../clock';

/** Forgets the in-memory last stamp, as a new page starts without it. */
export function resetClockForTests(): void {
  clockMemory.last = 0;
}
