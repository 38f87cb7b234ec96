// A zip of submissions, read with fflate a member at a time within the
// limits: members refused by the size the zip states before they are
// unpacked, a member that unpacks to more than it states cut at that size
// (memory stays bounded), a name given twice, and what is no zip. fflate is
// the web build's (NUMEX_NODE_MODULES, build/web/npm/node_modules); without
// it the tables are skipped, saying so, except where the browser tests must
// run (NUMEX_BROWSER_REQUIRED=1).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { unpackZip } from '../../web/src/unpack.js';

const modules = process.env.NUMEX_NODE_MODULES ??
  path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'build', 'web', 'npm', 'node_modules');
const entry = path.join(modules, 'fflate', 'esm', 'index.mjs');
const fflate = existsSync(entry) ? await import(pathToFileURL(entry)) : null;
// Where the browser tests must run (CI's browser stage), these must run too.
const required = process.env.NUMEX_BROWSER_REQUIRED === '1';
const missing = `fflate is not in ${modules} (cmake --workflow --preset web installs it)`;
if (fflate === null && required) {
  throw new Error(missing);
}
const skip = fflate === null ? missing : false;

const text = (t) => new TextEncoder().encode(t);
const summary = (members) => members.map((m) => [m.path, m.bytes === null ? m.refused : m.bytes.length]);

// `zip` with the size it states for member `name` changed to `size`, in its
// local header and in its central directory.
function stating(zip, name, size) {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.length);
  const named = (at, length) => new TextDecoder().decode(zip.subarray(at, at + length));
  for (let i = 0; i + 46 < zip.length; i++) {
    if (view.getUint32(i, true) === 0x04034b50 && named(i + 30, view.getUint16(i + 26, true)) === name) {
      view.setUint32(i + 22, size, true);
    }
    if (view.getUint32(i, true) === 0x02014b50 && named(i + 46, view.getUint16(i + 28, true)) === name) {
      view.setUint32(i + 24, size, true);
    }
  }
  return zip;
}

test('the members of a zip, folders left out, within the limits', { skip }, async () => {
  const zip = fflate.zipSync({
    'class/': {}, 'class/s1.txt': text('a\n'), 'class/s1.trace.txt': text('1 2\n'),
    'class/big.txt': new Uint8Array(3000), 'class/last.txt': new Uint8Array(900),
  });
  let pauses = 0;
  const members = await unpackZip(zip, fflate.unzipSync, { fileLimit: 2000, totalLimit: 2500,
    pause: async () => { pauses++; } });
  assert.deepEqual(summary(members), [
    ['class/s1.txt', 2], ['class/s1.trace.txt', 4],
    ['class/big.txt', 'would unpack to 3000 bytes, more than the 2000 bytes a submitted file may have: it was not unpacked.'],
    ['class/last.txt', 900],
  ]);
  assert.equal(pauses, 3, 'the page gets its turn after each member unpacked');
  const tight = await unpackZip(zip, fflate.unzipSync, { fileLimit: 2000, totalLimit: 500 });
  assert.match(tight[3].refused, /^would take what the zip unpacks to past 500 bytes/);
});

test('a member that unpacks to far more than it states is cut at what it states', { skip }, async () => {
  const zip = stating(fflate.zipSync({ 'bomb.txt': new Uint8Array(50_000_000), 's1.txt': text('ok') }, { level: 9 }),
    'bomb.txt', 100);
  const before = process.memoryUsage().arrayBuffers;
  const members = await unpackZip(zip, fflate.unzipSync);
  assert.deepEqual(summary(members), [['bomb.txt', 100], ['s1.txt', 2]]);
  assert.ok(process.memoryUsage().arrayBuffers - before < 10_000_000, 'memory stays bounded');
});

test('a zip that states a member of gigabytes is refused before it is unpacked', { skip }, async () => {
  const zip = stating(fflate.zipSync({ 'huge.txt': text('x') }, { level: 0 }), 'huge.txt', 3_000_000_000);
  const members = await unpackZip(zip, fflate.unzipSync);
  assert.deepEqual(summary(members), [['huge.txt', 'would unpack to 2861 MB, more than the 32 MB a submitted file ' +
    'may have: it was not unpacked.']]);
});

test('a name given twice in a zip gives both members', { skip }, async () => {
  // fflate's zipSync takes each name once; its streaming Zip takes what it is given.
  const chunks = [];
  const zip = new fflate.Zip((error, chunk) => chunks.push(chunk));
  for (const content of ['first', 'second!']) {
    const member = new fflate.ZipPassThrough('a.txt');
    zip.add(member);
    member.push(text(content), true);
  }
  zip.end();
  const bytes = new Uint8Array(chunks.reduce((sum, c) => sum + c.length, 0));
  chunks.reduce((at, c) => (bytes.set(c, at), at + c.length), 0);
  const members = await unpackZip(bytes, fflate.unzipSync);
  assert.deepEqual(members.map((m) => [m.path, new TextDecoder().decode(m.bytes)]),
    [['a.txt', 'first'], ['a.txt', 'second!']]);
});

test('what is no zip is said', { skip }, async () => {
  await assert.rejects(unpackZip(text('the solution is 1.879385 \n'), fflate.unzipSync),
    /^Error: The file is not a zip that this page can read/);
});
