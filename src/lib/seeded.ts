/**
 * A reproducible generator of numbers in [0, 1) (mulberry32), for seeded
 * random runs that a failure can name and repeat.
 * @param seed any number; its low 32 bits are the state
 */
export function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
