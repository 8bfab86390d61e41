/**
 * Opening and closing a topic from a main-application page: on the desktop in
 * the learn window docked beside the panel, in a browser in a drawer.
 */
import { openLayer, type Layer } from '../dom/focusTrap';
import { html } from '../format/html';
import { patch } from '../dom/patch';
import { dismissOnOutsideClick } from './outsideClick';
import { renderTopic } from './render';
import { resolveTopic } from './resolve';
import type { LearnContext } from './topic';

/** The payload of "learn:topic": the key, not the topic; the learn window resolves it itself. */
export interface LearnTopicEvent {
  kind: string;
  id: string;
  ctx: LearnContext | null;
}

/** A desktop window as this module uses it; every operation rejects on failure. */
export interface LearnWindowLike {
  show(): Promise<void>;
  hide(): Promise<void>;
  setFocus(): Promise<void>;
}

/** What the panel needs of the desktop program (the frame passes the bridge). */
export interface LearnDesktop {
  /** the window labelled "learn", or null when there is none */
  learnWindow(): Promise<LearnWindowLike | null>;
  /** the window this page runs in */
  currentWindow(): Promise<LearnWindowLike>;
  /** places the learn window beside the visible panel, else beside the main window */
  dockLearn(): Promise<unknown>;
  /** sends "learn:topic" to the learn window */
  sendTopic(payload: LearnTopicEvent): Promise<void>;
}

/** The learn panel of one main-application page. */
export class LearnPanel {
  private drawer: HTMLElement | null = null;
  private drawerScroll: HTMLElement | null = null;
  /** the learn window this page showed and has not hidden since */
  private opened: LearnWindowLike | null = null;
  private readonly arm: () => void;
  /** The open drawer's focus layer: Escape closes it, and the focus goes back on closing. */
  private focus: Layer | null = null;

  /**
   * @param doc the page
   * @param desktop the desktop program, or null in a browser
   * @param now the clock, ms since 1970 (the transits topic reads it)
   */
  constructor(
    private readonly doc: Document,
    private readonly desktop: LearnDesktop | null,
    private readonly now: () => number = Date.now,
  ) {
    this.arm = dismissOnOutsideClick(
      {
        isOpen: () => (this.desktop ? this.opened !== null : !!this.drawer?.classList.contains('is-open')),
        inside: (t) => !!this.drawer?.contains(t),
        keep: (t) => t.closest('[data-learn]') !== null,
        // a click elsewhere leaves the focus where that click put it
        close: () => this.closeTopic(false),
      },
      doc,
    );
  }

  /**
   * Opens the topic of a key; nothing happens when it names nothing. On the
   * desktop a missing learn window or a failing step ends the opening there.
   */
  async openTopic(kind: string, id: string, ctx: LearnContext | null = null): Promise<void> {
    const topic = resolveTopic(kind, id, ctx, this.now());
    if (!topic) return;
    this.arm();
    if (!this.desktop) {
      const scroll = this.learnDrawer();
      renderTopic(scroll, topic);
      scroll.scrollTop = 0;
      this.drawer?.classList.add('is-open');
      this.doc.body.classList.add('has-drawer');
      // The drawer takes the focus when it opens; a second topic drawn into it leaves the focus be.
      if (this.drawer && !this.focus) {
        this.focus = openLayer(this.drawer, {
          modal: false,
          onEscape: () => this.closeTopic(),
          initial: this.drawer.querySelector<HTMLElement>('.lp-close'),
        });
      }
      return;
    }
    const d = this.desktop;
    try {
      const learn = await d.learnWindow();
      if (!learn) return;
      const back = await d.currentWindow();
      await d.dockLearn();
      await learn.show();
      this.opened = learn;
      await d.sendTopic({ kind, id, ctx });
      await back.setFocus();
    } catch (err) {
      console.warn('korvan: the learn window could not be opened', err);
    }
  }

  /**
   * Closes the drawer and hides the learn window this page opened (a failure is ignored).
   * @param restore give the focus back to where it was when the drawer opened
   */
  closeTopic(restore = true): void {
    this.focus?.release(restore);
    this.focus = null;
    this.drawer?.classList.remove('is-open');
    this.doc.body.classList.remove('has-drawer');
    const learn = this.opened;
    this.opened = null;
    learn?.hide().catch(() => {});
  }

  /** The drawer's scroll area; the drawer is made on first use. */
  private learnDrawer(): HTMLElement {
    if (this.drawerScroll) return this.drawerScroll;
    const doc = this.doc;
    const aside = doc.createElement('aside');
    aside.className = 'learn-drawer';
    aside.setAttribute('aria-label', 'Learn');
    patch(
      aside,
      html`<div class="lp-bar"><span class="lp-title">Learn</span><button class="icon-btn lp-close" type="button" aria-label="Close" title="Close">✕</button></div><div class="lp-scroll"></div>`,
    );
    aside.querySelector('.lp-close')?.addEventListener('click', () => this.closeTopic());
    doc.body.append(aside);
    this.drawer = aside;
    this.drawerScroll = aside.querySelector<HTMLElement>('.lp-scroll')!;
    return this.drawerScroll;
  }
}
