/** Month steps for tests of the month's callers: a month given whole, done from the start. */
import type { CalendarMonth, MonthSteps } from '../calendar';

export function wholeMonthSteps(month: CalendarMonth): MonthSteps {
  return { current: () => month, done: true, step: () => false };
}
