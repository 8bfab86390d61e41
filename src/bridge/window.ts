/** The desktop program's windows as a page sees them, loaded on first use. */
import { bridge, errorText } from './core';

/** A window's outer top-left corner in physical pixels. */
export interface PhysicalPosition {
  x: number;
  y: number;
}

async function op(name: KorvanWindowOp, label: string, args?: Record<string, unknown>): Promise<unknown> {
  try {
    return await bridge().window(name, label, args);
  } catch (e) {
    // eslint-disable-next-line @typescript-eslint/only-throw-error -- the bridge rejects with the error text, as the host's script interface does
    throw errorText(e);
  }
}

/** Any window of the program, by label. Operations reject with the error string. */
export class BridgeWindow {
  constructor(readonly label: string) {}

  async show(): Promise<void> {
    await op('show', this.label);
  }
  async hide(): Promise<void> {
    await op('hide', this.label);
  }
  async setFocus(): Promise<void> {
    await op('set_focus', this.label);
  }
  async isVisible(): Promise<boolean> {
    return (await op('is_visible', this.label)) === true;
  }
  async outerPosition(): Promise<PhysicalPosition> {
    return (await op('outer_position', this.label)) as PhysicalPosition;
  }
  /** Moves the frame's top-left corner, in physical pixels. */
  async setPosition(pos: PhysicalPosition): Promise<void> {
    await op('set_position', this.label, { x: pos.x, y: pos.y });
  }
  /** Starts moving the window with the pointer button held down in it. */
  async startDragging(): Promise<void> {
    await op('start_dragging', this.label);
  }
}

/** The window this page runs in, with its own move and focus events. */
export class CurrentWindow extends BridgeWindow {
  /** Calls `handler` with the new outer position after each move; resolves to the function that stops it. */
  async onMoved(handler: (pos: PhysicalPosition) => void): Promise<() => void> {
    const stop = bridge().onWindow('moved', (p) => handler(p as PhysicalPosition));
    return () => {
      stop();
    };
  }
  /** Calls `handler` with true when the window gains the focus, false when it loses it. */
  async onFocusChanged(handler: (focused: boolean) => void): Promise<() => void> {
    const stop = bridge().onWindow('focus', (f) => handler(f === true));
    return () => {
      stop();
    };
  }
}

/** The window this page runs in; throws outside the desktop program. */
export function getCurrentWindow(): CurrentWindow {
  return new CurrentWindow(bridge().label);
}

/** Every window of the program, in creation order. */
export async function getAllWindows(): Promise<BridgeWindow[]> {
  const labels = (await op('list', bridge().label)) as string[];
  return labels.map((label) => (label === bridge().label ? getCurrentWindow() : new BridgeWindow(label)));
}

/** The window labelled `label`, or null when there is none. */
export async function getWindow(label: string): Promise<BridgeWindow | null> {
  return (await getAllWindows()).find((w) => w.label === label) ?? null;
}
