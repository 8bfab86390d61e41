/**
 * Commands of the desktop program, loaded on first use. The page's own test
 * for the desktop (`'__KORVAN__' in window`) needs no chunk; this module
 * assumes the bridge is there and rejects every call when it is not.
 */

const NO_BRIDGE = 'the desktop bridge is not available';

/** The injected bridge object; throws NO_BRIDGE in an ordinary browser. */
export function bridge(): KorvanBridge {
  const b = typeof window === 'undefined' ? undefined : window.__KORVAN__;
  if (!b) throw new Error(NO_BRIDGE);
  return b;
}

/** Turns whatever a call was rejected with into its error string. */
export function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/**
 * Calls the native command `cmd` with an argument object.
 * Resolves with its JSON answer; rejects with the error string (a refused
 * argument, an unknown name, or the command's own error).
 */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await bridge().invoke(cmd, args)) as T;
  } catch (e) {
    // eslint-disable-next-line @typescript-eslint/only-throw-error -- the bridge rejects with the error text, as the host's script interface does
    throw errorText(e);
  }
}
