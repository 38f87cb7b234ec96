// The terminal's line discipline as tables: what a keyboard sends in, what
// the screen then shows and what the program reads. Every case checks the
// one rule that matters most: each line the program reads is, character for
// character, the line the screen showed when it was sent.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LineDiscipline, columns, echoed, keyData, pastePieces, visible } from '../../web/src/line.js';

// The screen of a terminal that is only written to and erased from, as
// cells: a wide character takes two columns, a combining mark none.
function screenOf(effects) {
  const lines = [[]];
  const problems = [];
  for (const effect of effects) {
    const cells = lines.at(-1);
    if (effect.echo !== undefined) {
      for (const character of effect.echo) {
        if (character === '\n') {
          lines.push([]);
        } else if (columns(character) === 0 && lines.at(-1).length > 0) {
          lines.at(-1).at(-1).text += character;
        } else {
          lines.at(-1).push({ text: character, width: columns(character) });
        }
      }
    } else if (effect.erase !== undefined) {
      let left = effect.erase;
      while (left > 0 && cells.length > 0) {
        left -= cells.pop().width;
      }
      if (left !== 0) {
        problems.push(`an erase of ${effect.erase} columns left ${-left} of a character`);
      }
    }
  }
  return { lines: lines.map((cells) => cells.map((cell) => cell.text).join('')), problems };
}

// Runs steps on a fresh line: ['keys', data], ['field', text, caret], or
// ['synced'] where the terminal has emptied the field of what was sent
// (which it cannot do while an input method composes).
function play(steps) {
  const line = new LineDiscipline();
  const effects = [];
  for (const [kind, text, caret] of steps) {
    if (kind === 'synced') {
      line.synced();
    } else {
      effects.push(...(kind === 'keys' ? line.keys(text) : line.field(text, caret)));
    }
  }
  const sent = effects.filter((e) => e.send !== undefined).map((e) => e.send);
  return { line, effects, sent, screen: screenOf(effects) };
}

