import { describe, expect, it } from 'vitest';
import { PAGE_ICONS, renderIconPng, renderIconRgba } from './icons.mjs';

const pixel = (rgba: Buffer, size: number, x: number, y: number) => [...rgba.subarray((y * size + x) * 4, (y * size + x) * 4 + 4)];

describe('icon rendering', () => {
  it('gives the tray 32 x 32 straight RGBA: clear corners, an opaque radium centre', () => {
    const rgba = renderIconRgba(32);
    expect(rgba.length).toBe(4096);
    expect(pixel(rgba, 32, 0, 0)[3]).toBe(0);
    const [r, g, b, a] = pixel(rgba, 32, 16, 8);
    expect(a).toBe(255);
    expect(g).toBeGreaterThan(180);
    expect(g).toBeGreaterThan(b + 100);
    expect(r).toBeGreaterThan(b);
    // The rim is olive #4a5320; with straight alpha its half-covered pixels keep
    // that colour, where premultiplied ones would darken with their coverage.
    const rim = [];
    for (let i = 0; i < rgba.length; i += 4) if (rgba[i + 3] >= 32 && rgba[i + 3] < 128) rim.push(rgba[i + 1]);
    expect(rim.length).toBeGreaterThan(20);
    rim.sort((a, b) => a - b);
    expect(rim[rim.length >> 1]).toBeGreaterThan(70);
  });

  it('fills a maskable icon to its corners', () => {
    const rgba = renderIconRgba(64, { maskable: true });
    expect(pixel(rgba, 64, 0, 0)[3]).toBe(255);
    expect(pixel(rgba, 64, 63, 63)[3]).toBe(255);
  });

  it('writes PNG files of each page icon size', () => {
    for (const icon of PAGE_ICONS) {
      const png = renderIconPng(icon.size, { maskable: icon.maskable });
      expect(png.subarray(1, 4).toString('latin1')).toBe('PNG');
      expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([icon.size, icon.size]);
    }
  });

  it.each([0, -1, 12.5, Number.NaN, 5000])('refuses the size %s', (size) => {
    expect(() => renderIconRgba(size)).toThrow(RangeError);
  });
});
