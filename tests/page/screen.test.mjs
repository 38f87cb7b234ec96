// The terminal's screen as tables: how wide it grows, where the cursor is
// after a write, and how text is handed to the widget.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { CATCH_UP_MS, MAX_COLUMNS, SLICE, Screen, measure, slices, terminalColumns } from '../../web/src/screen.js';

test('the terminal grows to its widest line, up to MAX_COLUMNS, and no narrower than its frame', () => {
  for (const [frame, widest, cols] of [
    [80, 0, 80], [80, 79, 80], [80, 80, 81], [80, 137, 138], // a --trace table's rows stay whole
    [80, 255, 256], [80, 256, 256], [80, 1000000, 256], // a megabyte on one line wraps at 256
    [300, 1000000, 300], // a frame wider than that is used whole
  ]) {
    assert.equal(terminalColumns(frame, widest), cols, `frame ${frame}, widest ${widest}`);
  }
  assert.equal(MAX_COLUMNS, 256);
});

test('where the cursor ends and the widest line, in columns', () => {
  for (const [plain, from, column, widest] of [
    ['abc', 0, 3, 3],
    ['abc', 5, 8, 8], // a line continued
    ['abcdef\nxy', 0, 2, 6],
    ['ab\n', 4, 0, 6],
    ['\tx', 3, 9, 9], // a tab to the next multiple of 8
    ['a\u4e2d', 0, 3, 3], // a wide character takes two columns
    ['\u202e', 0, 8, 8], // shown by name, <U+202E>
    ['\x07ab', 0, 2, 2], // output's control characters are drawn, not shown
    [`${'x'.repeat(300)}\n${'y'.repeat(1000)}\nzz`, 0, 2, 300], // lines past the first as wide as 256 are skipped
  ]) {
    assert.deepEqual(measure(plain, from), { column, widest }, JSON.stringify(plain.slice(0, 20)));
  }
});

test('text reaches the widget in slices, never between the halves of a character', () => {
  assert.deepEqual(slices('abcdefg', 3), ['abc', 'def', 'g']);
  assert.deepEqual(slices('ab\u{1f600}c', 3), ['ab', '\u{1f600}c']);
  assert.deepEqual(slices('', 3), []);
  const big = 'x'.repeat(3 * SLICE + 1);
  assert.deepEqual(slices(big).map((part) => part.length), [SLICE, SLICE, SLICE, 1]);
});

// A widget that records what it is given, in a frame of 80 columns.
function fakeScreen() {
  const term = { cols: 80, rows: 24, written: [], write(text) { this.written.push(text); },
    resize(cols, rows) { this.cols = cols; this.rows = rows; } };
  const seen = { widths: [], wide: [] };
  const screen = new Screen(term, { frame: () => ({ cols: 80, rows: 24 }), widen: (f) => seen.widths.push(f),
    onWide: (w) => seen.wide.push(w) });
  return { term, seen, screen };
}

test('a wide line widens the terminal before it is written; a megabyte line stops at MAX_COLUMNS', () => {
  const { term, seen, screen } = fakeScreen();
  screen.show('short\n');
  assert.equal(term.cols, 80);
  screen.show(`${'-'.repeat(137)}\n`);
  assert.equal(term.cols, 138);
  assert.deepEqual(seen.wide, [true]);
  screen.show(`${'5 '.repeat(500000)}\n`);
  assert.equal(term.cols, MAX_COLUMNS);
  assert.ok(term.written.every((part) => part.length <= SLICE), 'a write of more than a slice');
  assert.equal(term.written.join(''), `short\n${'-'.repeat(137)}\n${'5 '.repeat(500000)}\n`);
});

test('the colour of a message takes no columns, and erasing moves the cursor back', () => {
  const { term, screen } = fakeScreen();
  screen.show('\x1b[1;31mrootstep: x\x1b[0m', 'rootstep: x');
  assert.equal(screen.column, 11);
  screen.erase(3);
  assert.equal(screen.column, 8);
  assert.equal(term.written.at(-1), '\b \b\b \b\b \b');
});

test('what the program writes is held until it waits, ends, a key is drawn, or the catch-up timer fires', () => {
  const timers = [];
  const term = { cols: 80, rows: 24, written: [], write(text) { this.written.push(text); }, resize() {} };
  const screen = new Screen(term, { frame: () => ({ cols: 80, rows: 24 }), widen: () => {},
    later: (act, ms) => timers.push({ act, ms, cancelled: false }) - 1, cancel: (id) => { timers[id].cancelled = true; } });
  const steps = [
    // [what happens, what the widget holds after it]
    [() => screen.show('n = ', undefined, true), ''],
    [() => screen.show('3\n', undefined, true), ''],
    [() => timers[0].act(), 'n = 3\n'], // the catch-up, CATCH_UP_MS after the first held text
    [() => screen.show('row 1: ', undefined, true), 'n = 3\n'],
    [() => screen.show('x'), 'n = 3\nrow 1: x'], // a key: held text first, then the key
    [() => screen.show('\n', undefined, true), 'n = 3\nrow 1: x'],
    [() => screen.erase(1), 'n = 3\nrow 1: x\n\b \b'], // an erase after the held text, never before it
    [() => screen.show('out', undefined, true), 'n = 3\nrow 1: x\n\b \b'],
    [() => screen.draw(), 'n = 3\nrow 1: x\n\b \bout'], // the program waits, or the run ends
  ];
  for (const [step, shown] of steps) {
    step();
    assert.equal(term.written.join(''), shown);
  }
  assert.deepEqual(timers.map(({ ms, cancelled }) => [ms, cancelled]),
    [[CATCH_UP_MS, false], [CATCH_UP_MS, true], [CATCH_UP_MS, true], [CATCH_UP_MS, true]]);
});
