// stdin: a program's standard input at the terminal, with no browser in it.
// The lines the line discipline sends wait here, in order, for the
// program's reads. A read whose bytes are at hand gets them at once, so
// the program goes on without being suspended; a read with nothing at hand
// gets a promise, kept until a line is sent or the input ends.

const encoder = new TextEncoder();

export class StandardInput {
  constructor() {
    this.ready = []; // lines sent and not yet read, as bytes
    this.waiting = null; // a read waiting for a line: { count, resolve }
    this.ended = false; // Ctrl-D at the start of a line
    this.sent = []; // everything sent, for a link that repeats the run
  }

  // A line (or what Ctrl-D sent of one) for the program.
  send(text) {
    this.sent.push(text);
    const bytes = encoder.encode(text);
    if (bytes.length > 0) {
      this.ready.push(bytes);
    }
    this.deliver();
  }

  // The end of the input: every read after the lines sent gets null.
  end() {
    this.ended = true;
    this.deliver();
  }

  // At most `count` bytes of the lines sent, or null at the end of the
  // input: at once when they are at hand, else a promise of them.
  read(count) {
    const now = this.take(count);
    if (now !== undefined) {
      return now;
    }
    return new Promise((resolve) => {
      this.waiting = { count, resolve };
    });
  }

  // The input sent so far, as text.
  text() {
    return this.sent.join('');
  }

  // What a read of `count` bytes gets now, or undefined for nothing yet.
  take(count) {
    if (this.ready.length > 0) {
      const first = this.ready[0];
      const chunk = first.subarray(0, count);
      if (chunk.length < first.length) {
        this.ready[0] = first.subarray(count);
      } else {
        this.ready.shift();
      }
      return chunk;
    }
    return this.ended ? null : undefined;
  }

  deliver() {
    if (!this.waiting) {
      return;
    }
    const got = this.take(this.waiting.count);
    if (got !== undefined) {
      const { resolve } = this.waiting;
      this.waiting = null;
      resolve(got);
    }
  }
}
