/** "Send to AI": the chart context for a language model and the modal that shows it. */
export * from './chartContext';
export { openAiModal } from './aiModal';
