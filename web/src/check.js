// check: "Check my program". The student's output (and trace) is held
// against the chosen program's run on the same input by the program itself,
// run as `PROGRAM --compare output [--compare-trace trace]` with the two
// given to it as files: so the page shows, byte for byte, the report the
// command line prints, from the same code.
// What the exit status of a checked run says, as diff's does.
export const VERDICTS = { 0: 'identical', 1: 'different', 2: 'trouble' };

// The command line and the files of a check of `output`, and of `trace`
// when it is not empty (both Uint8Array).
export function checkCommand(output, trace) {
  const args = ['--compare', 'output'];
  const files = { output };
  if (trace.length > 0) {
    args.push('--compare-trace', 'trace');
    files.trace = trace;
  }
  return { args, files };
}

// Runs the check of `program` with `run` (the runner's), standard input
// from `read`; resolves to its exit status, its report (standard output)
// and its messages (standard error). (The page hands both in, so that this
// module, loaded when first used, shares no code with the page's script.)
export async function check(run, program, read, output, trace) {
  const { args, files } = checkCommand(output, trace);
  const decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
  const text = { 1: '', 2: '' };
  const write = (fd, bytes) => {
    text[fd] += decoders[fd].decode(bytes, { stream: true });
  };
  const status = await run(program, args, { read, write, files });
  return { status, report: text[1] + decoders[1].decode(), errors: text[2] + decoders[2].decode() };
}
