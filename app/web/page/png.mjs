// A small PNG reader and writer for the page's build step (the icons scaled from the
// packaging icon) and the browser tests (screenshots compared pixel by pixel). It reads
// 8-bit grey, grey+alpha, RGB, RGBA and palette images without interlacing, which is what
// our tools and Chromium write, and refuses anything else by name.
import zlib from "node:zlib";

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
const CHANNELS = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

// Decodes a PNG into { width, height, rgba } (rgba: 4 bytes a pixel, not premultiplied).
export function decodePng(bytes, name = "image") {
  const fail = (why) => {
    throw new Error(`${name}: ${why}`);
  };
  if (bytes.length < 8 || !bytes.subarray(0, 8).equals(SIGNATURE)) fail("not a PNG file");
  let width = 0, height = 0, depth = 0, colour = -1, interlace = 0;
  let palette = null, transparency = null;
  const data = [];
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (body.length !== length) fail(`chunk ${type} cut short`);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colour = body[9];
      interlace = body[12];
    } else if (type === "PLTE") palette = body;
    else if (type === "tRNS") transparency = body;
    else if (type === "IDAT") data.push(body);
    else if (type === "IEND") break;
    at += 12 + length;
  }
  if (!(colour in CHANNELS)) fail(`colour type ${colour} is not one this reader knows`);
  if (depth !== 8) fail(`bit depth ${depth}: only 8-bit images are read`);
  if (interlace !== 0) fail("interlaced images are not read");
  if (colour === 3 && !palette) fail("palette image without a palette");
  const channels = CHANNELS[colour];
  const stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  if (raw.length < (stride + 1) * height) fail("image data cut short");
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let p;
      switch (filter) {
        case 0: p = 0; break;
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) >> 1; break;
        case 4: {
          const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: fail(`row ${y} has unknown filter ${filter}`);
      }
      out[i] = (line[i] + p) & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    const s = i * channels, d = i * 4;
    if (colour === 6) rows.copy(rgba, d, s, s + 4);
    else if (colour === 2) {
      rows.copy(rgba, d, s, s + 3);
      rgba[d + 3] = 255;
    } else if (colour === 3) {
      const index = rows[s];
      palette.copy(rgba, d, index * 3, index * 3 + 3);
      rgba[d + 3] = transparency && index < transparency.length ? transparency[index] : 255;
    } else {
      rgba.fill(rows[s], d, d + 3);
      rgba[d + 3] = colour === 4 ? rows[s + 1] : 255;
    }
  }
  return { width, height, rgba };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = CRC_TABLE[(c ^ byte) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

// Encodes { width, height, rgba } as an 8-bit RGBA PNG.
export function encodePng({ width, height, rgba }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6;
  const stride = width * 4;
  const raw = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; ++y) {
    // Filter "up" on every row but the first: smaller than none for drawn pictures.
    raw[y * (stride + 1)] = y > 0 ? 2 : 0;
    for (let i = 0; i < stride; ++i) {
      const value = rgba[y * stride + i];
      raw[y * (stride + 1) + 1 + i] = y > 0 ? (value - rgba[(y - 1) * stride + i]) & 255 : value;
    }
  }
  return Buffer.concat([SIGNATURE, chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(raw, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}

// Scales an image to size x size by area averaging (for shrinking; growing repeats
// pixels), weighting colours by alpha so transparent pixels do not darken the edges.
export function scaleImage({ width, height, rgba }, size) {
  const out = Buffer.alloc(size * size * 4);
  for (let y = 0; y < size; ++y) {
    const y0 = (y * height) / size, y1 = ((y + 1) * height) / size;
    for (let x = 0; x < size; ++x) {
      const x0 = (x * width) / size, x1 = ((x + 1) * width) / size;
      let r = 0, g = 0, b = 0, a = 0, area = 0;
      for (let sy = Math.floor(y0); sy < Math.ceil(y1); ++sy) {
        const wy = Math.min(sy + 1, y1) - Math.max(sy, y0);
        for (let sx = Math.floor(x0); sx < Math.ceil(x1); ++sx) {
          const w = wy * (Math.min(sx + 1, x1) - Math.max(sx, x0));
          const s = (sy * width + sx) * 4;
          const alpha = rgba[s + 3] * w;
          r += rgba[s] * alpha;
          g += rgba[s + 1] * alpha;
          b += rgba[s + 2] * alpha;
          a += alpha;
          area += w;
        }
      }
      const d = (y * size + x) * 4;
      if (a > 0) {
        out[d] = Math.round(r / a);
        out[d + 1] = Math.round(g / a);
        out[d + 2] = Math.round(b / a);
      }
      out[d + 3] = Math.round(a / area);
    }
  }
  return { width: size, height: size, rgba: out };
}
