/**
 * The Personal tab, its generic view without a profile, the divisional-charts
 * card, and "Send to AI": the chart context for a language model and its modal.
 */
export { renderGeneric, renderPersonal } from './personal';
export type { DashaMode, GenericOptions, LearnCall, PersonalLearnContext, PersonalOptions } from './options';
export { vargaPrompt } from './vargaPrompt';
export { composeChartContext, type AiContextInput } from './chartContext';
export { openAiModal } from './aiModal';
export { vargaCard, vargaCardKey, vargaMatrix, vargaSlide, rashiGlyph } from './vargaMarkup';
export { bindVargaCard } from './vargaCard';
export { chartControls, dayScrubber, bindDayScrubber, profileChooser } from './controlsMarkup';
export { changeRow, grahaChips, grahaRow, hoverHint } from './grahaMarkup';
export { yogaCard, yogaList, yogasCard } from './yogaMarkup';
export { scoredHeader, strengthCard } from './scoredMarkup';
export { dashaCard, dashaLifeList, dashaRow, runningIndex } from './dashaMarkup';
