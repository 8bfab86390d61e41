/** The sky and time engine's public surface. */
export * from './angles';
export * from './search';
export * from './tables';
export * from './sky';
export * from './panchang';
export * from './vedicDay';
export * from './dayDivisions';
export * from './lunarMonth';
export * from './festivals';
export * from './festivalRules';
export * from './calendar';
export * from './localDate';
export * from './ingress';
export * from './transit';
export * from './birth';
export * from './natal';
export * from './dasha';