const CASES = [
  { name: 'keys typed and Enter', steps: [['keys', '1.5 2 0.0001\r']], sent: ['1.5 2 0.0001\n'],
    screen: ['1.5 2 0.0001', ''] },
  { name: 'Backspace mends a typing mistake', steps: [['keys', '1.55\x7f 2\r']], sent: ['1.5 2\n'], screen: ['1.5 2', ''] },
  { name: 'Backspace erases both columns of a control character\'s ^X', steps: [['keys', '1\x18\x7f2\r']],
    sent: ['12\n'], screen: ['12', ''] },
  { name: 'Ctrl-U erases the whole line, escape sequences too', steps: [['keys', '9\x1b[D9\x15'], ['keys', '1\r']],
    sent: ['1\n'], screen: ['1', ''] },
  { name: 'an arrow key goes into the line', steps: [['keys', '0.1\x1b[D\r']], sent: ['0.1\x1b[D\n'],
    screen: ['0.1^[[D', ''] },
  { name: 'Ctrl-D in mid-line sends the line without a line end, and it stays shown',
    steps: [['keys', '1 2\x04']], sent: ['1 2'], screen: ['1 2'] },
  { name: 'Backspace after Ctrl-D does not reach back into the sent line', steps: [['keys', '12\x04\x7f3\r']],
    sent: ['12', '3\n'], screen: ['123', ''] },
  { name: 'a phone keyboard committing a character at a time', steps: [['field', '1'], ['field', '1 '],
    ['field', '1 2'], ['field', '1 2 '], ['field', '1 2 0.001'], ['keys', '\r']], sent: ['1 2 0.001\n'],
  screen: ['1 2 0.001', ''] },
  { name: 'a word composed letter by letter, then committed with a space', steps: [['field', '2'], ['field', '2 1'],
    ['field', '2 1.'], ['field', '2 1.5'], ['field', '2 1.5 '], ['keys', '\r']], sent: ['2 1.5 \n'],
  screen: ['2 1.5 ', ''] },
  { name: 'dictation: the whole line at once, then its line end', steps: [['field', '1 2 0.001'],
    ['field', '1 2 0.001\n']], sent: ['1 2 0.001\n'], screen: ['1 2 0.001', ''] },
  { name: 'an autocorrect replacement of the last word', steps: [['field', '2 1O'], ['field', '2 10'], ['keys', '\r']],
    sent: ['2 10\n'], screen: ['2 10', ''] },
  { name: 'the caret moved back and a digit inserted', steps: [['field', '1 0.001'], ['field', '1 2 0.001', 4],
    ['keys', '\r']], sent: ['1 2 0.001\n'], screen: ['1 2 0.001', ''] },
  { name: 'a soft keyboard\'s Backspace and forward delete in mid-line', steps: [['field', '1 22 3'],
    ['field', '1 2 3', 3], ['field', '1  3', 2], ['field', '1 5 3', 3], ['keys', '\r']], sent: ['1 5 3\n'],
  screen: ['1 5 3', ''] },
  { name: 'a word deleted, then the rest of the line', steps: [['field', '1 2 0.001'], ['field', '1 2 '], ['field', ''],
    ['field', '7'], ['keys', '\r']], sent: ['7\n'], screen: ['7', ''] },
  { name: 'Backspace key at the field\'s caret in mid-line', steps: [['field', '12', 1], ['keys', '\x7f3\r']],
    sent: ['32\n'], screen: ['32', ''] },
  { name: 'a paste of several lines', steps: [['field', '2\n1 -2\n2 1\n']], sent: ['2\n', '1 -2\n', '2 1\n'],
    screen: ['2', '1 -2', '2 1', ''] },
  { name: 'a paste with Windows line ends, ending mid-line', steps: [['field', '4\r\n-1 1'], ['keys', '\r']],
    sent: ['4\n', '-1 1\n'], screen: ['4', '-1 1', ''] },
  { name: 'a paste into the middle of a line', steps: [['field', '1 3'], ['field', '1 2\n3', 4]], sent: ['1 2\n'],
    screen: ['1 2', '3'], line: '3', caret: 0 },
  { name: 'a wide character from an input method, erased', steps: [['field', '１'], ['field', ''], ['field', '1'],
    ['keys', '\r']], sent: ['1\n'], screen: ['1', ''] },
  { name: 'a combining mark and its letter, erased as one', steps: [['field', 'e\u0301'], ['field', 'e'],
    ['field', ''], ['keys', '2\r']], sent: ['2\n'], screen: ['2', ''] },
  { name: 'a control character pasted shows as ^X and is read as it is', steps: [['field', '1\t2'], ['keys', '\r']],
    sent: ['1\t2\n'], screen: ['1^I2', ''] },
  { name: 'an escape sequence and a C1 control pasted are shown, not obeyed', steps: [['field', '1\x1b[2J\u009b2'],
    ['keys', '\r']], sent: ['1\x1b[2J\u009b2\n'], screen: ['1^[[2J<U+009B>2', ''] },
  { name: 'a right-to-left override is shown by name and erased whole', steps: [['field', '\u202e1 2'],
    ['keys', '\x7f\x7f\x7f'], ['field', '\u202e'], ['keys', '\x7f1 2\r']], sent: ['1 2\n'], screen: ['1 2', ''] },
  // WebKit's editor keeps typed spaces as no-break spaces in some layouts.
  { name: 'a no-break space in the field is a space', steps: [['field', '4\u00a0'], ['keys', '\r'],
    ['field', '-1\u00a01\u00a0'], ['keys', '\r']], sent: ['4 \n', '-1 1 \n'], screen: ['4 ', '-1 1 ', ''] },
  { name: 'Backspace erases a character outside the BMP whole', steps: [['keys', '1 \u{1d465}\x7f2\r']],
    sent: ['1 2\n'], screen: ['1 2', ''] },
  { name: 'an emoji replaced by one that differs in its second half only', steps: [['field', '1\u{1f600}'],
    ['field', '1\u{1f601}'], ['keys', '\r']], sent: ['1\u{1f601}\n'], screen: ['1\u{1f601}', ''] },
  { name: 'half a character left in the field by a deletion is dropped', steps: [['field', '1\u{1f600}'],
    ['field', '1\ud83d'], ['keys', '2\r']], sent: ['12\n'], screen: ['12', ''] },
  // A phone's keyboard that sends Enter while a word is composed, then ends
  // the composition: the line end stays in the field until it ends.
  { name: 'Enter inside a composition, then its end, sends the line once', steps: [['field', '2'], ['field', '2\n'],
    ['field', '2\n'], ['synced'], ['field', '1'], ['field', '1 -2'], ['field', '1 -2\n'], ['field', '1 -2\n'],
    ['synced'], ['field', '2 1'], ['field', '2 1\n'], ['field', '2 1\n']], sent: ['2\n', '1 -2\n', '2 1\n'],
  screen: ['2', '1 -2', '2 1', ''], line: '', caret: 0 },
  { name: 'Enter as a key before the composition ends sends the word once', steps: [['field', '1 2'], ['keys', '\r'],
    ['field', '1 2'], ['synced'], ['field', '0.001'], ['keys', '\r']], sent: ['1 2\n', '0.001\n'],
  screen: ['1 2', '0.001', ''] },
  { name: 'a composition that rewrites a word after Enter sent it sends nothing more', steps: [['field', '1O'],
    ['field', '1O\n'], ['field', '10\n']], sent: ['1O\n'], screen: ['1O', ''], line: '', caret: 0 },
  { name: 'a word typed on while the last line is still in the field', steps: [['field', '4\n'], ['field', '4\n-1'],
    ['field', '4\n-1 1'], ['synced'], ['field', '-1 1'], ['keys', '\r']], sent: ['4\n', '-1 1\n'],
  screen: ['4', '-1 1', ''] },
  { name: 'a composition re-opened on the last word after Backspace', steps: [['field', '1 2 '], ['field', '1 2'],
    ['field', '1 25'], ['field', '1 25 0.001'], ['keys', '\r']], sent: ['1 25 0.001\n'], screen: ['1 25 0.001', ''] },
];

