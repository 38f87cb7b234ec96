// link: share links that open the page with a program, its arguments and
// its input filled in, and run it once. A link with no input field, as a
// teacher writes one by hand (#program=rootstep), opens the program at the
// terminal instead, waiting for the student to type; an input field, even
// an empty one (input=), runs on that input.
//
// An exercise's link (made for each student of a set) opens the program at
// the terminal and shows the student the numbers to type there: its field
// numbers holds them as text, shown, never run.
//
// The fragment is URL-encoded form data with the keys program, args,
// input and numbers, for example
//   index.html#program=rootstep&args=--trace&input=1.5%202%200.0001
// read as URLSearchParams reads it ('+' stands for a space, %XX for a
// byte, the first of a key given twice counts), except that the input is
// kept as the bytes the escapes give, so that any input at all, text or
// not, goes to the program exactly. The arguments are words of a command
// line: a line end in them separates words as a space does, and a NUL,
// which no command line can pass, makes the link one that is refused. It is
// written with every byte escaped that encodeURIComponent escapes (%20 for
// a space, %2B for a '+', %0A for a line end), so a link to a text input is
// what encodeURIComponent makes of it. Being a fragment, it never reaches
// the server. The same fields written as a query (index.html?program=...),
// as some link editors and people write them, are read the same way.
import { visible } from './line.js';

const UNRESERVED = /[A-Za-z0-9\-_.!~*'()]/;
const encoder = new TextEncoder();

class LinkError extends Error {}

// The bytes of one form-data value: '+' is a space, %XX a byte.
function decodeBytes(text) {
  const bytes = [];
  const raw = encoder.encode(text);
  for (let i = 0; i < raw.length; i++) {
    const byte = raw[i];
    if (byte === 0x2b) {
      bytes.push(0x20);
    } else if (byte === 0x25) {
      const hex = String.fromCharCode(raw[i + 1] ?? 0, raw[i + 2] ?? 0);
      if (!/^[0-9A-Fa-f]{2}$/.test(hex)) {
        throw new LinkError(`"%${shown(hex.replace(/\0/g, ''))}" is not an escape of the form %XX`);
      }
      bytes.push(Number.parseInt(hex, 16));
      i += 2;
    } else {
      bytes.push(byte);
    }
  }
  return new Uint8Array(bytes);
}

// Text of the link as a message quotes it: on one line, no longer than a
// message, with nothing in it that would redraw the text around it.
function shown(text) {
  const characters = [...text];
  return visible(characters.length > 40 ? `${characters.slice(0, 32).join('')}…` : text);
}

function decodeText(text, key) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(decodeBytes(text));
  } catch (error) {
    throw error instanceof LinkError ? error : new LinkError(`its ${key} is not UTF-8 text`);
  }
}

// What a location's hash asks for:
//   null                       no link (nothing, or an anchor such as #iteration);
//   { program, args, input }   a run: input is a Uint8Array, or null when
//                              the link has no input field;
//   { problem }                a link that cannot be decoded, or that names
//                              no program of `programs`, said in words.
export function readLink(hash, programs) {
  const text = hash.replace(/^[#?]/, '');
  if (!text.includes('=')) {
    return null;
  }
  try {
    const fields = new Map();
    for (const part of text.split('&')) {
      const at = part.indexOf('=');
      const key = decodeText(at < 0 ? part : part.slice(0, at), 'key');
      if (!fields.has(key)) {
        fields.set(key, at < 0 ? '' : part.slice(at + 1));
      }
    }
    const program = decodeText(fields.get('program') ?? '', 'program');
    if (!programs.includes(program)) {
      return { problem: program === '' ? 'the link names no program' : `the link names no program "${shown(program)}"` };
    }
    const args = decodeText(fields.get('args') ?? '', 'args');
    if (args.includes('\0')) {
      return { problem: 'its arguments hold a NUL character (%00), which no command line can pass' };
    }
    const numbers = fields.has('numbers') ? decodeText(fields.get('numbers'), 'numbers') : null;
    if (numbers !== null && numbers.length > NUMBERS_LIMIT) {
      return { problem: `its numbers are longer than the ${NUMBERS_LIMIT} characters an exercise's link holds` };
    }
    return {
      program,
      args: args.replace(/\r\n|\r|\n/g, ' '),
      input: fields.has('input') ? decodeBytes(fields.get('input')) : null,
      ...(numbers === null ? {} : { numbers }),
    };
  } catch (error) {
    if (error instanceof LinkError) {
      return { problem: `the link cannot be decoded: ${error.message}` };
    }
    throw error;
  }
}

// The most characters of numbers an exercise's link shows.
export const NUMBERS_LIMIT = 2000;

// The longest address that every engine opens, as measured: Firefox
// refuses an address longer than 1 MiB (1,048,576 characters) and drops
// such a fragment without a word; Chromium opens up to 2 MiB and shows a
// frame of a longer one as blocked; WebKit opened 16 MB. A link is made for
// whoever it is sent to, in whatever browser: the least of them holds.
export const LINK_LIMIT = 1048576;

const unreserved = new Uint8Array(128).map((_, byte) => (UNRESERVED.test(String.fromCharCode(byte)) ? 1 : 0));

// Whether the link of a run fits in LINK_LIMIT, found without making it and
// without looking past the limit, so that it answers at once for any input.
export function linkFits(base, { program, args, input }) {
  // Every byte, every UTF-16 unit of a text, takes at least a character.
  if ((input?.length ?? 0) > LINK_LIMIT) {
    return false;
  }
  const bytes = typeof input === 'string' ? encoder.encode(input) : input ?? new Uint8Array(0);
  let length = makeLink(base, { program, args, input: '' }).length;
  for (const byte of bytes) {
    length += byte < 0x80 && unreserved[byte] ? 1 : 3;
  }
  return length <= LINK_LIMIT;
}

function encodeBytes(bytes) {
  let out = '';
  for (const byte of bytes) {
    const character = String.fromCharCode(byte);
    out += byte < 0x80 && UNRESERVED.test(character) ? character : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return out;
}

// The address of the page at `base` that repeats a run; `input` is text or
// bytes, or null for a link that opens the program at the terminal, which
// then shows `numbers` (text) to type, if given.
export function makeLink(base, { program, args, input, numbers = null }) {
  const url = new URL(base);
  url.search = ''; // a query the page was opened with is not part of the run
  const bytes = typeof input === 'string' ? encoder.encode(input) : input ?? null;
  const fields = [`program=${encodeBytes(encoder.encode(program))}`];
  if (args !== '') {
    fields.push(`args=${encodeBytes(encoder.encode(args))}`);
  }
  // Even an empty input is written: a link with no input field opens the
  // program at the terminal instead of repeating the run.
  if (bytes !== null) {
    fields.push(`input=${encodeBytes(bytes)}`);
  }
  if (numbers !== null) {
    fields.push(`numbers=${encodeBytes(encoder.encode(numbers))}`);
  }
  url.hash = fields.join('&');
  return url.href;
}
