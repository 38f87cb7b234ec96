// link: share links that open the page with a program, its arguments and
// its input filled in, and run it once.
//
// The fragment is URL-encoded form data with the keys program, args and
// input, for example
//   index.html#program=rootstep&args=--trace&input=1.5%202%200.0001
// It is read as URLSearchParams reads it (so a '+' stands for a space), and
// written with every reserved character escaped (%20 for a space, %2B for a
// '+', %0A for a line end). Being a fragment, it never reaches the server.

// { program, args, input } from a location's hash, or null when it names
// no program.
export function readLink(hash) {
  const fields = new URLSearchParams(hash.replace(/^#/, ''));
  const program = fields.get('program');
  if (!program) {
    return null;
  }
  return { program, args: fields.get('args') ?? '', input: fields.get('input') ?? '' };
}

// The address of the page at `base` that repeats a run.
export function makeLink(base, { program, args, input }) {
  const url = new URL(base);
  const fields = [['program', program], ['args', args], ['input', input]]
    .filter(([, value], index) => index === 0 || value !== '')
    .map(([key, value]) => `${key}=${encodeURIComponent(value)}`);
  url.hash = fields.join('&');
  return url.href;
}
