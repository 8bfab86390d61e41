export const ICON_SVG: string;
export const PAGE_ICONS: { file: string; size: number; maskable: boolean }[];
export function iconSvg(opts?: { maskable?: boolean }): string;
export function renderIconPng(size: number, opts?: { maskable?: boolean }): Buffer;
export function renderIconRgba(size: number, opts?: { maskable?: boolean }): Buffer;
