import { describe, expect, it } from 'vitest';
import { HEAD_METRICS, MONO_METRICS, SYMBOL_METRICS } from '../../src/drawings/faceMetrics';
import { faceMetrics } from './face-metrics.mjs';

describe('the kundli face metrics', () => {
  it('are those of the font files the page draws with (run tools/web/face-metrics.mjs after changing a face)', () => {
    expect({ head: HEAD_METRICS, mono: MONO_METRICS, symbols: SYMBOL_METRICS }).toEqual(faceMetrics());
  });
});
