import type { Plugin } from 'vite';
export function zoneDataKey(): string;
export function zonePrefix(): string;
export function packZones(out: string): void;
export function packedZones(): string;
export function zoneFilesPlugin(): Plugin;
