/**
 * The profile editor in a modal dialog: one at a time, closed by its close
 * button, its secondary button, a click outside its card or Escape. It holds
 * the focus while open and gives it back to its opener when it closes.
 */
import { detachDatePicker } from '../dom/datePicker';
import { openLayer, type Layer } from '../dom/focusTrap';
import { patch as patchInto } from '../dom/patch';
import { html } from '../format/html';
import type { Place } from '../places/places';
import { bindProfileForm, profileFormHtml, typedName, type ProfileChange } from './profileForm';
import type { Profile } from './profiles';

/** What the dialog is opened with. */
export interface ProfileDialogOptions {
  /** The profile as opened (a stored one, or an unsaved one for the add action). */
  editing: Profile;
  place: Place | null;
  /** The instant being read. */
  now?: Date;
  /** Stores one change; `redraw` asks the host to draw again. */
  patch: (change: ProfileChange, redraw: boolean) => void;
  /** The latest stored version of the profile. */
  current: () => Profile;
  /** Whether the profile is still stored (default: always). */
  exists?: () => boolean;
  /** Called when the dialog closes (not when another dialog replaces it). */
  onClose?: () => void;
  title?: string;
  saveLabel?: string;
  note?: string;
  /** Called after the primary button has stored the form. */
  onSave?: () => void;
}

const NS = 'dlg-';
let openDialog: HTMLElement | null = null;
/** The open dialog's focus layer. */
let openFocus: Layer | null = null;

/**
 * Opens the dialog on a profile; a dialog already open is removed first
 * without its `onClose`.
 * @returns the dialog's layer element
 */
export function openProfileDialog(opts: ProfileDialogOptions): HTMLElement {
  const { editing, place, patch, current, exists, onClose, onSave } = opts;
  const title = opts.title ?? 'Profile';
  const saveLabel = opts.saveLabel ?? 'Save';
  const note = opts.note ?? 'Changes apply as you make them.';
  const now = opts.now ?? new Date();
  // A dialog replacing another goes back to where that one was opened from.
  const opener = openFocus?.returnTarget();
  if (openDialog) {
    openFocus?.release(false);
    openFocus = null;
    detachDatePicker(`${NS}bdate`);
    openDialog.remove();
    openDialog = null;
  }
  const layer = document.createElement('div');
  layer.className = 'modal is-open pf-dialog';
  patchInto(
    layer,
    html`<div class="modal-card is-form" role="dialog" aria-modal="true" aria-labelledby="${NS}title"><div class="modal-bar"><span id="${NS}title">${title}</span><span class="modal-sub">${editing.name}</span><button type="button" class="icon-btn" data-dlg-close aria-label="Close" title="Close">✕</button></div><div class="modal-body">${profileFormHtml(editing, NS, { now, hints: false })}</div><div class="modal-foot"><span class="modal-note">${note}</span><button type="button" class="btn ghost" data-dlg-close>${saveLabel === 'Save' ? 'Close' : 'Cancel'}</button><button type="button" class="btn" data-dlg-save>${saveLabel}</button></div></div>`,
  );
  document.body.appendChild(layer);
  openDialog = layer;
  const form = bindProfileForm(layer, { ns: NS, editing, place, patch, now, current, exists, saved: saveLabel === 'Save' });

  let closed = false;
  let focus: Layer | null = null;
  const close = (): void => {
    if (closed) return;
    closed = true;
    detachDatePicker(`${NS}bdate`);
    layer.remove();
    if (openDialog === layer) {
      openDialog = null;
      openFocus = null;
    }
    onClose?.();
    // after onClose, whose render may have drawn the opener anew
    focus?.release();
  };
  for (const b of layer.querySelectorAll('[data-dlg-close]')) b.addEventListener('click', close);
  layer.addEventListener('click', (e) => {
    if (e.target === layer) close();
  });
  layer.querySelector('[data-dlg-save]')?.addEventListener('click', () => {
    // A profile deleted in another window keeps the dialog open with what was typed, and says so.
    if (!form.save()) return;
    onSave?.();
    close();
  });
  const name = layer.querySelector<HTMLInputElement>(`#${NS}pname`);
  // The bar names the profile as typed so far, not as it was opened.
  const sub = layer.querySelector<HTMLElement>('.modal-sub');
  name?.addEventListener('input', () => {
    if (sub) sub.textContent = typedName(name.value, editing.name);
  });
  const card = layer.querySelector<HTMLElement>('.modal-card')!;
  focus = openLayer(card, { modal: true, onEscape: close, initial: name, ...(opener ? { returnTo: opener } : {}) });
  openFocus = focus;
  name?.select();
  return layer;
}
