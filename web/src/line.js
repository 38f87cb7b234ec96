// line: the terminal's line discipline, as a console's canonical mode has
// it, with no browser in it: what is typed comes in; the line being edited,
// its echo on the screen and the text sent to the program come out.
//
// Typing reaches the line by two ways, and only these two:
//
//  - keys(data): the keys a terminal sends as bytes, from a keyboard's own
//    keys (see keyData): Enter ends the line, Backspace erases a character,
//    Ctrl-U the line, Ctrl-D ends the input at the start of a line (else it
//    sends the line without a line end), Ctrl-C stops the run; any other
//    control character or escape sequence goes into the line, echoed as ^X.
//  - field(text, caret): everything else a keyboard does (characters, a
//    phone's words and corrections, dictation, an input method's
//    composition, a paste or a drop, a soft keyboard's deletions) is done by
//    the browser to the text field that holds the line, and comes in as the
//    field's new text. A line end in it ends a line there. A no-break
//    space in it is a space: WebKit's editor keeps typed spaces as U+00A0
//    where it would otherwise draw them collapsed, and a space is what the
//    student typed. Half a character (a lone surrogate, as a deletion can
//    leave of an emoji or a mathematical letter) is no character at all.
//
// An input method that composes a word cannot have the field emptied under
// it: a line it ended (a phone's Enter while a word is still composed), or
// one that Enter sent meanwhile, stays in the field until the composition
// is over. The discipline remembers that text as sent, so that only what
// follows it is new, however the composition's end rewrites the word; the
// terminal says when it has emptied the field (synced).
//
// So the line is always exactly the field's text, whatever the keyboard did
// to it; the echo is worked out from what the screen shows of the line and
// what the line now is. That is what makes the screen and the program agree:
// every character the program reads was on the screen, once, in order.
//
// Each call returns the effects, in order:
//   { erase: n }        erase n columns before the cursor
//   { echo: text }      write text: characters of the line, as shown
//   { send: text }      text goes to the program's input
//   { end: true }       the input ends
//   { interrupt: true } the run is stopped

const ZERO_WIDTH = /^[\p{Mn}\p{Me}\p{Cf}]$/u;

// Characters shown by name, as the programs' messages name them (<U+202E>):
// the C1 controls, which a terminal takes as commands as it does ESC, and
// the bidirectional embeddings, overrides and isolates, which would redraw
// the digits around them in another order.
const BY_NAME = /[\u0080-\u009f\u202a-\u202e\u2066-\u2069]/;
const NAMED = (code) => code < 0x10000 && BY_NAME.test(String.fromCharCode(code));
const SHOWN_OTHERWISE = new RegExp(`[\\x00-\\x1f\\x7f]|${BY_NAME.source}`, 'g');
const codeName = (code) => `<U+${code.toString(16).toUpperCase().padStart(4, '0')}>`;

// Columns a character takes on the terminal's screen, as the terminal's own
// Unicode 6 widths count them: ^X for a control character, two for East
// Asian wide and full-width characters, none for a combining mark.
export function columns(character) {
  const code = character.codePointAt(0);
  if (code < 0x20 || code === 0x7f) {
    return 2;
  }
  if (code < 0x80) {
    return 1;
  }
  if (NAMED(code)) {
    return 8;
  }
  if (code < 0x300) {
    return 1;
  }
  if (ZERO_WIDTH.test(character)) {
    return 0;
  }
  const wide = (code >= 0x1100 && code <= 0x115f) || code === 0x2329 || code === 0x232a ||
    (code >= 0x2e80 && code <= 0xa4cf && code !== 0x303f) || (code >= 0xac00 && code <= 0xd7a3) ||
    (code >= 0xf900 && code <= 0xfaff) || (code >= 0xfe10 && code <= 0xfe19) || (code >= 0xfe30 && code <= 0xfe6f) ||
    (code >= 0xff00 && code <= 0xff60) || (code >= 0xffe0 && code <= 0xffe6) ||
    (code >= 0x20000 && code <= 0x2fffd) || (code >= 0x30000 && code <= 0x3fffd);
  return wide ? 2 : 1;
}

// How a character of the line is shown: a control character as ^X, the
// characters named above by name.
export function visible(text) {
  return text.replace(SHOWN_OTHERWISE, (character) => {
    const code = character.charCodeAt(0);
    return code < 0x20 ? `^${String.fromCharCode(code + 0x40)}` : code === 0x7f ? '^?' : codeName(code);
  });
}

// Input as a console echoes it when it is not being edited (the whole input
// of a run, the command line): tabs and line ends, CR LF among them, as
// themselves, everything else as the line shows it. Nothing in it reaches
// the terminal as a command.
export function echoed(text) {
  return text.split(/(\r\n|\n|\t)/).map((part, index) => (index % 2 === 1 ? part : visible(part))).join('');
}

