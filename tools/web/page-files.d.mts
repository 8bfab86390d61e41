import type { Plugin } from 'vite';
export const PAGE_FONTS: { file: string; from: string }[];
export const START_FONTS: string[];
export const FONT_URL: RegExp;
export function pageFiles(): Map<string, Buffer>;
export function pageFilesPlugin(): Plugin;
