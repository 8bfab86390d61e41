import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AFTER_WRITE_MS, REFUSED_POLL_MS, hostNoticeLines, parseHostState, watchHostState, type HostLink } from './hostState';
import { refuseWrites, writesRefused } from '../storage/backing';
import { storeValue } from '../storage/storage';

function fakeHost(answers: unknown[]) {
  let changed: (() => void) | null = null;
  const ask = vi.fn(() => Promise.resolve(answers.length > 1 ? answers.shift() : answers[0]));
  const link: HostLink = {
    ask,
    onChanged: (h) => {
      changed = h;
      return Promise.resolve(() => {});
    },
  };
  return { link, ask, changed: () => changed?.() };
}

const state = (writes: unknown, extra: Record<string, unknown> = {}) => ({
  writes,
  reason: null,
  folder: '/h/.local/share/korvan',
  note: null,
  tray: null,
  ...extra,
});

describe('host state', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    refuseWrites(null);
  });

  it('reads only the answers it knows and bounds their texts', () => {
    expect(parseHostState(null)).toBeNull();
    expect(parseHostState([1])).toBeNull();
    expect(parseHostState({ writes: 'gone', note: 'x'.repeat(5000), tray: 3, autostart_entry: '/c/autostart/korvan.desktop' })).toEqual({
      writes: null,
      reason: null,
      folder: null,
      note: 'x'.repeat(2000),
      tray: null,
      autostartEntry: '/c/autostart/korvan.desktop',
      autostartRecord: null,
    });
  });

  it('says what a refusal means, with the folder and the system reason', () => {
    const [line] = hostNoticeLines(parseHostState(state('unavailable', { reason: 'Read-only file system (os error 30)' }))!);
    expect(line).toBe(
      'Nothing you change will be kept: KORVAN cannot write to /h/.local/share/korvan (Read-only file system (os error 30)). Your changes stay in this window only, until it closes.',
    );
    expect(hostNoticeLines(parseHostState(state(null, { note: 'moved', tray: 'no tray' }))!)).toEqual(['moved', 'no tray']);
    expect(hostNoticeLines(parseHostState(state(null))!)).toEqual([]);
  });

  it('refuses writes while the disk is full, asks again after writes and while refused, and lets them through once there is room', async () => {
    const host = fakeHost([state('full'), state('full'), state(null)]);
    const shown: string[][] = [];
    watchHostState((lines) => shown.push(lines), host.link);
    await vi.waitFor(() => expect(writesRefused()).toBe('full'));
    expect(shown.at(-1)?.[0]).toMatch(/^The disk that holds \/h\/.local\/share\/korvan is full/);

    // A write tried while refused: the page asks again soon after.
    expect(storeValue('k', 'v')).toBe('full');
    await vi.advanceTimersByTimeAsync(AFTER_WRITE_MS);
    expect(host.ask).toHaveBeenCalledTimes(2);
    expect(writesRefused()).toBe('full');

    await vi.advanceTimersByTimeAsync(REFUSED_POLL_MS);
    expect(host.ask).toHaveBeenCalledTimes(3);
    expect(writesRefused()).toBeNull();
    expect(shown.at(-1)).toEqual([]);

    // No more questions while writes are kept, until the program says something changed.
    await vi.advanceTimersByTimeAsync(REFUSED_POLL_MS * 3);
    expect(host.ask).toHaveBeenCalledTimes(3);
    host.changed();
    await vi.waitFor(() => expect(host.ask).toHaveBeenCalledTimes(4));
  });
});
