import { afterEach, describe, expect, it } from 'vitest';
import { invoke } from './core';
import { emit, emitTo, listen } from './event';
import { CurrentWindow, getAllWindows, getCurrentWindow } from './window';

type Sent = { kind: string; args: unknown[] };

/** A stand-in for the injected object: records calls, answers from `answers`. */
function installBridge(label: string, answers: Record<string, unknown> = {}) {
  const sent: Sent[] = [];
  const listeners = new Map<string, Set<(e: { event: string; payload: unknown }) => void>>();
  const moved = new Set<(p: unknown) => void>();
  const answer = (key: string) => {
    const a = answers[key];
    return a instanceof Error ? Promise.reject(a) : Promise.resolve(a ?? null);
  };
  const fake: KorvanBridge = {
    label,
    invoke: (cmd, args) => (sent.push({ kind: 'invoke', args: [cmd, args] }), answer(cmd)),
    emit: (event, payload, target) => (sent.push({ kind: 'emit', args: [event, payload, target] }), answer(`emit:${target}`)),
    window: (op, l, args) => (sent.push({ kind: 'window', args: [op, l, args] }), answer(op)),
    listen: (event, fn) => {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(fn);
      return () => listeners.get(event)!.delete(fn);
    },
    onWindow: (what, fn) => (what === 'moved' ? (moved.add(fn), () => moved.delete(fn)) : () => false),
  };
  (globalThis as { window?: unknown }).window = { __KORVAN__: fake };
  return {
    sent,
    fire: (event: string, payload: unknown) => listeners.get(event)?.forEach((fn) => fn({ event, payload })),
    move: (p: unknown) => moved.forEach((fn) => fn(p)),
  };
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

describe('desktop bridge modules', () => {
  it('reject with the error string, also outside the desktop', async () => {
    await expect(invoke('save_text', { name: 'a' })).rejects.toBe('the desktop bridge is not available');
    installBridge('main', { save_text: new Error('command save_text needs the argument text'), dock_learn: null });
    await expect(invoke('save_text', { name: 'a' })).rejects.toBe('command save_text needs the argument text');
    await expect(invoke('dock_learn')).resolves.toBeNull();
  });

  it('send events to one window or all, and stop listening', async () => {
    const b = installBridge('profiles', { 'emit:nobody': 'no window labelled nobody' });
    await emitTo('main', 'profiles:pick', { id: 'p-1' });
    await emit('profiles:add');
    expect(b.sent.map((s) => s.args)).toEqual([
      ['profiles:pick', { id: 'p-1' }, 'main'],
      ['profiles:add', null, null],
    ]);
    const got: unknown[] = [];
    const stop = await listen<string>('learn:topic', (e) => got.push(e.payload));
    b.fire('learn:topic', 'graha:sun');
    stop();
    b.fire('learn:topic', 'graha:moon');
    expect(got).toEqual(['graha:sun']);
  });

  it('list windows with the current one first-class and report its moves', async () => {
    const b = installBridge('panel', { list: ['panel', 'main', 'learn', 'profiles'] });
    const all = await getAllWindows();
    expect(all.map((w) => w.label)).toEqual(['panel', 'main', 'learn', 'profiles']);
    expect(all[0]).toBeInstanceOf(CurrentWindow);
    await all[2].show();
    await all[2].setFocus();
    expect(b.sent.slice(1).map((s) => s.args.slice(0, 2))).toEqual([
      ['show', 'learn'],
      ['set_focus', 'learn'],
    ]);
    const moves: unknown[] = [];
    await getCurrentWindow().onMoved((p) => moves.push(p));
    b.move({ x: 12, y: 40 });
    expect(moves).toEqual([{ x: 12, y: 40 }]);
  });
});
