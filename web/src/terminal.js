// terminal: a terminal pane (xterm.js) that behaves like a console with the
// usual line discipline, so that a program's dialogue goes as it does there.
//
// What is typed is echoed and edited locally until Enter sends the line to
// the program: Backspace erases a character, Ctrl-U the line, Ctrl-D at the
// start of a line ends the input (elsewhere it sends the line without a line
// end), Ctrl-C stops the run. Other control characters, the escape sequences
// of the arrow keys among them, go into the line as a console's would, and
// are echoed as ^X; the program then says what to do instead. Lines typed
// before the program asks are kept until it reads. Keys typed when no
// program runs are not lost: the page starts the program again and they
// go to it.
//
// Standard output and standard error appear in the order written. The
// program's own messages ("rootstep: ...") are red; anything else on
// standard error, a --trace table, is ordinary text. A line is never
// wrapped: the terminal grows as wide as its widest line, and its frame
// scrolls sideways.
import { Terminal } from '@xterm/xterm';
import { FitAddon } from '@xterm/addon-fit';

const RED = '\x1b[1;31m';
const DIM = '\x1b[2m';
const PLAIN = '\x1b[0m';
const encoder = new TextEncoder();

// Columns a character of the line takes on the screen: a control character
// is echoed as ^X.
const columns = (character) => (character.codePointAt(0) < 0x20 ? 2 : 1);

// A task boundary, so that setting up the terminal does not hold the page
// in one long task.
const breath = () => new Promise((resolve) => setTimeout(resolve, 0));

export class TerminalView {
  // `onIdleKey(data)` gets what is typed when no program runs (Enter among
  // it); `onInterrupt` is called when Ctrl-C stops a run.
  static async create(element, handlers) {
    const view = new TerminalView(element, handlers);
    await breath();
    view.term.open(element);
    await breath();
    view.fitWidth();
    new ResizeObserver(() => view.fitWidth()).observe(element.parentElement);
    return view;
  }

  // `onWide(wider)` hears whether the terminal is now wider than its frame.
  constructor(element, { onIdleKey, onInterrupt, onWide = () => {} }) {
    this.element = element;
    this.term = new Terminal({
      convertEol: true,
      cursorBlink: true,
      fontSize: window.innerWidth < 600 ? 12 : 14,
      scrollback: 5000,
      screenReaderMode: true,
      theme: { background: '#1e1e1e', foreground: '#e6e6e6', red: '#ff7b72' },
    });
    this.fit = new FitAddon();
    this.term.loadAddon(this.fit);
    // Tab moves the focus on, as everywhere else on the page; the programs
    // take any white space between numbers, so nothing is lost.
    this.term.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
    this.term.onData((data) => this.typed(data));
    this.onIdleKey = onIdleKey;
    this.onInterrupt = onInterrupt;
    this.onWide = onWide;
    this.widest = 0; // the widest line written, in columns
    this.column = 0; // where the cursor is on its line
    this.reset();
    this.running = false;
  }

  // The terminal as wide as its frame, or as its widest line if that is
  // wider: then the terminal is made wider than the frame, which scrolls
  // sideways, instead of the line wrapping.
  fitWidth() {
    this.element.style.width = '';
    const proposed = this.fit.proposeDimensions();
    if (!proposed || !Number.isFinite(proposed.cols) || proposed.cols < 1) {
      return;
    }
    const cols = Math.max(proposed.cols, this.widest + 1);
    if (cols > proposed.cols) {
      this.element.style.width = `${Math.ceil((this.element.clientWidth * cols) / proposed.cols)}px`;
    }
    this.onWide(cols > proposed.cols);
    if (cols !== this.term.cols || proposed.rows !== this.term.rows) {
      this.term.resize(cols, proposed.rows);
    }
  }

  reset() {
    this.ahead = ''; // keys typed before the run began, for its first read
    this.line = []; // the characters of the line being edited
    this.ready = []; // lines sent and not yet read, as bytes
    this.waiting = null; // a read waiting for a line: { count, resolve }
    this.ended = false; // Ctrl-D at the start of a line
    this.sent = []; // everything sent, for a link that repeats the run
    this.pendingError = ''; // the start of a line of standard error
  }

  // The keyboard to the terminal, without scrolling the page to it: on a
  // phone the program's name and the page's header stay in view.
  focus() {
    this.term.textarea?.focus({ preventScroll: true });
  }

  // A run of `program` starts: the command line, as a shell shows it.
  begin(program, command) {
    this.reset();
    this.program = program;
    this.running = true;
    this.decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
    this.show(`${this.column > 0 ? '\n' : ''}${DIM}$ ${command}${PLAIN}\n`);
  }

