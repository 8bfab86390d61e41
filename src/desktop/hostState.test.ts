import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  AFTER_WRITE_MS,
  ON_DISK_POLL_MS,
  REFUSED_POLL_MS,
  hostNoticeLines,
  parseHostState,
  watchHostState,
  type HostLink,
} from './hostState';
import { refuseWrites, writesRefused } from '../storage/backing';
import { holdsWrites } from '../storage/pendingWrites';
import { storeValue } from '../storage/storage';

function fakeHost(answers: unknown[], disk = { has: true }) {
  let changed: (() => void) | null = null;
  const ask = vi.fn(() => Promise.resolve(answers.length > 1 ? answers.shift() : answers[0]));
  const marks: (string | null)[] = [];
  const hold = vi.fn((_records: number) => Promise.resolve(null));
  const onDisk = vi.fn((_key: string, value: string) => Promise.resolve(disk.has && marks.at(-1) === value));
  const link: HostLink = {
    ask,
    onChanged: (h) => {
      changed = h;
      return Promise.resolve(() => {});
    },
    hold,
    onDisk,
    mark: (_key, value) => void marks.push(value),
  };
  return { link, ask, hold, onDisk, marks, changed: () => changed?.() };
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

  it('tells the program what it holds; with room again stores it at once and clears the notice only once it is on the disk', async () => {
    let held = true;
    holdsWrites({
      get unsaved() {
        return held;
      },
      retry: () => {
        if (!writesRefused()) held = false;
      },
    });
    const disk = { has: false };
    const host = fakeHost([state('full'), state(null)], disk);
    const shown: string[][] = [];
    watchHostState((lines) => shown.push(lines), host.link);
    await vi.waitFor(() => expect(host.hold).toHaveBeenLastCalledWith(1));
    expect(shown.at(-1)?.[0]).toMatch(/is full/);

    await vi.advanceTimersByTimeAsync(REFUSED_POLL_MS);
    expect(held).toBe(false);
    await vi.advanceTimersByTimeAsync(ON_DISK_POLL_MS * 5);
    // Stored, but not yet on the disk: still held for the program, and the notice stays.
    expect(host.onDisk).toHaveBeenCalled();
    expect(host.hold).toHaveBeenLastCalledWith(1);
    expect(shown.at(-1)?.[0]).toMatch(/is full/);

    disk.has = true;
    await vi.advanceTimersByTimeAsync(ON_DISK_POLL_MS);
    expect(shown.at(-1)).toEqual([]);
    expect(host.hold).toHaveBeenLastCalledWith(0);
    // The mark goes again once it has done its work.
    expect(host.marks.at(-1)).toBeNull();
  });
});