for (const c of CASES) {
  test(c.name, () => {
    const { sent, screen, line } = play(c.steps);
    assert.deepEqual(sent, c.sent);
    assert.deepEqual(screen.lines, c.screen);
    assert.deepEqual(screen.problems, []);
    if (c.line !== undefined) {
      assert.equal(line.line, c.line);
      assert.equal(line.caret, c.caret);
    }
    // What was read is what was shown: each line the program read whole
    // ends a line of the screen, drawn as the line's characters are drawn
    // (after what Ctrl-D sent before it on the same line, if anything).
    const whole = sent.filter((text) => text.endsWith('\n'));
    for (const text of whole) {
      assert.ok(screen.lines.some((shown) => shown.endsWith(visible(text.slice(0, -1)))),
        `${JSON.stringify(text)} was not shown`);
    }
  });
}

test('a run that ended while a composition held its last line starts no other with it', () => {
  const line = new LineDiscipline();
  line.field('2 1');
  line.field('2 1\n');
  const next = new LineDiscipline(line.sent);
  assert.equal(next.fresh('2 1\n'), '');
  assert.equal(next.fresh('2 1\n3'), '3');
  assert.deepEqual(next.field('2 1\n'), []);
  next.synced();
  assert.equal(next.fresh('2 1\n'), '2 1\n');
});

test('Ctrl-D at the start of a line ends the input and sends nothing', () => {
  const { effects, sent } = play([['keys', '\x04']]);
  assert.deepEqual(sent, []);
  assert.deepEqual(effects, [{ end: true }]);
});

test('Ctrl-C stops the run: ^C is shown, the line and the keys after it go nowhere', () => {
  const { effects, sent, screen } = play([['keys', '1.5\x03 2\r']]);
  assert.deepEqual(sent, []);
  assert.deepEqual(effects.at(-1), { interrupt: true });
  assert.deepEqual(screen.lines, ['1.5^C', '']);
});

