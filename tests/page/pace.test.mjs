// A program's reads, paced, as a table: a read at hand is answered at once
// until the program has held the page for TURN_MS; then it waits for one
// turn of the page's tasks and gets the same bytes, in order.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TURN_MS, pacedReads } from '../../web/src/pace.js';

const lines = () => ['1\n', '2\n', '3\n', '4\n'].map((line) => new TextEncoder().encode(line));

test('reads at hand are answered at once until the program has held the page for TURN_MS', async () => {
  let now = 0;
  const input = lines();
  const reads = pacedReads(() => input.shift() ?? null, () => now);
  const text = (bytes) => (bytes === null ? null : new TextDecoder().decode(bytes));
  assert.equal(text(reads.now(10)), '1\n');
  now = TURN_MS;
  assert.equal(text(reads.now(10)), '2\n');
  now = TURN_MS + 1;
  assert.equal(reads.now(10), undefined, 'a read after TURN_MS gives the page its turn');
  assert.equal(input.length, 2, 'the read waits for its turn before it takes its bytes');
  const later = reads.later(10);
  assert.equal(text(await later), '3\n');
  assert.equal(text(reads.now(10)), '4\n', 'a turn starts the count again');
  assert.equal(reads.now(10), null);
});

test('a read with nothing at hand waits for it, and starts the count again', async () => {
  let now = 0;
  let resolve;
  const reads = pacedReads(() => new Promise((r) => {
    resolve = r;
  }), () => now);
  assert.equal(reads.now(10), undefined);
  const later = reads.later(10);
  now = 1000;
  resolve(new Uint8Array([55]));
  assert.deepEqual(await later, new Uint8Array([55]));
});
