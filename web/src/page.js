// page: the wiring of the page. The program and its arguments, the two ways
// of giving input (typed at the terminal, or the whole input at once), the
// examples, share links, and after every run the streams, the exit status
// and, with --trace, the plot.
//
// After a run, the elements #stdout, #stderr and #status hold exactly the
// program's standard output, its standard error and its exit status as
// their text; #status is empty before the first run and while a run is
// going on. Tests and scripts rely on this.
import { PROGRAMS, load, run } from './runner.js';
import { TerminalView } from './terminal.js';
import { wholeInput, limitedEcho } from './input.js';
import { drawTrace, drawSweep } from './plot.js';
import { readLink, makeLink } from './link.js';
import { EXAMPLES } from './examples.js';

const $ = (id) => document.getElementById(id);
const encoder = new TextEncoder();

const page = {
  args: $('args'),
  trace: $('trace'),
  input: $('input'),
  file: $('input-file'),
  stdout: $('stdout'),
  stderr: $('stderr'),
  status: $('status'),
  link: $('link'),
  iteration: $('iteration'),
  plot: $('plot'),
  plotNote: $('plot-note'),
  traceActions: $('trace-actions'),
  download: $('download-trace'),
};

const terminal = new TerminalView($('terminal'), {
  onIdleEnter: () => (mode() === 'whole' ? runWhole() : runAtTerminal()),
  onInterrupt: () => stop(130),
});

let fileBytes = null; // the input read from a file, until the text is edited
let fileReading = null; // the reading of a file just chosen
let current = null; // the run going on: { id, streams }
let runs = 0;
let lastRun = null; // { program, args, input() } of the last finished run
let lastTrace = '';

function program() {
  return document.querySelector('input[name="program"]:checked').value;
}

function mode() {
  return document.querySelector('input[name="mode"]:checked').value;
}

function words(text) {
  return text.split(/\s+/).filter((word) => word !== '');
}

// --trace counts when it comes before any "--".
function traced(args) {
  const end = args.indexOf('--');
  return args.slice(0, end < 0 ? args.length : end).includes('--trace');
}

function setProgram(name) {
  const choice = document.querySelector(`input[name="program"][value="${name}"]`);
  choice.checked = true;
  $('manual').href = `man/${name}.html`;
  showExamples(name);
  load(name).catch(() => {}); // ready before the first run; a failure shows then
}

function setMode(name) {
  document.querySelector(`input[name="mode"][value="${name}"]`).checked = true;
  $('terminal-panel').hidden = name !== 'terminal';
  $('whole-panel').hidden = name !== 'whole';
}

function setArgs(text) {
  page.args.value = text;
  page.trace.checked = words(text).includes('--trace');
}

function setInput(text) {
  page.input.value = text;
  forgetFile();
}

function forgetFile() {
  fileBytes = null;
  fileReading = null;
  page.file.value = '';
}

// The streams as the program wrote them, shown in the page as they come.
function streamsOf(id) {
  const decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
  const text = { 1: '', 2: '' };
  let pending = false;
  const show = () => {
    pending = false;
    if (current && current.id === id) {
      page.stdout.textContent = text[1];
      page.stderr.textContent = text[2];
    }
  };
  return {
    text,
    write(fd, bytes) {
      text[fd] += decoders[fd].decode(bytes, { stream: true });
      if (!pending) {
        pending = true;
        requestAnimationFrame(show);
      }
    },
    close() {
      text[1] += decoders[1].decode();
      text[2] += decoders[2].decode();
    },
  };
}

// Runs the chosen program with standard input from `read`; `inputText()`
// gives the input for a link afterwards (called only then: it may be large). Resolves to the run's
// { status, stdout, stderr }, or to null when a newer run replaced it.
async function execute(name, args, read, inputText, done = () => {}) {
  const id = ++runs;
  const streams = streamsOf(id);
  current = { id, streams };
  page.status.textContent = '';
  page.stdout.textContent = '';
  page.stderr.textContent = '';
  page.iteration.hidden = true;
  $('terminal').scrollIntoView({ block: 'nearest' });
  terminal.begin([name, ...args].join(' '));
  const write = (fd, bytes) => {
    if (current && current.id === id) {
      streams.write(fd, bytes);
      terminal.write(fd, bytes);
    }
  };
  let status;
  try {
    status = await run(name, args, { read, write });
  } catch (error) {
    if (!current || current.id !== id) {
      return null;
    }
    terminal.echo(`\n[${error.message}]\n`);
    status = 134;
  }
  if (!current || current.id !== id) {
    return null;
  }
  done();
  streams.close();
  current = null;
  page.stdout.textContent = streams.text[1];
  page.stderr.textContent = streams.text[2];
  page.status.textContent = String(status);
  terminal.end(status);
  lastRun = { program: name, args: args.join(' '), input: inputText };
  if (status === 0 && traced(args)) {
    await showTrace(name, streams.text[2]);
  }
  return { status, stdout: streams.text[1], stderr: streams.text[2] };
}

