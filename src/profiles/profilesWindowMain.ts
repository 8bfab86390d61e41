/**
 * The page of the desktop's "profiles" window: it holds no record of its own,
 * draws the list it is sent, and answers a pick or an add to every window.
 */
import { patch } from '../dom/patch';
import { bindProfileList, EVENT_ADD, EVENT_LIST, EVENT_PICK, PROFILES_SHELL, renderProfileList, type ProfileList } from './picker';

const EMPTY: ProfileList = { profiles: [], activeId: null, recent: [] };

/** Starts the profiles window's page. */
export function profilesWindowMain(doc: Document = document): void {
  doc.body.classList.add('profiles-window');
  patch(doc.body, PROFILES_SHELL);
  const scroll = doc.getElementById('pf-scroll')!;
  renderProfileList(scroll, EMPTY);
  if (window.__KORVAN__ == null) return;
  void wire(doc, scroll).catch((err) => console.warn('korvan: profiles window unavailable', err));
}

async function wire(doc: Document, scroll: HTMLElement): Promise<void> {
  const [{ emit, listen }, { getCurrentWindow }] = await Promise.all([import('../bridge/event'), import('../bridge/window')]);
  const win = getCurrentWindow();
  const hide = (): void => {
    win.hide().catch(() => {});
  };
  await listen<ProfileList | null>(EVENT_LIST, (e) => {
    const list = e.payload && Array.isArray(e.payload.profiles) ? e.payload : EMPTY;
    renderProfileList(scroll, list);
    scroll.scrollTop = 0;
  });
  bindProfileList(scroll, {
    onPick: (id) => {
      void emit(EVENT_PICK, id)
        .catch(() => {})
        .finally(hide);
    },
    onAdd: () => {
      void emit(EVENT_ADD)
        .catch(() => {})
        .finally(hide);
    },
  });
  doc.getElementById('pf-close')?.addEventListener('click', hide);
}
