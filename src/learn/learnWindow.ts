/** The page of the learn window (the address with "#learn"): a shell that draws each topic it is sent. */
import { html } from '../format/html';
import { patch } from '../dom/patch';
import { renderTopic } from './render';
import { resolveTopic } from './resolve';
import type { LearnContext } from './topic';

/** What the learn window needs of the desktop program (the frame passes the bridge). */
export interface LearnWindowHost {
  /** calls `handler` with the payload of every "learn:topic" this window receives */
  onTopic(handler: (payload: unknown) => void): unknown;
  /** hides this window */
  hideSelf(): Promise<void>;
}

const SHELL = html`<div class="lp-shell qiv4-grid"><header class="lp-bar" data-drag-region><span class="lp-mark">✦</span><span class="lp-title">LEARN</span><button class="icon-btn lp-close" id="lp-close" type="button" aria-label="Close" title="Close">✕</button></header><div class="lp-scroll" id="lp-scroll"></div></div>`;

function field(payload: unknown, name: string): unknown {
  return payload !== null && typeof payload === 'object' ? (payload as Record<string, unknown>)[name] : undefined;
}

function contextOf(value: unknown): LearnContext | null {
  return value !== null && typeof value === 'object' ? (value as LearnContext) : null;
}

/**
 * Starts the learn window's page: the shell with the empty panel, and on the
 * desktop every "learn:topic" drawn from the top.
 * @param host the desktop program, or null outside it
 * @param now the clock, ms since 1970
 */
export function learnWindowMain(doc: Document = document, host: LearnWindowHost | null = null, now: () => number = Date.now): void {
  doc.body.classList.add('learn-window');
  patch(doc.body, SHELL);
  const scroll = doc.getElementById('lp-scroll')!;
  renderTopic(scroll, null);
  if (!host) return;
  host.onTopic((payload) => {
    renderTopic(scroll, resolveTopic(field(payload, 'kind'), field(payload, 'id'), contextOf(field(payload, 'ctx')), now()));
    scroll.scrollTop = 0;
  });
  doc.getElementById('lp-close')?.addEventListener('click', () => {
    host.hideSelf().catch(() => {});
  });
}
