// check: "Check my program". The student's output (and trace) is held
// against the chosen program's run on the same input by the program itself,
// run as `PROGRAM --compare output [--compare-trace trace]` with the two
// given to it as files: so the page shows, byte for byte, the report the
// command line prints, from the same code.

// What the exit status of a checked run says, as diff's does.
export const VERDICTS = { 0: 'identical', 1: 'different', 2: 'trouble' };

const encoder = new TextEncoder();

// At most this many characters of a last run's input are quoted in the sentence that says what was used.
const QUOTED = 60;

// What a check runs, from what the student gave:
//   output, trace   { bytes: Uint8Array, given: bool } each: given when its box
//                   holds text or a file was chosen (even an empty file);
//   input           { bytes, from: 'box' | 'file' } of "Give the whole input at once", or null when empty;
//   last            { program, input } of the last run that ended (its input as
//                   text or bytes), or null;
//   program         the chosen program.
// Returns { args, files, input, said } to run, or { problem } in a sentence.
export function checkPlan({ program, output, trace, input, last }) {
  if (!output.given && !trace.given) {
    return { problem: 'Give your program\'s standard output, its trace, or both: paste them into the boxes or ' +
      'choose the files.' };
  }
  let bytes;
  let said;
  if (input !== null) {
    bytes = input.bytes;
    said = input.from === 'file'
      ? `Checked on the input of the file chosen under "Give the whole input at once" (${size(bytes.length)}).`
      : `Checked on the input under "Give the whole input at once" (${size(bytes.length)}).`;
  } else if (last !== null && last.program === program && last.input.length > 0) {
    bytes = typeof last.input === 'string' ? encoder.encode(last.input) : last.input;
    const text = typeof last.input === 'string' ? last.input : new TextDecoder().decode(last.input);
    const shown = [...named(text.replace(/\s+/g, ' ').trim())];
    const quoted = shown.length > QUOTED ? `${shown.slice(0, QUOTED).join('')}...` : shown.join('');
    said = `Checked on the input of your last run of ${program} at the terminal, "${quoted}" (${size(bytes.length)}), ` +
      'as "Give the whole input at once" is empty.';
  } else {
    return { problem: `There is no input to check on: type it under "Give the whole input at once", or run ${program} ` +
      'at the terminal first. Your program must have read the same input.' };
  }
  const args = [];
  const files = {};
  if (output.given) {
    args.push('--compare', 'output');
    files.output = output.bytes;
  }
  if (trace.given) {
    args.push('--compare-trace', 'trace');
    files.trace = trace.bytes;
  }
  return { args, files, input: bytes, said };
}

// Control characters and those that would redraw the text around them in
// another order, by name, as the programs' messages name them.
function named(text) {
  return text.replace(/[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g,
    (c) => `<U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}>`);
}

function size(count) {
  return `${count} byte${count === 1 ? '' : 's'}`;
}

// Runs the check that `plan` (checkPlan's) describes with `run` (the
// runner's), its standard input read by `read`; resolves to its exit
// status, its report (standard output) and its messages (standard error).
// (The page hands both in, so that this module, loaded when first used,
// shares no code with the page's script.)
export async function check(run, program, read, plan) {
  const decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
  const text = { 1: '', 2: '' };
  const write = (fd, bytes) => {
    text[fd] += decoders[fd].decode(bytes, { stream: true });
  };
  const status = await run(program, plan.args, { read, write, files: plan.files });
  return { status, report: text[1] + decoders[1].decode(), errors: text[2] + decoders[2].decode() };
}