// Stops the run going on (Ctrl-C, or another run starting).
function stop(status) {
  if (current) {
    current = null;
    page.status.textContent = String(status);
    terminal.end(status);
  }
}

function runAtTerminal(args = words(page.args.value)) {
  setMode('terminal');
  terminal.focus();
  return execute(program(), args, (count) => terminal.read(count), () => terminal.typedInput());
}

async function runWhole(args = words(page.args.value)) {
  setMode('whole');
  page.status.textContent = ''; // at once: the run has begun
  await fileReading;
  const bytes = fileBytes ?? encoder.encode(page.input.value);
  const shown = limitedEcho((text) => terminal.echo(text));
  const typed = page.input.value;
  const text = fileBytes ? () => new TextDecoder().decode(bytes) : () => typed;
  return execute(program(), args, wholeInput(bytes, shown.echo), text, shown.finish);
}

// The options that print and exit need no input.
function runOption(option) {
  return execute(program(), [option], () => Promise.resolve(null), () => '');
}

async function showTrace(name, trace) {
  lastTrace = trace;
  page.iteration.hidden = false;
  page.traceActions.hidden = false;
  URL.revokeObjectURL(page.download.href);
  page.download.href = URL.createObjectURL(new Blob([trace], { type: 'text/plain' }));
  page.download.download = `${name}-trace.txt`;
  const drawn = await drawTrace(page.plot, name, trace);
  page.plotNote.textContent = drawn ? 'The table itself is on standard error.' : 'The trace has no rows to plot.';
}

async function runSweep(inputs) {
  setMode('whole');
  setArgs('');
  const points = [];
  for (const text of inputs) {
    setInput(text);
    const result = await runWhole([]);
    if (result === null) {
      return;
    }
    points.push({ m: Number(words(text)[0]), printed: Number(result.stdout) });
  }
  page.iteration.hidden = false;
  page.traceActions.hidden = true;
  await drawSweep(page.plot, points);
  page.plotNote.textContent = 'Each point is one run; the last run is shown above.';
}

async function runExample(example) {
  if (example.sweep) {
    await runSweep(example.sweep);
    return;
  }
  setArgs(example.args ?? '');
  let text = example.input;
  if (example.file) {
    const response = await fetch(example.file);
    text = await response.text();
  }
  setInput(text);
  await runWhole();
}

function showExamples(name) {
  const list = $('examples');
  list.replaceChildren();
  for (const example of EXAMPLES[name]) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = example.title;
    button.addEventListener('click', () => runExample(example));
    const explanation = document.createElement('span');
    explanation.textContent = ` ${example.explanation}`;
    item.append(button, explanation);
    list.append(item);
  }
}

async function copy(text, field) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Without clipboard access the text is selected for the user to copy.
    field?.select();
  }
}

function followLink() {
  const link = readLink(location.hash);
  if (!link || !PROGRAMS.includes(link.program)) {
    return;
  }
  setProgram(link.program);
  setArgs(link.args);
  setInput(link.input);
  runWhole();
}

function wire() {
  for (const choice of document.querySelectorAll('input[name="program"]')) {
    choice.addEventListener('change', () => {
      stop(130);
      setProgram(choice.value);
    });
  }
  for (const choice of document.querySelectorAll('input[name="mode"]')) {
    choice.addEventListener('change', () => setMode(choice.value));
  }
  page.trace.addEventListener('change', () => {
    const rest = words(page.args.value).filter((word) => word !== '--trace');
    setArgs((page.trace.checked ? ['--trace', ...rest] : rest).join(' '));
  });
  page.args.addEventListener('input', () => {
    page.trace.checked = words(page.args.value).includes('--trace');
  });
  page.input.addEventListener('input', forgetFile);
  // The file's bytes are the input exactly, whatever they are; the text
  // box shows the start of them.
  page.file.addEventListener('change', () => {
    const chosen = page.file.files[0];
    fileReading = chosen?.arrayBuffer().then((content) => {
      fileBytes = new Uint8Array(content);
      page.input.value = new TextDecoder().decode(fileBytes.subarray(0, 65536));
    });
  });
  $('start').addEventListener('click', () => runAtTerminal());
  $('run').addEventListener('click', () => runWhole());
  $('help').addEventListener('click', () => runOption('--help'));
  $('version').addEventListener('click', () => runOption('--version'));
  $('copy-link').addEventListener('click', () => {
    const run = lastRun ?? { program: program(), args: page.args.value, input: () => page.input.value };
    page.link.value = makeLink(location.href, { ...run, input: run.input() });
    copy(page.link.value, page.link);
  });
  $('copy-trace').addEventListener('click', () => copy(lastTrace));
  window.addEventListener('hashchange', followLink);
}

wire();
setMode('terminal');
if (readLink(location.hash)) {
  followLink();
} else {
  setProgram(program());
}