  // The run has ended: `said` is the line the terminal writes for it.
  end(said) {
    this.flushError();
    this.running = false;
    this.waiting = null;
    this.show(`${this.column > 0 ? '\n' : ''}${DIM}[${said}]${PLAIN}\n`);
  }

  // Output of the program, as it comes.
  write(fd, bytes) {
    const text = this.decoders[fd].decode(bytes, { stream: true });
    if (fd === 1) {
      this.flushError();
      this.show(text);
      return;
    }
    // Standard error a line at a time, so that a message line can be told
    // from a table row by how it starts.
    const lines = (this.pendingError + text).split('\n');
    this.pendingError = lines.pop();
    for (const line of lines) {
      this.showError(`${line}\n`);
    }
  }

  flushError() {
    if (this.pendingError !== '') {
      this.showError(this.pendingError);
      this.pendingError = '';
    }
  }

  showError(text) {
    const message = text.startsWith(`${this.program}: `);
    this.show(message ? `${RED}${text}${PLAIN}` : text, text);
  }

  // Input that a whole-input run reads, shown where a console would echo it.
  echo(text) {
    this.show(text);
  }

  // Writes `text` (whose visible characters are `plain`), widening the
  // terminal first if a line of it would not fit.
  show(text, plain = text.replace(/\x1b\[[0-9;]*m/g, '')) {
    let column = this.column;
    let widest = this.widest;
    for (const character of plain) {
      if (character === '\n') {
        column = 0;
      } else {
        column += 1;
        widest = Math.max(widest, column);
      }
    }
    this.column = column;
    if (widest > this.widest) {
      this.widest = widest;
      if (widest >= this.term.cols) {
        this.fitWidth();
      }
    }
    this.term.write(text);
  }

  // Keys typed when no program ran, which started this run: they are taken
  // as typed once the program first waits for input, after its prompt.
  typeAhead(data) {
    this.ahead += data;
  }

  // Standard input: at most `count` bytes of the lines sent, or null once
  // Ctrl-D has ended the input.
  read(count) {
    return new Promise((resolve) => {
      this.waiting = { count, resolve };
      const ahead = this.ahead;
      this.ahead = '';
      this.keys(ahead);
      this.deliver();
    });
  }

  deliver() {
    if (!this.waiting) {
      return;
    }
    const { count, resolve } = this.waiting;
    if (this.ready.length > 0) {
      const first = this.ready[0];
      const chunk = first.subarray(0, count);
      if (chunk.length < first.length) {
        this.ready[0] = first.subarray(count);
      } else {
        this.ready.shift();
      }
      this.waiting = null;
      resolve(chunk);
    } else if (this.ended) {
      this.waiting = null;
      resolve(null);
    }
  }

  send(text) {
    const bytes = encoder.encode(text);
    this.sent.push(text);
    if (bytes.length > 0) {
      this.ready.push(bytes);
    }
    this.deliver();
  }

  typed(data) {
    if (!this.running) {
      this.onIdleKey(data);
      return;
    }
    if (this.ahead !== '') {
      this.ahead += data; // after keys that wait for the first read, in their order
      return;
    }
    this.keys(data);
  }

  // Each key, until one of them (Ctrl-C) stops the run.
  keys(data) {
    for (const character of data) {
      if (this.running) {
        this.key(character);
      }
    }
  }

  key(character) {
    const code = character.codePointAt(0);
    if (character === '\r' || character === '\n') {
      this.show('\n');
      this.send(`${this.line.join('')}\n`);
      this.line = [];
    } else if (code === 0x7f) {
      const gone = this.line.pop();
      if (gone !== undefined) {
        this.erase(columns(gone));
      }
    } else if (code === 0x15) {
      // Ctrl-U: the whole line
      this.erase(this.line.reduce((sum, c) => sum + columns(c), 0));
      this.line = [];
    } else if (code === 0x04) {
      // Ctrl-D: the line as it is, or the end of the input
      if (this.line.length === 0) {
        this.ended = true;
        this.deliver();
      } else {
        this.send(this.line.join(''));
        this.line = [];
      }
    } else if (code === 0x03) {
      this.show('^C\n');
      this.running = false;
      this.onInterrupt();
    } else {
      this.line.push(character);
      this.show(code < 0x20 ? `^${String.fromCharCode(code + 0x40)}` : character);
    }
  }

  erase(width) {
    this.term.write('\b \b'.repeat(width));
    this.column = Math.max(0, this.column - width);
  }

  // The input typed in this run, as text.
  typedInput() {
    return this.sent.join('');
  }
}
