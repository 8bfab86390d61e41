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
import { recordsUnread, refuseWrites, writesRefused } from '../storage/backing';
import { storeValue } from '../storage/storage';
import { pageWindow, type WindowRecord } from '../storage/storeWindow';

/** Counts a stand-in record as one of this page's. */
const holdsWrites = (record: Omit<WindowRecord, 'heard' | 'fold' | 'leaving'>) =>
  pageWindow().join(Object.assign(record, { heard: () => {}, fold: () => {}, leaving: () => {} }));

/** The program and the page's storage: `disk` is what the program finds on the disk. */
function fakeHost(answers: unknown[], disk = new Map<string, string>()) {
  let changed: (() => void) | null = null;
  const ask = vi.fn(() => Promise.resolve(answers.length > 1 ? answers.shift() : answers[0]));
  const page = new Map<string, string>();
  const store = {
    getItem: (k: string) => page.get(k) ?? null,
    setItem: (k: string, v: string) => void page.set(k, v),
  } as unknown as Storage;
  const hold = vi.fn((_records: number) => Promise.resolve(null));
  const link: HostLink = {
    ask,
    onChanged: (h) => {
      changed = h;
      return Promise.resolve(() => {});
    },
    hold,
    onDisk: (key, value) => Promise.resolve(disk.get(key) === value),
    storage: () => store,
  };
  return { link, ask, hold, page, disk, changed: () => changed?.() };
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
      unread: null,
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

  it('counts as held, while refused, a record the web view took but the disk lacks; with room again stores it anew and clears the notice only once the disk has it', async () => {
    let held = true;
    holdsWrites({
      key: 'korvan.held.v1',
      get unsaved() {
        return held;
      },
      retry: () => {
        if (!writesRefused()) held = false;
      },
      ownKeys: () => ['korvan.held.v1'],
      keptKeys: () => ['korvan.held.v1'],
    });
    holdsWrites({
      key: 'korvan.taken.v1',
      unsaved: false,
      retry: () => {},
      ownKeys: () => ['korvan.taken.v1'],
      keptKeys: () => ['korvan.taken.v1'],
    });
    const host = fakeHost([state('full'), state(null)]);
    host.page.set('korvan.taken.v1', '{"n":2}');
    host.disk.set('korvan.taken.v1', '{"n":1}');
    const shown: string[][] = [];
    watchHostState((lines) => shown.push(lines), host.link);
    // One record refused, one taken by the page's storage but not on the disk.
    await vi.waitFor(() => expect(host.hold).toHaveBeenLastCalledWith(2));
    expect(shown.at(-1)?.[0]).toMatch(/is full/);

    await vi.advanceTimersByTimeAsync(REFUSED_POLL_MS);
    expect(held).toBe(false);
    // Written again as the same JSON, so the web view passes it on.
    const again = host.page.get('korvan.taken.v1')!;
    expect(again).not.toBe('{"n":2}');
    expect(JSON.parse(again)).toEqual({ n: 2 });
    await vi.advanceTimersByTimeAsync(ON_DISK_POLL_MS * 5);
    // Not yet on the disk: still held for the program, and the notice stays.
    expect(host.hold).toHaveBeenLastCalledWith(2);
    expect(shown.at(-1)?.[0]).toMatch(/is full/);

    host.disk.set('korvan.taken.v1', again);
    await vi.advanceTimersByTimeAsync(ON_DISK_POLL_MS);
    expect(shown.at(-1)).toEqual([]);
    expect(host.hold).toHaveBeenLastCalledWith(0);
  });

  it('counts as held the record another window folded the changes of this window into, and leaves its writing to that window', async () => {
    // This window's log is folded and gone; its changes are in the record, which the writer writes.
    holdsWrites({
      key: 'korvan.rec.v1',
      unsaved: false,
      retry: () => {},
      ownKeys: () => ['korvan.rec.v1.waiting.me'],
      keptKeys: () => ['korvan.rec.v1.waiting.me', 'korvan.rec.v1'],
    });
    const host = fakeHost([state('full'), state(null)]);
    host.page.set('korvan.rec.v1', '{"n":2}');
    host.disk.set('korvan.rec.v1', '{"n":1}');
    const shown: string[][] = [];
    watchHostState((lines) => shown.push(lines), host.link);
    // Held, so a Quit asks before it loses the change.
    await vi.waitFor(() => expect(host.hold).toHaveBeenLastCalledWith(1));
    await vi.advanceTimersByTimeAsync(REFUSED_POLL_MS + ON_DISK_POLL_MS * 5);
    expect(host.page.get('korvan.rec.v1')).toBe('{"n":2}');
    expect(host.hold).toHaveBeenLastCalledWith(1);
    // The writer's text reaches the disk: nothing is held any more.
    host.disk.set('korvan.rec.v1', '{"n":2}');
    await vi.advanceTimersByTimeAsync(ON_DISK_POLL_MS);
    expect(host.hold).toHaveBeenLastCalledWith(0);
    expect(shown.at(-1)).toEqual([]);
  });

  it('marks the records unread, before it lets writes through, when the program could not read the stored data', async () => {
    const host = fakeHost([state(null, { unread: 'not read', note: 'moved' })]);
    const shown: string[][] = [];
    watchHostState((lines) => shown.push(lines), host.link);
    await vi.advanceTimersByTimeAsync(0);
    expect(recordsUnread()).toBe(true);
    expect(shown.at(-1)).toEqual(['not read', 'moved']);
  });

  it('tells the program at once of a change held here, before it asks again', async () => {
    const host = fakeHost([state('full')]);
    watchHostState(() => {}, host.link);
    await vi.waitFor(() => expect(writesRefused()).toBe('full'));
    let held = false;
    holdsWrites({
      key: 'korvan.now.v1',
      get unsaved() {
        return held;
      },
      retry: () => {},
      ownKeys: () => [],
      keptKeys: () => [],
    });
    host.hold.mockClear();
    held = true;
    expect(storeValue('k', 'v')).toBe('full');
    // No timer has run: a Quit right after the refusal finds it counted.
    expect(host.hold).toHaveBeenCalled();
    expect(host.hold.mock.calls.at(-1)![0]).toBeGreaterThanOrEqual(1);
    held = false;
  });
});
