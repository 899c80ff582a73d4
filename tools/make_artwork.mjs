#!/usr/bin/env node
// Draws the launcher's artwork from its own line drawing and writes the files the front end
// and the window use. Run from anywhere: `node tools/make_artwork.mjs`; commit the output.
//
//   ui/public/Quellmar-Vostrand_2_white_long.png  2143 x 628, white logo on transparent
//   ui/public/Razazuzidar2.avo                    1920 x 1080 PNG, game card background
//   ui/public/duskweaver3.png                     1920 x 1080 PNG, news image
//   ui/public/orvathel.png                        1920 x 1080 PNG
//   ui/public/quellmar-icon.svg                   page icon
//   ui/public/quellmar-mark.svg                   emblem with the name
//   config/icons/window_icon_256.rgba             256 x 256 raw RGBA window icon, opaque
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");

// ---------------------------------------------------------------------------------------------
// The drawing: an angular stroke alphabet on a 4 x 6 grid and a hexagonal emblem, as polylines.

const GLYPHS = {
  A: [[[0, 6], [2, 0], [4, 6]], [[0.7, 4], [3.3, 4]]],
  D: [[[0, 0], [0, 6], [2.5, 6], [4, 4.5], [4, 1.5], [2.5, 0], [0, 0]]],
  E: [[[4, 0], [0, 0], [0, 6], [4, 6]], [[0, 3], [3, 3]]],
  L: [[[0, 0], [0, 6], [4, 6]]],
  M: [[[0, 6], [0, 0], [2, 3.5], [4, 0], [4, 6]]],
  N: [[[0, 6], [0, 0], [4, 6], [4, 0]]],
  O: [[[1.2, 0], [2.8, 0], [4, 1.2], [4, 4.8], [2.8, 6], [1.2, 6], [0, 4.8], [0, 1.2], [1.2, 0]]],
  Q: [
    [[1.2, 0], [2.8, 0], [4, 1.2], [4, 4.8], [2.8, 6], [1.2, 6], [0, 4.8], [0, 1.2], [1.2, 0]],
    [[2.6, 4.4], [4.2, 6.4]],
  ],
  R: [[[0, 6], [0, 0], [3, 0], [4, 1], [4, 2.2], [3, 3.2], [0, 3.2]], [[2, 3.2], [4, 6]]],
  S: [[[4, 0.8], [3.2, 0], [0.8, 0], [0, 0.8], [0, 2.2], [0.8, 3], [3.2, 3], [4, 3.8], [4, 5.2], [3.2, 6], [0.8, 6], [0, 5.2]]],
  T: [[[0, 0], [4, 0]], [[2, 0], [2, 6]]],
  U: [[[0, 0], [0, 4.8], [1.2, 6], [2.8, 6], [4, 4.8], [4, 0]]],
  V: [[[0, 0], [2, 6], [4, 0]]],
  2: [[[0, 1.2], [1.2, 0], [2.8, 0], [4, 1.2], [4, 2.4], [0, 6], [4, 6]]],
  " ": [],
};
const GLYPH_ADVANCE = 5.6;

/** Polylines of `text` with the top-left of the first glyph at (x, y), `unit` pixels per grid step. */
function textLines(text, x, y, unit) {
  const lines = [];
  [...text].forEach((ch, i) => {
    for (const line of GLYPHS[ch]) {
      lines.push(line.map(([gx, gy]) => [x + (i * GLYPH_ADVANCE + gx) * unit, y + gy * unit]));
    }
  });
  return lines;
}

function textWidth(text, unit) {
  return (text.length * GLYPH_ADVANCE - (GLYPH_ADVANCE - 4)) * unit;
}

/** The emblem: a hexagon, an inner chevron and a "Q" in the middle, centred on (cx, cy). */
function emblemLines(cx, cy, radius) {
  const hexagon = [];
  for (let k = 0; k <= 6; k++) {
    const angle = Math.PI / 6 + (k * Math.PI) / 3;
    hexagon.push([cx + radius * Math.cos(angle), cy + radius * Math.sin(angle)]);
  }
  const r = radius * 0.62;
  const chevron = [
    [cx - r, cy - r * 0.35],
    [cx, cy - r],
    [cx + r, cy - r * 0.35],
  ];
  const unit = radius * 0.12;
  const q = textLines("Q", cx - 2 * unit, cy - 2 * unit, unit);
  return [hexagon, chevron, ...q];
}

// ---------------------------------------------------------------------------------------------
// Raster helpers.

