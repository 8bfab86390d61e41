/** English text pieces that every layer's sentences share. */

/**
 * A number with its English ordinal suffix: 1st, 2nd, 3rd, 4th, 11th, 21st, 111th.
 * @param n any number; the suffix follows its whole part, the number is printed as given
 */
export function ordinal(n: number): string {
  const t = Math.trunc(Math.abs(n));
  let suffix = 'th';
  if (t % 100 < 11 || t % 100 > 13) suffix = ['th', 'st', 'nd', 'rd'][t % 10] ?? 'th';
  return `${n}${suffix}`;
}

/**
 * Items as an English list: empty for none, the item for one, two joined by
 * " and ", more joined by ", " with " and " before the last.
 */
export function joinAnd(items: readonly string[]): string {
  if (items.length <= 2) return items.join(' and ');
  return `${items.slice(0, -1).join(', ')} and ${items[items.length - 1]}`;
}
