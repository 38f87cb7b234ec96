// terminal: a terminal pane (xterm.js) that behaves like a console with the
// usual line discipline, so that a program's dialogue goes as it does there.
//
// What is typed is echoed and edited locally until Enter sends the line to
// the program (the rules are line.js's). The terminal widget only shows:
// the keyboard's events on its hidden text field are taken here before it
// sees them, and that field holds the line being edited, so that whatever
// a keyboard does to it (a phone's suggestions and corrections, dictation,
// an input method's composition) is what the line becomes, and a screen
// reader reads back what is typed as in any text field. A paste is taken
// from the clipboard and typed into the line as the field would have it,
// a piece at a time.
//
// Only the program's output is written to the terminal as it comes. The
// command line and every echo of input are drawn as a console echoes what
// is typed (line.js's echoed and visible): no byte of a link, a file or a
// keyboard is ever taken by the widget as a command. Keys typed
// when no program runs are not lost: the page starts the program again and
// they go to it; what is typed before the program first reads is echoed
// after its prompt.
//
// Standard output and standard error appear in the order written. The
// program's own messages ("rootstep: ...") are red; anything else on
// standard error, a --trace table, is ordinary text. What the terminal
// shows, and how wide it is, is screen.js's. New output is announced to a
// screen reader in a live region of the terminal's own, cleared at every
// line typed.
import { Terminal } from '@xterm/xterm';
import { FitAddon } from '@xterm/addon-fit';
import { LineDiscipline, echoed, keyData, pastePieces } from './line.js';
import { scrollToShow } from './viewport.js';
import { StandardInput } from './stdin.js';
import { Screen } from './screen.js';
import { nextTask } from './pace.js';

const RED = '\x1b[1;31m';
const DIM = '\x1b[2m';
const PLAIN = '\x1b[0m';

// Lines of new output announced between two lines typed, as the widget's
// own live region does.
const ANNOUNCED_LINES = 20;

// A paste is taken as typed a piece of this many UTF-16 units a task.
const PASTE_PIECE = 1 << 19;

export class TerminalView {
  // `onIdleKey(data)` gets what is typed when no program runs (Enter among
  // it); `onInterrupt` is called when Ctrl-C stops a run.
  static async create(element, handlers) {
    // Setting up the terminal is a few tasks, none of them long, so that a
    // phone's page answers while it comes up.
    await nextTask();
    const view = new TerminalView(element, handlers);
    await nextTask();
    view.term.open(element);
    await nextTask();
    view.takeKeyboard();
    await nextTask();
    view.screen.fit();
    new ResizeObserver(() => view.screen.fit()).observe(element.parentElement);
    return view;
  }

  // `onWide(wider)` hears whether the terminal is now wider than its frame.
  constructor(element, { onIdleKey, onInterrupt, onWide }) {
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
    this.onIdleKey = onIdleKey;
    this.runs = 0; // runs begun
    this.queue = null; // what the keyboard did while a paste was being taken, in order (a promise)
    this.pasting = false; // a paste's line is held by the line discipline until its last piece
    this.onInterrupt = onInterrupt;
    this.screen = new Screen(this.term, {
      frame: () => this.fit.proposeDimensions(),
      widen: (factor) => {
        element.style.width = '';
        if (factor !== 1) {
          element.style.width = `${Math.ceil(element.clientWidth * factor)}px`;
        }
      },
      onWide,
    });
    this.reset();
    this.running = false;
  }

  // A fresh line for a run; what the field still holds of the last run's
  // lines (an input method was composing when it ended) stays sent.
  reset() {
    this.discipline = new LineDiscipline(this.discipline?.sent ?? '');
    this.holding = true; // echo waits for the program's reads, a line a read, each after its prompt
    this.held = [];
    this.input = new StandardInput(); // the lines sent, for the program's reads
    this.pendingError = ''; // the start of a line of standard error
    this.pendingCr = ''; // a CR echoed input ended with, until the next chunk
  }

