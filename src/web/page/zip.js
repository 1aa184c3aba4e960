// The page's files in their compact form: PNGs re-deflated by the browser's
// own compressor (the module writes them uncompressed, as it has no deflate of
// its own), and a .zip archive of the catalogue's page and pictures in one
// download for browsers that cannot write into a folder. Names are UTF-8 and
// marked as such.
"use strict";

const ZIP_CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function zipCrc32(bytes, start = 0, end = bytes.length) {
  let crc = 0xffffffff;
  for (let i = start; i < end; ++i) crc = ZIP_CRC_TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// format: "deflate" (a zlib stream, as PNG wants it) or "deflate-raw" (as .zip).
async function deflateBytes(bytes, format) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream(format));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

function pngChunks(bytes) {
  if (bytes.length < 8 || PNG_SIGNATURE.some((b, i) => bytes[i] !== b)) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const chunks = [];
  for (let at = 8; at + 12 <= bytes.length;) {
    const size = view.getUint32(at);
    if (at + 12 + size > bytes.length) return null;
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    chunks.push({ type, data: bytes.subarray(at + 8, at + 8 + size) });
    at += 12 + size;
  }
  return chunks;
}

// The payload of a zlib stream made only of stored blocks, or null when it
// holds anything else.
function unstore(zlib) {
  const parts = [];
  let total = 0;
  let at = 2;
  for (;;) {
    if (at + 5 > zlib.length) return null;
    const header = zlib[at];
    if ((header & 0x06) !== 0) return null;
    const size = zlib[at + 1] | (zlib[at + 2] << 8);
    if (((zlib[at + 3] | (zlib[at + 4] << 8)) ^ 0xffff) !== size || at + 5 + size > zlib.length) return null;
    parts.push(zlib.subarray(at + 5, at + 5 + size));
    total += size;
    at += 5 + size;
    if (header & 1) break;
  }
  const out = new Uint8Array(total);
  let put = 0;
  for (const part of parts) {
    out.set(part, put);
    put += part.length;
  }
  return out;
}

function pngChunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, zipCrc32(out, 4, 8 + data.length));
  return out;
}

function joinBytes(parts) {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

// The module's PNG (8-bit RGB, unfiltered rows, stored blocks) as the same
// pixels in a deflated PNG: indexed when the picture has at most 256 colours,
// as the console's pictures always do. Any other PNG is returned unchanged.
async function compressPng(bytes) {
  const chunks = pngChunks(bytes);
  if (!chunks || chunks[0]?.type !== "IHDR" || chunks[0].data.length !== 13) return bytes;
  const ihdr = chunks[0].data;
  const header = new DataView(ihdr.buffer, ihdr.byteOffset, 13);
  const width = header.getUint32(0);
  const height = header.getUint32(4);
  if (ihdr[8] !== 8 || ihdr[9] !== 2 || ihdr[10] || ihdr[11] || ihdr[12]) return bytes;
  if (chunks.some((chunk) => chunk.type !== "IHDR" && chunk.type !== "IDAT" && chunk.type !== "IEND"))
    return bytes;
  const raw = unstore(joinBytes(chunks.filter((chunk) => chunk.type === "IDAT").map((chunk) => chunk.data)));
  const rowBytes = 1 + 3 * width;
  if (!raw || raw.length !== rowBytes * height) return bytes;
  for (let y = 0; y < height; ++y) if (raw[y * rowBytes] !== 0) return bytes;

  const indexOf = new Map();
  const indexed = new Uint8Array((1 + width) * height);
  for (let y = 0, put = 0; y < height && indexOf.size <= 256; ++y) {
    indexed[put++] = 0;
    for (let x = 0, at = y * rowBytes + 1; x < width; ++x, at += 3) {
      const colour = (raw[at] << 16) | (raw[at + 1] << 8) | raw[at + 2];
      let index = indexOf.get(colour);
      if (index === undefined) {
        index = indexOf.size;
        indexOf.set(colour, index);
        if (index > 255) break;
      }
      indexed[put++] = index;
    }
  }
  const outHeader = new Uint8Array(ihdr);
  const parts = [new Uint8Array(PNG_SIGNATURE)];
  if (indexOf.size <= 256) {
    outHeader[9] = 3;
    const palette = new Uint8Array(3 * indexOf.size);
    for (const [colour, index] of indexOf) {
      palette[3 * index] = colour >>> 16;
      palette[3 * index + 1] = (colour >>> 8) & 0xff;
      palette[3 * index + 2] = colour & 0xff;
    }
    parts.push(pngChunk("IHDR", outHeader), pngChunk("PLTE", palette),
      pngChunk("IDAT", await deflateBytes(indexed, "deflate")));
  } else {
    parts.push(pngChunk("IHDR", outHeader), pngChunk("IDAT", await deflateBytes(raw, "deflate")));
  }
  parts.push(pngChunk("IEND", new Uint8Array(0)));
  return joinBytes(parts);
}

// The catalogue's files with every PNG compressed.
async function compressFiles(files) {
  const out = [];
  for (const file of files)
    out.push(/\.png$/i.test(file.path) ? { ...file, bytes: await compressPng(file.bytes) } : file);
  return out;
}

// files: [{ path, bytes: Uint8Array }] -> the archive's bytes. A file is
// deflated when that makes it smaller (PNGs are kept as they come: they are
// deflated inside already). Sizes and offsets must fit in 32 bits and the
// count in 16 (no ZIP64): a larger catalogue is refused with an error rather
// than written damaged.
async function makeZip(files) {
  const encoder = new TextEncoder();
  const locals = [];
  const centrals = [];
  let offset = 0;
  if (files.length > 0xffff) throw new Error("too many files for one .zip archive");
  for (const file of files) {
    const name = encoder.encode(file.path);
    const crc = zipCrc32(file.bytes);
    const size = file.bytes.length;
    let body = file.bytes;
    let method = 0;
    if (!/\.png$/i.test(file.path) && size > 0) {
      const deflated = await deflateBytes(file.bytes, "deflate-raw");
      if (deflated.length < size) {
        body = deflated;
        method = 8;
      }
    }
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true);
    local.setUint16(4, 20, true);
    local.setUint16(6, 0x0800, true);
    local.setUint16(8, method, true);
    local.setUint32(14, crc, true);
    local.setUint32(18, body.length, true);
    local.setUint32(22, size, true);
    local.setUint16(26, name.length, true);
    const central = new DataView(new ArrayBuffer(46));
    central.setUint32(0, 0x02014b50, true);
    central.setUint16(4, 20, true);
    central.setUint16(6, 20, true);
    central.setUint16(8, 0x0800, true);
    central.setUint16(10, method, true);
    central.setUint32(16, crc, true);
    central.setUint32(20, body.length, true);
    central.setUint32(24, size, true);
    central.setUint16(28, name.length, true);
    central.setUint32(42, offset, true);
    locals.push(new Uint8Array(local.buffer), name, body);
    centrals.push(new Uint8Array(central.buffer), name);
    offset += 30 + name.length + body.length;
    if (offset > 0xffffffff) throw new Error("the files are too large for one .zip archive");
  }
  const centralSize = centrals.reduce((sum, part) => sum + part.length, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, centralSize, true);
  end.setUint32(16, offset, true);
  return joinBytes([...locals, ...centrals, new Uint8Array(end.buffer)]);
}

if (typeof module !== "undefined") module.exports = { makeZip, zipCrc32, compressPng, compressFiles };
