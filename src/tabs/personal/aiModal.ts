/**
 * The "Send to AI" modal: the chart context in an editable text area with its
 * length, ready to copy. Built on the first open and kept in the page.
 */
import { openLayer, type Layer } from '../../dom/focusTrap';
import { html } from '../../format/html';
import { patch } from '../../dom/patch';

/** How long the Copy button shows its result. */
export const COPIED_MS = 1800;

interface AiModal {
  root: HTMLElement;
  area: HTMLTextAreaElement;
  count: HTMLElement;
  copy: HTMLButtonElement;
  timer: ReturnType<typeof setTimeout> | undefined;
  /** holds the focus while the modal is open */
  focus: Layer | null;
}

let modal: AiModal | null = null;

const MARKUP = html`<div class="modal-card is-tall" role="dialog" aria-modal="true" aria-label="Chart context for a language model">
  <div class="modal-bar"><span>Send to AI</span><span class="ai-count" id="ai-count"></span><button type="button" class="icon-btn" data-ai-close aria-label="Close">✕</button></div>
  <div class="modal-body"><textarea id="ai-text" class="ai-text" spellcheck="false" aria-label="Chart context"></textarea></div>
  <div class="modal-foot"><p class="modal-note">Everything the app knows about this chart, ready to paste into any assistant. Editable before you copy.</p>
    <button type="button" class="btn ghost" data-ai-close>Close</button><button type="button" class="btn" data-ai-copy>Copy</button></div>
</div>`;

const close = (m: AiModal) => {
  m.root.classList.remove('is-open');
  m.focus?.release();
  m.focus = null;
};

async function copyArea(m: AiModal): Promise<void> {
  let ok: boolean;
  try {
    if (!navigator.clipboard) throw new Error('no clipboard');
    await navigator.clipboard.writeText(m.area.value);
    ok = true;
  } catch {
    // selected, so a refused copy command still leaves Ctrl+C to the user
    m.area.select();
    try {
      ok = document.execCommand('copy');
    } catch {
      ok = false;
    }
  }
  m.copy.textContent = ok ? 'Copied' : 'Press Ctrl+C';
  clearTimeout(m.timer);
  m.timer = setTimeout(() => (m.copy.textContent = 'Copy'), COPIED_MS);
}

function aiModal(doc: Document): AiModal {
  if (modal && modal.root.isConnected) return modal;
  const root = doc.createElement('div');
  root.className = 'modal';
  patch(root, MARKUP);
  doc.body.appendChild(root);
  const m: AiModal = {
    root,
    area: root.querySelector<HTMLTextAreaElement>('#ai-text')!,
    count: root.querySelector<HTMLElement>('#ai-count')!,
    copy: root.querySelector<HTMLButtonElement>('[data-ai-copy]')!,
    timer: undefined,
    focus: null,
  };
  root.addEventListener('click', (e) => {
    const t = e.target instanceof Element ? e.target : null;
    if (t === root || t?.closest('[data-ai-close]')) close(m);
    else if (t?.closest('[data-ai-copy]')) void copyArea(m);
  });
  modal = m;
  return m;
}

/**
 * Opens the modal with a text: its length in characters and about a quarter
 * of that in tokens, the caret at the end, the view at the top.
 */
export function openAiModal(text: string, doc: Document = document): void {
  const m = aiModal(doc);
  m.area.value = text;
  const n = text.length;
  m.count.textContent = `${n.toLocaleString()} characters · about ${Math.round(n / 4).toLocaleString()} tokens`;
  m.root.classList.add('is-open');
  m.focus ??= openLayer(m.root.querySelector<HTMLElement>('.modal-card')!, { modal: true, onEscape: () => close(m), initial: null });
  m.area.focus({ preventScroll: true });
  m.area.setSelectionRange(n, n);
  m.area.scrollTop = 0;
}
