// The stored keys, the moment and the profiles the browser tests seed pages with.

export const SETTINGS = 'korvan.settings.v1';
export const JOURNAL = 'korvan.journal.v1';
// Monday 9 March 2026, 10:40 in Kolkata and in Hyderabad (the default place of Asia/Kolkata)
export const MORNING = new Date('2026-03-09T05:10:00Z');

/** Storage seed of one settings record. */
export const settingsSeed = (record) => ({ [SETTINGS]: JSON.stringify(record) });
/** Settings fields that store one profile and make it the active one. */
export const withProfile = (profile) => ({ profiles: [profile], activeProfile: profile.id });

export const RAVI_DELHI = {
  id: 'p-ravi',
  name: 'Ravi',
  lagnaSign: 4,
  moonSign: 9,
  updatedAt: 5,
  birth: { date: '1990-05-17', time: '06:45', lat: 28.6139, lon: 77.209, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'New Delhi' },
};
export const RAVI_HYDERABAD = {
  id: 'p-ravi',
  name: 'Ravi',
  lagnaSign: 0,
  moonSign: 0,
  updatedAt: 1,
  birth: { date: '1990-05-17', time: '06:30', lat: 17.385, lon: 78.4867, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'Hyderabad' },
};
/** Signs only, no birth. */
export const ASHA = { id: 'p-asha', name: 'Asha', lagnaSign: 0, moonSign: 3, updatedAt: 1, birth: null };
export const ASHA_TENALI = {
  id: 'p-asha',
  name: 'Asha Rao',
  lagnaSign: 4,
  moonSign: 2,
  updatedAt: 1,
  birth: { date: '1990-03-05', time: '10:30', lat: 16.243, lon: 80.64, offsetMinutes: 330, tz: 'Asia/Kolkata', place: 'Tenali' },
};
