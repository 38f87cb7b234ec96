// terminal: a terminal pane (xterm.js) that behaves like a console with the
// usual line discipline, so that a program's dialogue goes as it does there.
//
// What is typed is echoed and edited locally until Enter sends the line to
// the program: Backspace erases a character, Ctrl-U the line, Ctrl-D at the
// start of a line ends the input (elsewhere it sends the line without a line
// end), Ctrl-C stops the run. Other control characters, the escape sequences
// of the arrow keys among them, go into the line as a console's would, and
// are echoed as ^X; the program then says what to do instead. Lines typed
// before the program asks are kept until it reads. Standard error is shown
// in red, and the exit status after every run.
import { Terminal } from '../vendor/xterm.js';
import { FitAddon } from '../vendor/addon-fit.js';

const RED = '\x1b[31m';
const DIM = '\x1b[2m';
const PLAIN = '\x1b[0m';
const encoder = new TextEncoder();

// Columns a character of the line takes on the screen: a control character
// is echoed as ^X.
const columns = (character) => (character.codePointAt(0) < 0x20 ? 2 : 1);

export class TerminalView {
  // `onIdleEnter` is called when Enter is pressed with no program running;
  // `onInterrupt` when Ctrl-C stops one.
  constructor(element, { onIdleEnter, onInterrupt }) {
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
    this.term.open(element);
    this.fit.fit();
    new ResizeObserver(() => this.fit.fit()).observe(element);
    // Tab moves the focus on, as everywhere else on the page; the programs
    // take any white space between numbers, so nothing is lost.
    this.term.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
    this.term.onData((data) => this.typed(data));
    this.onIdleEnter = onIdleEnter;
    this.onInterrupt = onInterrupt;
    this.decoders = {};
    this.reset();
    this.running = false;
    this.endsLine = true;
  }

  reset() {
    this.line = []; // the characters of the line being edited
    this.ready = []; // lines sent and not yet read, as bytes
    this.waiting = null; // a read waiting for a line: { count, resolve }
    this.ended = false; // Ctrl-D at the start of a line
    this.sent = []; // everything sent, for a link that repeats the run
  }

  focus() {
    this.term.focus();
  }

  clear() {
    this.term.reset();
    this.endsLine = true;
  }

  // A run starts: the command line, as a shell shows it.
  begin(command) {
    this.reset();
    this.running = true;
    this.decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
    this.show(`${DIM}$ ${command}${PLAIN}\n`);
  }

  // The run has ended with `status` (or with a message when it could not run).
  end(status) {
    this.running = false;
    this.waiting = null;
    this.show(`${this.endsLine ? '' : '\n'}${DIM}[exit status ${status}; press Enter to run again]${PLAIN}\n`);
  }

  // Output of the program: standard error in red.
  write(fd, bytes) {
    const text = this.decoders[fd].decode(bytes, { stream: true });
    if (text) {
      this.show(fd === 2 ? `${RED}${text}${PLAIN}` : text, text);
    }
  }

  // Input that a whole-input run reads, shown where a console would echo it.
  echo(text) {
    this.show(text);
  }

  show(text, plain = text) {
    this.term.write(text);
    this.endsLine = plain.endsWith('\n');
  }

  // Standard input: at most `count` bytes of the lines sent, or null once
  // Ctrl-D has ended the input.
  read(count) {
    return new Promise((resolve) => {
      this.waiting = { count, resolve };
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
    for (const character of data) {
      if (!this.running) {
        if (character === '\r' || character === '\n') {
          this.onIdleEnter();
        }
        continue;
      }
      this.key(character);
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
        this.term.write('\b \b'.repeat(columns(gone)));
      }
    } else if (code === 0x15) {
      // Ctrl-U: the whole line
      const width = this.line.reduce((sum, c) => sum + columns(c), 0);
      this.term.write('\b \b'.repeat(width));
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
      this.term.write(code < 0x20 ? `^${String.fromCharCode(code + 0x40)}` : character);
      this.endsLine = false;
    }
  }

  // The input typed in this run, as text.
  typedInput() {
    return this.sent.join('');
  }
}