// Keys as the browser reports them, and the bytes a terminal sends for them;
// null where the browser's own work is to be done.
const KEYS = [
  [{ key: 'Enter', keyCode: 13 }, '\r'],
  [{ key: 'Backspace', keyCode: 8 }, '\x7f'],
  [{ key: 'Backspace', ctrlKey: true }, '\x08'],
  [{ key: 'Escape' }, '\x1b'],
  [{ key: 'ArrowLeft' }, '\x1b[D'],
  [{ key: 'ArrowUp', shiftKey: true }, '\x1b[1;2A'],
  [{ key: 'Delete' }, '\x1b[3~'],
  [{ key: 'F1' }, '\x1bOP'],
  [{ key: 'F5' }, '\x1b[15~'],
  [{ key: 'c', ctrlKey: true }, '\x03'],
  [{ key: 'D', ctrlKey: true, shiftKey: true }, '\x04'],
  [{ key: 'u', ctrlKey: true }, '\x15'],
  [{ key: '[', ctrlKey: true }, '\x1b'],
  [{ key: 'a' }, null],
  [{ key: '1', shiftKey: false }, null],
  [{ key: 'Tab' }, null],
  [{ key: 'v', ctrlKey: true }, null],
  [{ key: 'C', ctrlKey: true, shiftKey: true }, null],
  [{ key: 'v', metaKey: true }, null],
  [{ key: '@', ctrlKey: true, altKey: true }, null],
  [{ key: 'Unidentified', keyCode: 229 }, null],
  [{ key: 'Enter', keyCode: 229 }, null],
  [{ key: 'Enter', keyCode: 13, isComposing: true }, null],
  [{ key: 'Shift' }, null],
  [{ key: '1', ctrlKey: true }, null],
];

test('the bytes of each key', () => {
  for (const [event, data] of KEYS) {
    assert.equal(keyData(event), data, JSON.stringify(event));
  }
});

test('columns of a character on the screen', () => {
  const table = [['a', 1], ['\x01', 2], ['\x7f', 2], ['１', 2], ['中', 2], ['한', 2], ['\u0301', 0], ['\u00e9', 1],
    ['\u2212', 1], ['\u{20000}', 2], ['\u0085', 8], ['\u202e', 8], ['\u2066', 8], ['\u200b', 0]];
  for (const [character, width] of table) {
    assert.equal(columns(character), width, JSON.stringify(character));
  }
});

// Input echoed whole (a link's, a file's, the input box's) and the command
// line: drawn as typed characters are, line ends and tabs as themselves.
test('input echoed as a console echoes it: nothing in it is a command', () => {
  const table = [
    ['2\n1 -2\n2 1\n', '2\n1 -2\n2 1\n'],
    ['4\r\n-1\t1\r\n', '4\r\n-1\t1\r\n'],
    ['\x1b[2J\x1b[H1 2 0.001', '^[[2J^[[H1 2 0.001'],
    ['\x1b]8;;http://x\x07a\x1b]8;;\x07', '^[]8;;http://x^Ga^[]8;;^G'],
    ['1\0 2\r3', '1^@ 2^M3'],
    ['\u202e1 2 0.001', '<U+202E>1 2 0.001'],
    ['\u009b2J\u2067', '<U+009B>2J<U+2067>'],
  ];
  for (const [input, shown] of table) {
    assert.equal(echoed(input), shown, JSON.stringify(input));
  }
});

// A paste of megabytes is taken a piece at a time: the pieces, each typed
// at the caret of what the field keeps, send the very lines the whole paste
// would.
test('a paste in pieces: cut after line ends, never inside CR LF or a character, the same lines sent', () => {
  const table = [
    ['ab\ncd\nef', 4, ['ab\n', 'cd\n', 'ef']],
    ['abcdefg', 3, ['abc', 'def', 'g']], // one long line: cut where the size runs out
    ['ab\r\ncd', 3, ['ab', '\r\n', 'cd']],
    ['a\u{1f600}b', 2, ['a', '\u{1f600}', 'b']],
    ['', 5, []],
  ];
  for (const [text, size, pieces] of table) {
    assert.deepEqual(pastePieces(text, size), pieces, JSON.stringify(text));
  }
  const sent = (parts) => {
    const discipline = new LineDiscipline();
    const lines = [];
    for (const part of parts) {
      const field = discipline.line.slice(0, discipline.caret) + part + discipline.line.slice(discipline.caret);
      for (const effect of discipline.field(field, discipline.caret + part.length)) {
        if (effect.send !== undefined) {
          lines.push(effect.send);
        }
      }
      discipline.synced();
    }
    return [lines, discipline.line];
  };
  const paste = '3\r\n1 2 3\n4 5 6\r\n7 8 9\n\u00e9\u{1f600} tail';
  for (const size of [1, 2, 3, 5, 8, 1000]) {
    assert.deepEqual(sent(pastePieces(paste, size)), sent([paste]), `pieces of ${size}`);
  }
});