  // The keyboard's events on the widget's text field come here first, and
  // go no further: the widget never edits, composes or sends anything.
  takeKeyboard() {
    const field = this.term.textarea;
    this.field = field;
    this.composing = false;
    // A phone's keyboard leaves the line as typed: no capitals, corrections,
    // suggestions' punctuation or spelling marks; its Enter key sends.
    for (const [name, value] of [['autocapitalize', 'off'], ['autocorrect', 'off'], ['autocomplete', 'off'],
      ['spellcheck', 'false'], ['enterkeyhint', 'send'], ['inputmode', 'text']]) {
      field.setAttribute(name, value);
    }
    const own = (type, handle) => this.element.addEventListener(type, (event) => {
      if (event.target === field) {
        event.stopPropagation();
        handle(event);
      }
    }, true);
    const none = () => {};
    own('keydown', (event) => {
      const data = keyData(event);
      if (data !== null) {
        event.preventDefault();
        this.inTurn(() => this.typed(data));
      }
    });
    own('keypress', none);
    own('keyup', none);
    own('compositionstart', () => {
      this.pasted(); // an input method composes in the field as it shows the line
      this.composing = true;
    });
    own('compositionupdate', none);
    own('compositionend', () => {
      this.composing = false;
      this.fromField();
    });
    own('beforeinput', (event) => {
      // While a paste is being taken, what is typed waits for it, as keys.
      if (this.queue !== null && event.cancelable && !this.composing && !event.isComposing) {
        event.preventDefault();
        const data = { insertText: event.data, insertLineBreak: '\r', insertParagraph: '\r',
          deleteContentBackward: '\x7f' }[event.inputType];
        if (data) {
          this.inTurn(() => this.typed(data));
        }
        return;
      }
      // A line break in a text field is Enter. While an input method
      // composes, or where the browser would not take it back, the field
      // keeps the line end and the line discipline finds it there: so a
      // line is sent once, whichever of Enter and the composition's end
      // comes first.
      if ((event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') && !this.composing &&
        !event.isComposing && event.cancelable) {
        event.preventDefault();
        this.typed('\r');
      }
    });
    own('input', () => this.inTurn(() => this.fromField()));
    // A paste is taken from the clipboard here, as the browser would have
    // put it into the field: a paste of megabytes never goes through the
    // field's layout. While an input method composes, the browser pastes.
    own('paste', (event) => {
      const text = event.clipboardData?.getData('text/plain');
      if (typeof text !== 'string' || this.composing) {
        return;
      }
      event.preventDefault();
      this.paste(text);
    });
    own('drop', none);
    // The widget's own live region would be cleared only by keys it sees,
    // and it never sees one: the page announces output itself (below), and
    // the widget's region stays silent and empty. Left to itself, the
    // widget would add to it all that is written until 21 lines have been:
    // a line of megabytes with no line end would become a text of megabytes
    // there, set again at every frame (in Firefox, seconds a frame).
    const region = this.element.querySelector('.live-region');
    if (region) {
      region.removeAttribute('aria-live');
      Object.defineProperty(region, 'textContent', { configurable: true, get: () => '', set: () => {} });
    }
    this.announcer = document.createElement('div');
    this.announcer.className = 'visually-hidden';
    this.announcer.setAttribute('aria-live', 'polite');
    this.announced = 0;
    this.element.after(this.announcer);
    window.visualViewport?.addEventListener('resize', () => this.keepLineInView());
  }

  // A paste, taken as typed into the field at its caret a piece a task (a
  // large one from the next task on, after the browser's own work for the
  // paste), so that a paste of megabytes does not hold the page; the pieces
  // after the first go to the run the first went to, and end with it.
  // Between its pieces the line being edited is held by the line
  // discipline alone: set into the field after every piece, a line of
  // megabytes would cost the engine's editor the whole line each time.
  paste(text) {
    let run = null;
    const pieces = pastePieces(text, PASTE_PIECE);
    for (const [index, piece] of pieces.entries()) {
      const last = index === pieces.length - 1;
      this.inTurn(() => {
        if (run !== null && (run !== this.runs || !this.running)) {
          this.pasting = false;
          return;
        }
        const { line, caret } = this.discipline;
        const [value, at, end] = this.pasting ? [line, caret, caret]
          : [this.field.value, this.field.selectionStart, this.field.selectionEnd];
        this.pasting = !last;
        this.fromField(value.slice(0, at) + piece + value.slice(end), at + piece.length);
        run = this.runs;
      }, index > 0 || text.length > PASTE_PIECE);
    }
  }

  // The field again holds the line being edited, as after a paste's last piece.
  pasted() {
    if (this.pasting) {
      this.pasting = false;
      this.syncField();
    }
  }

  // Does `act` now, or, while a paste is being taken, after it; with
  // `turn`, in a task of its own, after the page has had its turn.
  inTurn(act, turn = false) {
    if (this.queue === null && !turn) {
      act();
      return;
    }
    const queue = (this.queue ?? Promise.resolve()).then(turn ? nextTask : undefined).then(act).catch((error) => {
      setTimeout(() => {
        throw error; // reported as the page's error, and the keys after it still go
      });
    });
    this.queue = queue;
    queue.finally(() => {
      if (this.queue === queue) {
        this.queue = null;
      }
    });
  }

  // The keyboard to the terminal, without scrolling the page to it: on a
  // phone the program's name and the page's header stay in view.
  focus() {
    this.term.textarea?.focus({ preventScroll: true });
  }

  // On a phone whose keyboard takes part of the screen, the line being
  // typed stays above it: the page scrolls the cursor's row into the part
  // of the page that is visible (the visual viewport), if it is not.
  keepLineInView() {
    const visual = window.visualViewport;
    if (!visual || document.activeElement !== this.field) {
      return;
    }
    const buffer = this.term.buffer.active;
    const row = this.element.querySelectorAll('.xterm-rows > div')[buffer.cursorY + buffer.baseY - buffer.viewportY];
    if (!row) {
      return;
    }
    const by = scrollToShow(row.getBoundingClientRect(), { top: visual.offsetTop, height: visual.height });
    if (by !== 0) {
      window.scrollBy(0, by);
    }
  }

  // A run of `program` starts: the command line, as a shell shows it. What
  // the field holds then (typed when no program ran) is the new run's line.
  // Returns what gives the input typed in this run, as text, even after
  // the next run has begun.
  begin(program, command) {
    this.reset();
    this.runs += 1;
    this.program = program;
    this.running = true;
    this.decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
    this.screen.show(`${this.screen.column > 0 ? '\n' : ''}${DIM}$ ${echoed(command)}${PLAIN}\n`);
    const { input } = this;
    return () => input.text();
  }

  // The run has ended: `said` is the line the terminal writes for it. A line
  // left half typed goes with it.
  end(said) {
    this.flushError();
    this.running = false;
    this.holding = false;
    this.held = [];
    this.discipline.drop();
    this.setField('');
    this.screen.show(`${this.screen.column > 0 ? '\n' : ''}${DIM}[${said}]${PLAIN}\n`);
  }

  // Output of the program, as it comes.
  write(fd, bytes) {
    const text = this.decoders[fd].decode(bytes, { stream: true });
    this.announce(text);
    if (fd === 1) {
      this.flushError();
      this.screen.show(text, undefined, true);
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
    this.screen.show(message ? `${RED}${text}${PLAIN}` : text, text, true);
  }

  // New output for a screen reader, up to a screenful between lines typed.
  announce(text) {
    if (this.announced > ANNOUNCED_LINES) {
      return;
    }
    this.announcer.textContent += text;
    this.announced += text.split('\n').length - 1;
    if (this.announced > ANNOUNCED_LINES) {
      this.announcer.textContent += ' Too much output to announce; the terminal holds it all.';
    }
  }

  // Input that a whole-input run reads, shown where a console would echo
  // it. A CR at the end of a chunk waits for the next: CR LF is a line end.
  echo(text, last = false) {
    const all = this.pendingCr + text;
    this.pendingCr = !last && all.endsWith('\r') ? '\r' : '';
    this.screen.show(echoed(this.pendingCr ? all.slice(0, -1) : all), undefined, true);
  }

  // Keys typed when no program ran, which started this run: they are typed
  // now, as the run's first keys.
  typeAhead(data) {
    this.typed(data);
  }

  // Standard input: at most `count` bytes of the lines sent, or null once
  // Ctrl-D has ended the input; at once when a line is ready, else a
  // promise of them. Lines typed before the program read them are shown
  // one a read, each after the prompt that asked for it, as a whole input
  // is; once the program waits, what is typed is shown as it comes.
  read(count) {
    const got = this.input.read(count);
    if (got instanceof Promise) {
      this.screen.draw(); // the program waits for the student, who must see what it wrote
    }
    if (this.holding) {
      const end = got instanceof Uint8Array ? this.held.findIndex((effect) => effect.lineSent) : -1;
      const shown = end < 0 ? this.held.splice(0) : this.held.splice(0, end + 1);
      this.holding = false;
      this.effects(shown);
      this.holding = end >= 0;
    }
    return got;
  }

  // Keys, as a terminal sends them (see keyData). When no program runs,
  // they go to the page, which starts one and types them again.
  typed(data) {
    if (data === '') {
      return;
    }
    if (!this.running) {
      this.onIdleKey(data);
      return;
    }
    this.effects(this.discipline.keys(data));
    this.syncField();
  }

  // The field's text, as the browser left it after an edit (or as a paste
  // makes it). When no program runs, typing starts one (the field keeps the
  // text for it).
  fromField(value = this.field.value, caret = this.field.selectionEnd) {
    if (!this.running) {
      // What an input method leaves of lines already sent starts nothing.
      if (this.discipline.fresh(value) === '') {
        this.setField('');
        return;
      }
      this.onIdleKey('');
      if (!this.running) {
        return;
      }
    }
    this.effects(this.discipline.field(value, caret));
    // A line the field's text ended (a paste, a dictated line end) leaves
    // the field with the rest; the caret is left alone while composing.
    this.syncField();
  }

  // The field holds the line being edited, with the caret where the line has it.
  syncField() {
    if (this.composing || !this.running) {
      return;
    }
    if (this.pasting) {
      this.discipline.synced(); // the field is set once, after the paste's last piece
      return;
    }
    this.setField(this.discipline.line, this.discipline.caret);
  }

  setField(text, caret = text.length) {
    if (this.composing) {
      return;
    }
    if (this.field.value !== text) {
      this.field.value = text;
    }
    this.discipline.synced();
    if (this.field.selectionStart !== caret || this.field.selectionEnd !== caret) {
      this.field.setSelectionRange(caret, caret);
    }
  }

  // What the line discipline says to do, in order; the echo waits for the
  // program's first read. Only a line drawn as it is typed brings the page
  // to it: a program that starts, or reads, leaves the page where it is.
  effects(list) {
    let drawn = false;
    for (const effect of list) {
      if (!this.running) {
        return;
      }
      if (effect.lineSent) {
        // where a line held for a read ends
      } else if (effect.send !== undefined) {
        this.input.send(effect.send);
        this.announcer.textContent = '';
        this.announced = 0;
        if (this.holding) {
          this.held.push({ lineSent: true });
        }
      } else if (effect.end) {
        this.input.end();
      } else if (effect.interrupt) {
        if (this.holding) {
          this.holding = false; // ^C shows after what was typed before it
          this.effects(this.held.splice(0));
        }
        this.running = false;
        this.onInterrupt();
      } else if (this.holding) {
        this.held.push(effect);
      } else if (effect.erase !== undefined) {
        this.screen.erase(effect.erase);
        drawn = true;
      } else {
        this.screen.show(effect.echo);
        drawn = true;
      }
    }
    if (drawn) {
      this.keepLineInView();
    }
  }
}
