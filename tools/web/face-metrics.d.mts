export const TABLE_FILE: string;
export function faceMetrics(): Record<'head' | 'mono' | 'symbols', Record<string, [number, number, number]>>;
export function faceMetricsModule(m?: ReturnType<typeof faceMetrics>): string;