export function width(text) {
  let sum = 0;
  for (const character of text) {
    sum += columns(character);
  }
  return sum;
}

// Whether the character at `at` of `text` starts no column of its own: the
// second half of a surrogate pair, or a combining mark.
function inColumn(text, at) {
  if (at >= text.length) {
    return false;
  }
  const unit = text.charCodeAt(at);
  return (unit >= 0xdc00 && unit <= 0xdfff) || columns(String.fromCodePoint(text.codePointAt(at))) === 0;
}

// The bytes a terminal sends for the keys that are not text: null for a key
// whose work is the browser's (a character, which the field takes; Tab,
// which moves the focus; the shortcuts that paste, copy or select; any key
// of an input method at work).
const ARROWS = {
  ArrowUp: 'A', ArrowDown: 'B', ArrowRight: 'C', ArrowLeft: 'D', Home: 'H', End: 'F',
};
const TILDE = {
  Insert: 2, Delete: 3, PageUp: 5, PageDown: 6, F5: 15, F6: 17, F7: 18, F8: 19, F9: 20, F10: 21, F11: 23, F12: 24,
};
const SS3 = { F1: 'P', F2: 'Q', F3: 'R', F4: 'S' };
const CONTROL = { '@': 0, ' ': 0, '[': 0x1b, '\\': 0x1c, ']': 0x1d, '^': 0x1e, '_': 0x1f };

export function keyData({ key, keyCode = 0, ctrlKey = false, altKey = false, metaKey = false, shiftKey = false,
  isComposing = false }) {
  if (isComposing || keyCode === 229 || metaKey || key === undefined) {
    return null;
  }
  const modifiers = (shiftKey ? 1 : 0) + (altKey ? 2 : 0) + (ctrlKey ? 4 : 0);
  if (key === 'Enter') {
    return '\r';
  }
  if (key === 'Backspace') {
    return ctrlKey ? '\x08' : '\x7f'; // as the terminal sends them: Ctrl-Backspace is ^H
  }
  if (key === 'Escape') {
    return '\x1b';
  }
  if (key in ARROWS) {
    return modifiers ? `\x1b[1;${modifiers + 1}${ARROWS[key]}` : `\x1b[${ARROWS[key]}`;
  }
  if (key in TILDE) {
    return modifiers ? `\x1b[${TILDE[key]};${modifiers + 1}~` : `\x1b[${TILDE[key]}~`;
  }
  if (key in SS3) {
    return modifiers ? `\x1b[1;${modifiers + 1}${SS3[key]}` : `\x1bO${SS3[key]}`;
  }
  if ([...key].length !== 1 || !ctrlKey || altKey) {
    return null; // text (AltGr's among it), Tab, or a key with no bytes
  }
  const lower = key.toLowerCase();
  if ((lower === 'v' || (lower === 'c' && shiftKey)) || (key === 'Insert' && shiftKey)) {
    return null; // paste, and Ctrl-Shift-C's copy
  }
  if (lower >= 'a' && lower <= 'z') {
    return String.fromCharCode(lower.charCodeAt(0) - 0x60);
  }
  return key in CONTROL ? String.fromCharCode(CONTROL[key]) : null;
}

const LINE_END = /\r\n|\r|\n/;

// A paste of `text` in pieces of at most `size` UTF-16 units, each to be
// taken as typed in a task of its own. A piece ends after a line end when
// one is in reach, else where the size runs out; never inside a CR LF or a
// character.
export function pastePieces(text, size) {
  const pieces = [];
  for (let at = 0; at < text.length;) {
    let end = text.length;
    if (end - at > size) {
      const lineEnd = text.lastIndexOf('\n', at + size - 1);
      end = lineEnd >= at ? lineEnd + 1 : at + size;
      const last = text.charCodeAt(end - 1);
      if (end < text.length && (last === 13 || (last >= 0xd800 && last <= 0xdbff))) {
        end += end - at > 1 ? -1 : 1; // the pair whole, in this piece or the next
      }
    }
    pieces.push(text.slice(at, end));
    at = end;
  }
  return pieces;
}
const LINE_ENDS = /\r\n|\r|\n/g;
const HALF = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

// The field's text as the line takes it, and the caret moved with it: a
// no-break space is a space, half a character is dropped.
function cleaned(text, caret) {
  let before = text.slice(0, caret);
  let after = text.slice(caret);
  if (/[\ud800-\udfff]/.test(text)) { // rare, and found quickly in a paste of megabytes
    before = before.replace(HALF, '');
    after = after.replace(HALF, '');
  }
  return [(before + after).replaceAll('\u00a0', ' '), before.length];
}

