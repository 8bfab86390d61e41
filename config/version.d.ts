export function appVersion(env?: Record<string, string | undefined>): string;
