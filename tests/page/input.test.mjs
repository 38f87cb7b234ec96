// A whole input (typed into the box, from a file or a link) as the
// program reads it: a line per read, each at once (its bytes are at hand,
// so the program is never suspended for them), and echoed as it is read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { limitedEcho, unreordered, wholeInput } from '../../web/src/input.js';

const encoder = new TextEncoder();
const text = (got) => (got === null ? null : new TextDecoder().decode(got));

// [input, read size, what the reads get in turn (null: the end)]
const READS = [
  ['2\n1 -2\n2 1\n', 4096, ['2\n', '1 -2\n', '2 1\n', null]],
  ['1 2 0.001', 4096, ['1 2 0.001', null]],
  ['123456\n7\n', 4, ['1234', '56\n', '7\n', null]],
  ['', 4096, [null]],
];

test('each read gets the next line at once', () => {
  for (const [input, count, wanted] of READS) {
    const echoed = [];
    const read = wholeInput(encoder.encode(input), (chunk, last) => {
      echoed.push([text(chunk), last]);
      return true; // still shown: a line per read
    });
    const got = wanted.map(() => read(count));
    assert.ok(got.every((chunk) => !(chunk instanceof Promise)), `${JSON.stringify(input)}: a read waited`);
    assert.deepEqual(got.map(text), wanted, JSON.stringify(input));
    // Each chunk is echoed as it is read, the last one said to be last.
    assert.deepEqual(echoed, wanted.filter((w) => w !== null).map((w, i, all) => [w, i === all.length - 1]));
  }
});

test('once the echo shows no more, a read takes the whole block it asks for', () => {
  const lines = [];
  const read = wholeInput(encoder.encode('1 2\n3 4\n5 6 7 8\n9\n'), (chunk) => {
    lines.push(text(chunk));
    return lines.length < 2;
  });
  const got = [read(6), read(6), read(6), read(6), read(6)];
  assert.deepEqual(got.map(text), ['1 2\n', '3 4\n', '5 6 7 ', '8\n9\n', null]);
});

test('the echo shows at most the limit, then how much more was read', () => {
  const shown = [];
  const echo = limitedEcho((t) => shown.push(t), 8);
  const read = wholeInput(encoder.encode('1 2\n3 4\n5 6 7 8\n'), echo.echo);
  while (read(4096) !== null) {
    // the program reads on
  }
  echo.finish();
  assert.deepEqual(shown, ['1 2\n', '3 4\n', '\n[8 more bytes of input were read and not shown]\n']);
});

test('the echo shows the start of the input: after a line past the limit, no shorter line', () => {
  const shown = [];
  const echo = limitedEcho((t) => shown.push(t), 8);
  assert.deepEqual([echo.echo(encoder.encode('1 2\n'), false), echo.echo(encoder.encode('3 4 5 6\n'), false),
    echo.echo(encoder.encode('7\n'), true)], [true, false, false]);
  echo.finish();
  assert.deepEqual(shown, ['1 2\n', '\n[10 more bytes of input were read and not shown]\n']);
});

test('characters that reorder text are shown by name, and named', () => {
  const table = [
    ['1 2 0.001', '1 2 0.001', []],
    ['\u202e1 2 0.001', '<U+202E>1 2 0.001', ['U+202E']],
    ['\u2066x\u2069 \u202ey', '<U+2066>x<U+2069> <U+202E>y', ['U+2066', 'U+2069', 'U+202E']],
  ];
  for (const [input, shown, codes] of table) {
    assert.deepEqual(unreordered(input), { text: shown, codes }, JSON.stringify(input));
  }
});
