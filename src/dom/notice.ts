/**
 * The page's alert notices (a failed save, what the desktop program found):
 * one element each, made on first use and placed before the status bar.
 */

/**
 * The notice element `id`, made once with `className` and role alert, its
 * clicks handed to `onClick`.
 */
export function noticeElement(doc: Document, id: string, className: string, onClick: (e: MouseEvent) => void): HTMLElement {
  const found = doc.getElementById(id);
  if (found) return found;
  const el = doc.createElement('div');
  el.id = id;
  el.className = className;
  el.setAttribute('role', 'alert');
  const bar = doc.querySelector('.statusbar');
  (bar?.parentElement ?? doc.body).insertBefore(el, bar);
  el.addEventListener('click', onClick);
  return el;
}
