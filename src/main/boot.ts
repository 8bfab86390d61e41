// Entry placeholder until routing lands.
export {};
