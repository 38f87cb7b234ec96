// screen: what the terminal shows, and how wide it is. Text goes to the
// terminal widget (xterm.js) here and nowhere else, for two reasons:
//
// Width. A line is not wrapped while it fits in MAX_COLUMNS: the terminal
// grows as wide as its widest line, and its frame scrolls sideways, so a
// --trace table (at most 137 columns) keeps its rows whole. A longer line
// (a pasted matrix row, a megabyte typed on one line) wraps at MAX_COLUMNS
// instead: every row of the widget's scrollback is as wide as the widest,
// so an unbounded width would make each later row cost as much as that line.
//
// Pace. The widget parses what it is given a piece at a time between the
// page's other tasks, but each piece whole: text is handed to it in slices
// of at most SLICE characters, so that the echo of a paste of megabytes
// never holds the page in one long task.
//
// Drawing. What a program writes while it runs on input at hand (its
// output, and a whole input's echo) is drawn at most every CATCH_UP_MS, and
// at once when the program waits for the student or ends. The widget's
// parsing and the page's drawing of it cost as much as the program's own
// work on a matrix of a megabyte, and a browser that drew them at every
// turn the page gets during a run would slow the run by a quarter; text
// the student types is drawn at once, after whatever was held.
import { columns } from './line.js';

export const MAX_COLUMNS = 256;
export const SLICE = 65536;
export const CATCH_UP_MS = 250;

// The terminal's width in columns for a frame of `frame` columns that has
// shown a line `widest` columns wide.
export function terminalColumns(frame, widest) {
  return Math.max(frame, Math.min(widest + 1, MAX_COLUMNS));
}

// The columns of a line's text: printable ASCII, the bulk of any input, is
// a column a character; anything else is counted as the line discipline
// draws it. Output's control characters are drawn by the widget, not shown
// as ^X, and take no column.
function lineWidth(line, from) {
  if (/^[ -~]*$/.test(line)) {
    return from + line.length;
  }
  let column = from;
  for (const character of line) {
    if (character === '\t') {
      column += 8 - (column % 8);
    } else {
      column += character < ' ' ? 0 : columns(character);
    }
  }
  return column;
}

// Where the cursor is after `plain` (visible text) is written from
// `column`, and the widest line it ends or continues, in columns; lines
// past the first as wide as `enough` are not measured (only the last,
// where the cursor is).
export function measure(plain, column, enough = MAX_COLUMNS) {
  let widest = 0;
  let at = 0;
  for (let end = plain.indexOf('\n'); end >= 0; end = plain.indexOf('\n', at)) {
    widest = Math.max(widest, lineWidth(plain.slice(at, end), column));
    column = 0;
    at = end + 1;
    if (widest >= enough) {
      at = plain.lastIndexOf('\n') + 1;
      break;
    }
  }
  column = lineWidth(plain.slice(at), column);
  return { column, widest: Math.max(widest, column) };
}

// `text` in slices of at most `size` characters, never between the two
// halves of a character.
export function slices(text, size = SLICE) {
  const parts = [];
  for (let at = 0; at < text.length;) {
    let end = Math.min(at + size, text.length);
    const code = text.charCodeAt(end - 1);
    if (end < text.length && code >= 0xd800 && code <= 0xdbff) {
      end -= 1;
    }
    parts.push(text.slice(at, end));
    at = end;
  }
  return parts;
}

export class Screen {
  // `term` is the widget; `frame()` proposes the columns and rows its frame
  // has room for (null before it is drawn); `widen(factor)` makes the
  // terminal's element `factor` times as wide as its frame (1: as wide);
  // `onWide(wider)` hears whether the terminal is now wider than its frame.
  // `later(act, ms)` does `act` after `ms`, and `cancel` undoes that (the
  // page's timers; a table's own).
  constructor(term, { frame, widen, onWide = () => {}, later = (act, ms) => setTimeout(act, ms),
    cancel = (timer) => clearTimeout(timer) }) {
    this.term = term;
    this.later = later;
    this.cancel = cancel;
    this.held = []; // text written by the program and not drawn yet
    this.catchUp = null; // the timer that draws it
    this.frame = frame;
    this.widen = widen;
    this.onWide = onWide;
    this.widest = 0; // the widest line written, in columns
    this.column = 0; // where the cursor is on its line
  }

  // The terminal as wide as its frame, or wider for its widest line.
  fit() {
    this.widen(1);
    const proposed = this.frame();
    if (!proposed || !Number.isFinite(proposed.cols) || proposed.cols < 1) {
      return;
    }
    const cols = terminalColumns(proposed.cols, this.widest);
    if (cols > proposed.cols) {
      this.widen(cols / proposed.cols);
    }
    this.onWide(cols > proposed.cols);
    if (cols !== this.term.cols || proposed.rows !== this.term.rows) {
      this.term.resize(cols, proposed.rows);
    }
  }

  // Writes `text` (whose visible characters are `plain`), widening the
  // terminal first if a line of it would not fit; with `held`, it is drawn
  // within CATCH_UP_MS, with whatever else the program writes till then.
  show(text, plain = text.replace(/\x1b\[[0-9;]*m/g, ''), held = false) {
    const { column, widest } = measure(plain, this.column);
    this.column = column;
    if (widest > this.widest) {
      this.widest = widest;
      if (widest >= this.term.cols && this.term.cols < MAX_COLUMNS) {
        this.fit();
      }
    }
    if (held) {
      this.held.push(text);
      this.catchUp ??= this.later(() => {
        this.catchUp = null;
        this.draw();
      }, CATCH_UP_MS);
      return;
    }
    this.draw();
    this.write(text);
  }

  // Draws the text held, now.
  draw() {
    if (this.catchUp !== null) {
      this.cancel(this.catchUp);
      this.catchUp = null;
    }
    if (this.held.length > 0) {
      this.write(this.held.join(''));
      this.held = [];
    }
  }

  write(text) {
    for (const part of slices(text)) {
      this.term.write(part);
    }
  }

  // Erases the `width` columns before the cursor.
  erase(width) {
    this.draw();
    this.term.write('\b \b'.repeat(width));
    this.column = Math.max(0, this.column - width);
  }
}
