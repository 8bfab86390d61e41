/** Named events between the desktop program's windows, loaded on first use. */
import { bridge, errorText } from './core';

export interface BridgeEvent<T> {
  event: string;
  payload: T;
}

async function send(event: string, payload: unknown, target: string | null): Promise<void> {
  try {
    await bridge().emit(event, payload ?? null, target);
  } catch (e) {
    // eslint-disable-next-line @typescript-eslint/only-throw-error -- the bridge rejects with the error text, as the host's script interface does
    throw errorText(e);
  }
}

/** Sends `event` with a JSON payload to every window (the sender's included). */
export function emit(event: string, payload?: unknown): Promise<void> {
  return send(event, payload, null);
}

/** Sends `event` to the window labelled `label`; rejects when there is none. */
export function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  return send(event, payload, label);
}

/** Calls `handler` for every `event` this window receives; resolves to the function that stops it. */
export async function listen<T>(event: string, handler: (e: BridgeEvent<T>) => void): Promise<() => void> {
  const stop = bridge().listen(event, (e) => handler(e as BridgeEvent<T>));
  return () => {
    stop();
  };
}
