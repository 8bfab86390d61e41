import type { Plugin } from 'vite';
export const CACHE_PREFIX: string;
export const WORKER_FILE: string;
export const ON_DEMAND: RegExp;
export function cacheName(version: string): string;
export function precacheList(files: string[], entry?: string): string[];
export function worker(scope: unknown, cache: string, prefix: string, precache: string[]): void;
export function serviceWorkerSource(cache: string, precache: string[]): string;
export function serviceWorkerPlugin(options: { version: string }): Plugin;
