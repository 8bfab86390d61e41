/**
 * The learning panel wired to this page: the topic opener of a main page and
 * the learn window's page, each with the desktop program's bridge when the
 * page runs inside it. The panel and the bridge load on first use.
 */
import { isDesktop } from '../desktop/bridge';
import type { LearnDesktop, LearnPanel, LearnWindowHost } from '../learn';
import { setTopicOpener } from './openTopic';

async function learnDesktop(): Promise<LearnDesktop> {
  const [{ invoke }, { emitTo }, { getCurrentWindow, getWindow }] = await Promise.all([
    import('../bridge/core'),
    import('../bridge/event'),
    import('../bridge/window'),
  ]);
  return {
    learnWindow: () => getWindow('learn'),
    currentWindow: async () => getCurrentWindow(),
    dockLearn: () => invoke('dock_learn'),
    sendTopic: (payload) => emitTo('learn', 'learn:topic', payload),
  };
}

async function learnWindowHost(): Promise<LearnWindowHost> {
  const [{ listen }, { getCurrentWindow }] = await Promise.all([import('../bridge/event'), import('../bridge/window')]);
  return {
    onTopic: (handler) => listen('learn:topic', (e) => handler(e.payload)),
    hideSelf: () => getCurrentWindow().hide(),
  };
}

/** Installs the opener of a main-application page: every marked term opens its topic here. */
export function installLearnPanel(doc: Document = document): void {
  let panel: Promise<LearnPanel> | null = null;
  const load = (): Promise<LearnPanel> =>
    (panel ??= Promise.all([import('../learn'), isDesktop() ? learnDesktop() : null]).then(
      ([m, desktop]) => new m.LearnPanel(doc, desktop),
    ));
  setTopicOpener((kind, id, ctx) => {
    load()
      .then((p) => p.openTopic(kind, id, ctx))
      .catch((err) => console.error('korvan: the learning panel could not be loaded', err));
  });
}

/** Starts the learn window's page. */
export async function startLearnWindow(doc: Document = document): Promise<void> {
  const [m, host] = await Promise.all([import('../learn'), isDesktop() ? learnWindowHost() : null]);
  m.learnWindowMain(doc, host);
}
