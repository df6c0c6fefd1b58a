// Writes the page's icons, the player's figure drawn by the game itself (the program given,
// which prints it) and enlarged by whole numbers: icon-32.png, icon-192.png and icon-512.png.
// Usage: node write_icons.mjs FIGURE_PROGRAM.js DIRECTORY
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const [program, directory] = process.argv.slice(2);
const rows = execFileSync(process.execPath, [program], { encoding: 'utf8' }).trim().split('\n')
  .map((line) => line.trim().split(' ').map((hex) => parseInt(hex, 16) >>> 0));
const side = rows.length;
if (side === 0 || rows.some((row) => row.length !== side)) throw new Error('not a square figure');

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes) => {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
const chunk = (type, data) => {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
  return Buffer.concat([head, data, crc]);
};

// An 8-bit RGBA PNG of the figure, each pixel a block of `factor` x `factor`.
function png(factor) {
  const size = side * factor;
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) {
    const at = y * (size * 4 + 1);
    for (let x = 0; x < size; ++x) {
      const argb = rows[Math.floor(y / factor)][Math.floor(x / factor)];
      raw.writeUInt32BE(((argb << 8) | (argb >>> 24)) >>> 0, at + 1 + x * 4);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits a channel
  header[9] = 6;  // RGBA
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        chunk('IHDR', header), chunk('IDAT', deflateSync(raw, { level: 9 })),
                        chunk('IEND', Buffer.alloc(0))]);
}

for (const size of [32, 192, 512]) writeFileSync(join(directory, `icon-${size}.png`), png(size / side));