export class LineDiscipline {
  // `sent`: text still in the field that an earlier line discipline sent.
  constructor(sent = '') {
    this.line = ''; // the line being edited, as the text field holds it
    this.caret = 0; // where the field's caret is in it (UTF-16 units)
    this.shown = ''; // what the screen shows of it
    this.sent = sent; // the start of the field's text that was sent or dropped
  }

  // The field holds just the line again: nothing sent is left in it.
  synced() {
    this.sent = '';
  }

  // Where the new text of the field starts, after what was sent of it: after
  // as many line ends as the sent text has (whatever the composition's end
  // made of the words before them), and never inside the part it shares
  // with the sent text.
  unsent(text) {
    let from = 0;
    while (from < text.length && from < this.sent.length && text[from] === this.sent[from]) {
      from += 1;
    }
    const ends = this.sent.match(LINE_ENDS)?.length ?? 0;
    if (ends > 0) {
      const found = [...text.matchAll(LINE_ENDS)];
      if (found.length >= ends) {
        from = Math.max(from, found[ends - 1].index + found[ends - 1][0].length);
      }
    }
    return from;
  }

  // The text after what was sent of the field, for the page to tell
  // whether the field holds anything new.
  fresh(text) {
    return text.slice(this.unsent(cleaned(text, text.length)[0]));
  }

  // The field now holds `text`, with its caret at `caret`.
  field(raw, rawCaret = raw.length) {
    const [text, caret] = cleaned(raw, rawCaret);
    const effects = [];
    const from = this.unsent(text);
    let rest = text.slice(from);
    let at = caret - from;
    for (let end = rest.match(LINE_END); end; end = rest.match(LINE_END)) {
      this.line = rest.slice(0, end.index);
      this.enter(effects);
      at -= end.index + end[0].length;
      rest = rest.slice(end.index + end[0].length);
    }
    this.sent = text.slice(0, text.length - rest.length);
    this.line = rest;
    this.caret = Math.min(Math.max(at, 0), rest.length);
    this.redraw(effects);
    return effects;
  }

  // The line leaves the field's text as it is, and is no longer edited
  // (sent by a key, or dropped): until the field is emptied, it is sent text.
  drop() {
    this.sent += this.line;
    this.line = '';
    this.caret = 0;
    this.shown = '';
  }

  // Keys, each in turn, until one of them (Ctrl-C) stops the run.
  keys(data) {
    const effects = [];
    for (const character of data) {
      if (this.key(character, effects) === 'stopped') {
        break;
      }
    }
    return effects;
  }

  key(character, effects) {
    const code = character.codePointAt(0);
    if (character === '\r' || character === '\n') {
      const line = this.line;
      this.enter(effects);
      this.sent += line;
    } else if (code === 0x7f) {
      const before = [...this.line.slice(0, this.caret)];
      const gone = before.pop();
      if (gone !== undefined) {
        this.line = before.join('') + this.line.slice(this.caret);
        this.caret -= gone.length;
      }
    } else if (code === 0x15) {
      // Ctrl-U: the whole line
      this.sent += this.line;
      this.line = '';
      this.caret = 0;
    } else if (code === 0x04) {
      // Ctrl-D: the line as it is, or the end of the input; what is on the
      // screen stays there, no longer part of a line being edited
      this.redraw(effects);
      if (this.line === '') {
        effects.push({ end: true });
      } else {
        effects.push({ send: this.line });
        this.drop();
      }
      return 'sent';
    } else if (code === 0x03) {
      this.redraw(effects);
      effects.push({ echo: '^C\n' }, { interrupt: true });
      this.drop();
      return 'stopped';
    } else {
      this.line = this.line.slice(0, this.caret) + character + this.line.slice(this.caret);
      this.caret += character.length;
    }
    this.redraw(effects);
    return 'edited';
  }

  // The line as it is goes to the program, with its line end.
  enter(effects) {
    this.redraw(effects);
    effects.push({ echo: '\n' }, { send: `${this.line}\n` });
    this.line = '';
    this.caret = 0;
    this.shown = '';
  }

  // The screen brought from what it shows to the line: the characters after
  // the part they share erased, and the line's own written in their place.
  // A combining mark shares its column with the character before it, so
  // that character is rewritten with it.
  redraw(effects) {
    const shown = this.shown;
    const line = this.line;
    let same = 0;
    while (same < shown.length && same < line.length && shown.charCodeAt(same) === line.charCodeAt(same)) {
      same += 1;
    }
    while (same > 0 && (inColumn(shown, same) || inColumn(line, same))) {
      same -= 1;
    }
    const erased = width(shown.slice(same));
    const written = line.slice(same);
    if (erased > 0) {
      effects.push({ erase: erased });
    }
    if (written !== '') {
      effects.push({ echo: visible(written) });
    }
    this.shown = this.line;
  }
}
