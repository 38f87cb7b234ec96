// input: standard input for a run that has the whole input at hand (typed
// or pasted into the page, read from a file, or given by a link).
//
// Each read gets at most one line, as a console gives a line at a time: so
// the transcript shows every line after the prompt that asked for it, as if
// it had been typed there, and the program sees exactly the bytes given.
// A line longer than the reader's block arrives in blocks. Once the echo
// shows no more of the input, a read takes the whole block it asks for:
// where lines were cut is then seen by nobody, and looking for each line's
// end in megabytes cost more than the program's own reading of them.

const NEWLINE = 10;

// A read(count) function over `bytes`, which gives each chunk at once (the
// bytes are at hand: the program never waits for them); `echo(chunk,
// last)` sees each chunk read, and whether it is the end of the input, and
// says whether it still shows what is read.
export function wholeInput(bytes, echo) {
  let at = 0;
  let byLine = true;
  return (count) => {
    if (at >= bytes.length) {
      return null;
    }
    let end = Math.min(bytes.length, at + count);
    if (byLine) {
      const lineEnd = bytes.subarray(at, end).indexOf(NEWLINE);
      end = lineEnd < 0 ? end : at + lineEnd + 1;
    }
    const chunk = bytes.subarray(at, end);
    at = end;
    byLine = echo(chunk, at >= bytes.length);
    return chunk;
  };
}

// An echo for wholeInput that shows at most `limit` bytes of the input and
// then says how much more was read, so that a large matrix does not fill
// the terminal. What it shows is the start of the input: once a chunk is
// past the limit, no later chunk is shown.
export function limitedEcho(show, limit = 16384) {
  const decoder = new TextDecoder();
  let shown = 0;
  let hidden = 0;
  return {
    echo(chunk, last) {
      if (hidden === 0 && shown + chunk.length <= limit) {
        shown += chunk.length;
        const text = decoder.decode(chunk, { stream: !last });
        // Input that ends without a line end is ended, at a console, by
        // Ctrl-D; the transcript goes on on the next line all the same.
        show(last && !text.endsWith('\n') ? `${text}\n` : text, last);
      } else {
        hidden += chunk.length;
      }
      return hidden === 0 && shown < limit;
    },
    // Called when the run ends.
    finish() {
      if (hidden > 0) {
        show(`\n[${hidden} more bytes of input were read and not shown]\n`);
      }
    },
  };
}

// Characters that change the order in which the text around them is drawn
// (bidirectional embeddings, overrides and isolates): in a box they would
// show digits in an order nobody typed.
const REORDERING = /[\u202a-\u202e\u2066-\u2069]/g;

// `text` with each of them shown by name (<U+202E>), as the programs'
// messages name them, and the names of those found ('U+202E').
export function unreordered(text) {
  const codes = new Set();
  const shown = text.replace(REORDERING, (character) => {
    const name = `U+${character.codePointAt(0).toString(16).toUpperCase()}`;
    codes.add(name);
    return `<${name}>`;
  });
  return { text: shown, codes: [...codes] };
}