function mulberry32(seed) {
  return () => {
    seed |= 0;
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function hex(colour) {
  return [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16));
}

function mix(a, b, t) {
  return a.map((v, i) => v + (b[i] - v) * t);
}

class Canvas {
  constructor(width, height, background = [0, 0, 0, 0]) {
    this.width = width;
    this.height = height;
    this.pixels = new Float32Array(width * height * 4);
    for (let i = 0; i < width * height; i++) this.pixels.set(background, i * 4);
  }

  /** Source-over blend of a straight-alpha colour with coverage `alpha`. */
  blend(x, y, rgb, alpha) {
    if (alpha <= 0) return;
    const i = (y * this.width + x) * 4;
    const p = this.pixels;
    const outA = alpha + p[i + 3] * (1 - alpha);
    for (let c = 0; c < 3; c++) {
      p[i + c] = outA > 0 ? (rgb[c] * alpha + p[i + c] * p[i + 3] * (1 - alpha)) / outA : 0;
    }
    p[i + 3] = outA;
  }

  /** Anti-aliased strokes with round ends and joins. */
  stroke(lines, width, rgb, opacity = 1) {
    const half = width / 2;
    const segments = lines.flatMap((line) => line.slice(1).map((point, i) => [line[i], point]));
    const coverage = new Float32Array(this.width * this.height);
    for (const [[x1, y1], [x2, y2]] of segments) {
      const dx = x2 - x1;
      const dy = y2 - y1;
      const lengthSq = dx * dx + dy * dy || 1;
      const left = Math.max(0, Math.floor(Math.min(x1, x2) - half - 1));
      const right = Math.min(this.width - 1, Math.ceil(Math.max(x1, x2) + half + 1));
      const top = Math.max(0, Math.floor(Math.min(y1, y2) - half - 1));
      const bottom = Math.min(this.height - 1, Math.ceil(Math.max(y1, y2) + half + 1));
      for (let y = top; y <= bottom; y++) {
        for (let x = left; x <= right; x++) {
          const px = x + 0.5;
          const py = y + 0.5;
          const t = Math.max(0, Math.min(1, ((px - x1) * dx + (py - y1) * dy) / lengthSq));
          const distance = Math.hypot(px - (x1 + t * dx), py - (y1 + t * dy));
          const cover = Math.max(0, Math.min(1, half + 0.5 - distance));
          const k = y * this.width + x;
          if (cover > coverage[k]) coverage[k] = cover;
        }
      }
    }
    for (let k = 0; k < coverage.length; k++) {
      if (coverage[k] > 0) this.blend(k % this.width, Math.floor(k / this.width), rgb, coverage[k] * opacity);
    }
  }

  rgba() {
    const out = Buffer.alloc(this.width * this.height * 4);
    for (let i = 0; i < out.length; i++) {
      const value = i % 4 === 3 ? this.pixels[i] * 255 : this.pixels[i];
      out[i] = Math.max(0, Math.min(255, Math.round(value)));
    }
    return out;
  }
}

// ---------------------------------------------------------------------------------------------
// PNG writer (8-bit RGBA, per-row filter chosen by the smallest sum of residuals).

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function encodePng(width, height, rgba) {
  const stride = width * 4;
  const filtered = Buffer.alloc((stride + 1) * height);
  const candidate = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const row = rgba.subarray(y * stride, (y + 1) * stride);
    const above = y > 0 ? rgba.subarray((y - 1) * stride, y * stride) : null;
    let best = { type: 0, cost: Infinity, bytes: null };
    for (const type of [0, 1, 2]) {
      let cost = 0;
      for (let i = 0; i < stride; i++) {
        const prediction = type === 1 ? (i >= 4 ? row[i - 4] : 0) : type === 2 ? (above ? above[i] : 0) : 0;
        const value = (row[i] - prediction) & 0xff;
        candidate[i] = value;
        cost += value < 128 ? value : 256 - value;
      }
      if (cost < best.cost) best = { type, cost, bytes: Buffer.from(candidate) };
    }
    filtered[y * (stride + 1)] = best.type;
    best.bytes.copy(filtered, y * (stride + 1) + 1);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(filtered, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// ---------------------------------------------------------------------------------------------
// The pictures.

const PURPLE = hex("#9B87F5");
const WHITE = [255, 255, 255];

function wideLogo() {
  const canvas = new Canvas(2143, 628);
  canvas.stroke(emblemLines(300, 314, 250), 26, WHITE);
  const big = 34;
  const small = 26;
  canvas.stroke(textLines("QUELLMAR", 620, 92, big), 0.75 * big, WHITE);
  canvas.stroke(textLines("VOSTRAND 2", 620, 92 + 6 * big + 70, small), 0.75 * small, WHITE);
  return encodePng(canvas.width, canvas.height, canvas.rgba());
}

/** A night landscape: sky gradient, stars, a glowing moon and layered ridges fading into haze. */
function landscape({ seed, skyTop, skyBottom, moon, moonAt, ridges }) {
  const width = 1920;
  const height = 1080;
  const random = mulberry32(seed);
  const canvas = new Canvas(width, height, [0, 0, 0, 1]);
  const top = hex(skyTop);
  const bottom = hex(skyBottom);
  const moonColour = hex(moon);
  const [mx, my, mr] = moonAt;

  for (let y = 0; y < height; y++) {
    const sky = mix(top, bottom, y / height);
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const distance = Math.hypot(x - mx, y - my);
      const glow = Math.exp(-Math.max(0, distance - mr) / (mr * 1.8)) * 0.45;
      const disc = Math.max(0, Math.min(1, mr + 0.5 - distance));
      const lit = mix(mix(sky, moonColour, glow), moonColour, disc);
      canvas.pixels.set(lit, i);
    }
  }
  for (let s = 0; s < 420; s++) {
    const x = Math.floor(random() * width);
    const y = Math.floor(random() * height * 0.55);
    canvas.blend(x, y, WHITE, 0.3 + random() * 0.6);
  }
  ridges.forEach(({ colour, base, amplitude }, layer) => {
    const waves = Array.from({ length: 4 }, () => ({
      frequency: (1 + random() * 5) / width,
      phase: random() * Math.PI * 2,
      weight: 0.3 + random(),
    }));
    const total = waves.reduce((sum, w) => sum + w.weight, 0);
    const rgb = hex(colour);
    for (let x = 0; x < width; x++) {
      const wave = waves.reduce((sum, w) => sum + w.weight * Math.sin(x * w.frequency * Math.PI * 2 + w.phase), 0);
      const crest = height * base - (wave / total) * height * amplitude;
      for (let y = Math.max(0, Math.floor(crest)); y < height; y++) {
        const edge = Math.min(1, y + 1 - crest);
        const haze = Math.min(1, (y - crest) / (height * 0.6));
        const shade = mix(rgb, bottom, 0.35 * (1 - haze) / (layer + 1));
        canvas.blend(x, y, shade, edge);
      }
    }
  });
  return encodePng(width, height, canvas.rgba());
}

function windowIcon() {
  const canvas = new Canvas(256, 256, [0, 0, 0, 1]);
  canvas.stroke(emblemLines(128, 100, 72), 9, PURPLE);
  const unit = 7;
  const text = "QV2";
  canvas.stroke(textLines(text, 128 - textWidth(text, unit) / 2, 196, unit), 5, WHITE);
  return canvas.rgba();
}

function svgPolylines(lines, width, colour) {
  const round = (v) => Math.round(v * 100) / 100;
  return lines
    .map(
      (line) =>
        `<polyline points="${line.map(([x, y]) => `${round(x)},${round(y)}`).join(" ")}" ` +
        `fill="none" stroke="${colour}" stroke-width="${width}" stroke-linecap="round" stroke-linejoin="round"/>`,
    )
    .join("\n  ");
}

function pageIconSvg() {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="31.88" height="32" viewBox="0 0 31.88 32">\n` +
    `  <rect width="31.88" height="32" rx="6" fill="#1A1F2C"/>\n` +
    `  ${svgPolylines(emblemLines(15.94, 16, 13), 2, "#9B87F5")}\n</svg>\n`
  );
}

function markSvg() {
  const unit = 8;
  const text = "QV2";
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="206" height="231" viewBox="0 0 206 231">\n` +
    `  ${svgPolylines(emblemLines(103, 80, 72), 8, "#9B87F5")}\n` +
    `  ${svgPolylines(textLines(text, 103 - textWidth(text, unit) / 2, 172, unit), 6, "#FFFFFF")}\n</svg>\n`
  );
}

function write(path, bytes) {
  const target = join(root, path);
  mkdirSync(dirname(target), { recursive: true });
  writeFileSync(target, bytes);
  console.log(`${path}: ${bytes.length} bytes`);
}

write("ui/public/Quellmar-Vostrand_2_white_long.png", wideLogo());
write(
  "ui/public/Razazuzidar2.avo",
  landscape({
    seed: 2,
    skyTop: "#120E2A",
    skyBottom: "#5B3F8F",
    moon: "#F2E9FF",
    moonAt: [1380, 300, 90],
    ridges: [
      { colour: "#3A2B63", base: 0.62, amplitude: 0.12 },
      { colour: "#251C45", base: 0.74, amplitude: 0.09 },
      { colour: "#14102A", base: 0.86, amplitude: 0.06 },
    ],
  }),
);
write(
  "ui/public/duskweaver3.png",
  landscape({
    seed: 3,
    skyTop: "#1B1030",
    skyBottom: "#D9734A",
    moon: "#FFE2B0",
    moonAt: [560, 620, 140],
    ridges: [
      { colour: "#6B3A4E", base: 0.66, amplitude: 0.1 },
      { colour: "#3B2238", base: 0.78, amplitude: 0.08 },
      { colour: "#1A1F2C", base: 0.9, amplitude: 0.05 },
    ],
  }),
);
write(
  "ui/public/orvathel.png",
  landscape({
    seed: 5,
    skyTop: "#050B1A",
    skyBottom: "#1EAEDB",
    moon: "#DDF6FF",
    moonAt: [1500, 220, 60],
    ridges: [
      { colour: "#1D4E6B", base: 0.6, amplitude: 0.14 },
      { colour: "#12324A", base: 0.73, amplitude: 0.1 },
      { colour: "#0A1A2A", base: 0.87, amplitude: 0.07 },
    ],
  }),
);
write("ui/public/quellmar-icon.svg", pageIconSvg());
write("ui/public/quellmar-mark.svg", markSvg());
write("config/icons/window_icon_256.rgba", windowIcon());
