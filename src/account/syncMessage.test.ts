import { describe, expect, it } from 'vitest';
import { heldBackNote, syncMessage } from './syncMessage';

describe('syncMessage', () => {
  const none = { pushed: 0, sent: 0, resend: 0, pulled: 0, unreadable: 0 };
  it.each([
    [none, 'Already up to date.'],
    [{ ...none, pushed: 2, sent: 2, pulled: 1 }, 'Synced — 2 sent, 1 received.'],
    [
      { ...none, sent: 1, resend: 1 },
      'Synced — 0 of 1 sent, 0 received. The service did not apply every change, so the next sync sends 1 again.',
    ],
    // The service answered with what it holds instead: nothing goes again.
    [{ ...none, sent: 1, pulled: 1 }, 'Synced — 0 sent, 1 received.'],
    [{ ...none, pulled: 3, unreadable: 1 }, 'Synced — 0 sent, 3 received. 1 received record could not be read and was skipped.'],
    [{ ...none, unreadable: 5 }, 'Synced — 0 sent, 0 received. 5 received records could not be read and were skipped.'],
  ])('%o', (counts, want) => {
    expect(syncMessage(counts)).toBe(want);
  });
});

describe('heldBackNote', () => {
  it.each([
    [[], [], null],
    [
      ['name'],
      [],
      '1 profile is not synced: other devices could not read it as stored (a name that is not text). It stays on this device as it is.',
    ],
    [
      ['name', 'sign', 'name'],
      ['id'],
      '3 profiles and 1 deletion are not synced: other devices could not read them as stored (a name that is not text, a lagna or moon rashi outside the twelve and no usable id). They stay on this device as they are.',
    ],
  ] as const)('%o %o', (profiles, deletions, want) => {
    expect(heldBackNote({ profiles: [...profiles], deletions: [...deletions] })).toBe(want);
  });
});
