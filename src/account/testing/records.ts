/** Small profiles, tombstones and sync records for the sync's unit tests. */
import type { Profile, Tombstone } from '../../profiles/profiles';
import type { SyncRecord } from '../syncRecords';

export const prof = (id: string, updatedAt: number, name = id, extra: Partial<Profile> = {}): Profile => ({
  id,
  name,
  lagnaSign: 1,
  moonSign: 2,
  updatedAt,
  ...extra,
});
export const change = (id: string, updatedAt: number, name = id, extra: Record<string, unknown> = {}): SyncRecord => ({
  kind: 'profile',
  id,
  updatedAt,
  payload: { name, lagnaSign: 1, moonSign: 2, ...extra },
});
export const deletion = (id: string, at: number): SyncRecord => ({ kind: 'profile', id, updatedAt: at, deletedAt: at, payload: null });
export const tomb = (id: string, deletedAt: number): Tombstone => ({ id, deletedAt });
