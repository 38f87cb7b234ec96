// page: the wiring of the page. The chosen program runs at the terminal as
// soon as the page opens, as typing its name at a shell would start it, so
// the first keys typed are its input; choosing another program or other
// arguments starts it afresh. The whole input can also be given at once
// (typed, pasted, read from a file, or by a link), and the examples run
// with one click. After every run the page shows the streams, the exit
// status and, with --trace, the plot.
//
// After a run, the elements #stdout, #stderr and #status hold exactly the
// program's standard output, its standard error and its exit status as
// their text ("not run" when the program could not be loaded); #status is
// empty before the first run ends and while a run is going on, and is set
// only once both streams are complete. Tests and scripts rely on this.
import { PROGRAMS, LoadError, run } from './runner.js';
import { TerminalView } from './terminal.js';
import { wholeInput, limitedEcho, unreordered } from './input.js';
import { traceChart, traceRows, sweepChart, draw } from './plot.js';
import { LINK_LIMIT, linkFits, readLink, makeLink } from './link.js';
import { EXAMPLES } from './examples.js';
import { echoed } from './line.js';
import MANUALS from 'numex:manuals';
import { ONE_FILE_PAGE } from 'numex:build';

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
  notice: $('notice'),
  inputNote: $('input-note'),
  link: $('link'),
  iteration: $('iteration'),
  plot: $('plot'),
  legend: $('legend'),
  plotNote: $('plot-note'),
  traceActions: $('trace-actions'),
  download: $('download-trace'),
  stop: $('stop'),
  again: $('again'),
  toPlot: $('to-plot'),
  whole: $('whole'),
  frameProgram: $('frame-program'),
  frameFull: $('frame-full'),
  embed: $('embed'),
  downloadInput: $('download-input'),
  checkVerdict: $('check-verdict'),
  task: $('task'),
  taskNumbers: $('task-numbers'),
  exercises: $('exercises'),
  checkReport: $('check-report'),
  checkInput: $('check-input'),
  check: $('check'),
};

// In a frame of another page (a course page), the program comes first (the
// styles of html.framed, set before the page is drawn), and the page takes
// neither the keyboard nor the other page's scroll position until the
// student has used the frame.
const FRAMED = document.documentElement.classList.contains('framed');
let used = !FRAMED;
for (const type of ['pointerdown', 'keydown']) {
  document.addEventListener(type, () => {
    used = true;
  }, { capture: true, once: true });
}

// What to do when something could not be loaded from the site.
const OFFLINE_ADVICE = ONE_FILE_PAGE
  ? `Reload the page when you are connected again, or use the one-file page ${ONE_FILE_PAGE} ` +
    '(linked at the foot of this page), which works offline.'
  : 'Reload the page and try again.';

let terminal = null;
let givenBytes = null; // the input from a file or a link, exactly, until the text is edited
let fileReading = null; // the reading of a file just chosen
let current = null; // the run going on: { id, program }
let runs = 0;
let lastRun = null; // { program, args, input() } of the last finished run
let lastTrace = '';

function program() {
  return document.querySelector('input[name="program"]:checked').value;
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
  if (page.frameProgram.textContent !== name) {
    clearCheck(); // the report was made with the program shown until now
  }
  document.querySelector(`input[name="program"][value="${name}"]`).checked = true;
  page.frameProgram.textContent = name;
  const manual = $('manual');
  manual.href = `man/${name}.html`;
  manual.textContent = `manual page of ${name}`;
  showExamples(name);
}

// The arguments' box shows what runs: characters that would redraw the
// words in another order are shown by name, as they are in the input box.
function setArgs(text) {
  page.args.value = unreordered(text).text;
  page.trace.checked = words(text).includes('--trace');
}

// The input box shows the start of `bytes` as text, and keeps the bytes to
// be run exactly as they are. Characters that would redraw the digits in
// another order are shown by name, and said beside the box.
function showGivenBytes(bytes) {
  const { text, codes } = unreordered(new TextDecoder().decode(bytes.subarray(0, 65536)));
  page.input.value = text;
  givenBytes = bytes;
  noteInput(codes);
}

function noteInput(codes) {
  page.inputNote.hidden = codes.length === 0;
  page.inputNote.textContent = codes.length === 0 ? '' : `The input holds ${codes.join(', ')}, which would ` +
    'change the order in which the text around it is drawn. The box shows each by its name; the program reads ' +
    'the input as it was given, unless you edit it, and then what the box shows.';
}

// The input box shows `input` (text, or bytes shown as text); bytes are
// kept to be run exactly as they are.
function setInput(input) {
  fileReading = null;
  page.file.value = '';
  if (typeof input === 'string') {
    page.input.value = input;
    givenBytes = null;
    noteInput([]);
  } else {
    showGivenBytes(input);
  }
}

function say(text) {
  page.notice.textContent = text;
  page.notice.hidden = text === '';
}

// Standard error as text, with the program's own messages marked, so that
// they stand out from a trace table.
function showStderr(text, name) {
  page.stderr.replaceChildren();
  for (const line of text.split(/(?<=\n)/)) {
    if (line.startsWith(`${name}: `)) {
      const message = document.createElement('span');
      message.className = 'message';
      message.textContent = line;
      page.stderr.append(message);
    } else if (line !== '') {
      page.stderr.append(line);
    }
  }
}

function showRunning(running) {
  page.stop.hidden = !running;
  page.again.hidden = running;
}

// The streams as the program wrote them, shown in the page as they come.
function streamsOf(id, name) {
  const decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
  const text = { 1: '', 2: '' };
  let pending = false;
  const show = () => {
    pending = false;
    if (current && current.id === id) {
      page.stdout.textContent = text[1];
      showStderr(text[2], name);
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

// Stops the run going on, as Ctrl-C does: exit status 130.
function stop() {
  if (current) {
    current = null;
    terminal.end('exit status 130; press Enter to run again');
    page.status.textContent = '130';
    showRunning(false);
  }
}

// Runs the program `name` with standard input from `read`; `inputText()`
// gives the input for a link afterwards (called only then: it may be
// large), or with null the input typed at the terminal in this run. Resolves to the run's { status, stdout, stderr }, or to null when
// a newer run replaced it or it could not be loaded.
async function execute(name, args, read, inputText, done = () => {}, keepNotice = false) {
  if (current) {
    current = null;
    terminal.end('stopped for the next run');
  }
  const id = ++runs;
  current = { id, program: name };
  const streams = streamsOf(id, name);
  page.status.textContent = '';
  page.stdout.textContent = '';
  page.stderr.textContent = '';
  page.iteration.hidden = true;
  page.toPlot.hidden = true;
  page.downloadInput.hidden = true;
  if (!keepNotice) {
    say('');
  }
  showRunning(true);
  const typed = terminal.begin(name, [name, ...args].join(' '));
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
    current = null;
    showRunning(false);
    const what = error instanceof LoadError ? `${error.message}. ${OFFLINE_ADVICE}` : `${error.message}.`;
    terminal.end(what);
    say(what);
    page.status.textContent = 'not run';
    return null;
  }
  if (!current || current.id !== id) {
    return null;
  }
  done();
  streams.close();
  current = null;
  showRunning(false);
  page.stdout.textContent = streams.text[1];
  showStderr(streams.text[2], name);
  page.status.textContent = String(status);
  terminal.end(`exit status ${status}; press Enter to run again`);
  lastRun = { program: name, args: args.join(' '), input: inputText ?? typed };
  fullPageIsRun = true;
  if (status === 0 && traced(args)) {
    await showTrace(name, streams.text[2]);
  }
  return { status, stdout: streams.text[1], stderr: streams.text[2] };
}

// The chosen program at the terminal, reading what is typed there; a
// notice stays (a link's problem, said as the page opens) with `keepNotice`.
function runAtTerminal(keepNotice = false) {
  const started = execute(program(), words(page.args.value), (count) => terminal.read(count),
    null, () => {}, keepNotice);
  if (used) {
    terminal.focus();
  }
  page.frameFull.href = waitingLink();
  fullPageIsRun = false;
  return started;
}

// The link that opens the chosen program waiting at the terminal.
const waitingLink = () => makeLink(location.href, { program: program(), args: page.args.value, input: null });

// The link that repeats the last run; before any run has ended, the one
// that runs what the input box holds, or with nothing in it, the waiting
// program's link (a link to an empty input would only end in an error).
// An input too long for any link is never left out of one without a word:
// the link is then the waiting program's, and the page says so and offers
// the input as a file.
function runLink() {
  if (lastRun === null && givenBytes === null && page.input.value === '') {
    return waitingLink();
  }
  const last = lastRun ?? { program: program(), args: page.args.value, input: () => givenBytes ?? page.input.value };
  const run = { ...last, input: last.input() };
  if (linkFits(location.href, run)) {
    return makeLink(location.href, run);
  }
  offerInput(run);
  return makeLink(location.href, { ...run, input: null });
}

// The input of a run too long for a link, as a file to download, said. The
// file is made once for an input, however often a link is asked for.
let offered = null; // the input the download holds
function offerInput({ program: name, input }) {
  const bytes = typeof input === 'string' ? encoder.encode(input) : input;
  if (offered !== input) {
    URL.revokeObjectURL(page.downloadInput.href);
    page.downloadInput.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    offered = input;
  }
  page.downloadInput.download = `${name}-input.txt`;
  page.downloadInput.hidden = false;
  say(`This run's input, ${bytes.length} bytes, makes a link longer than ${LINK_LIMIT} characters, which browsers ` +
    `cut or refuse (Firefox without a word). So the link opens ${name} waiting at the terminal, without the ` +
    'input: download the input ("Download this run\'s input") and give it as a file under "Give the whole input ' +
    'at once".');
}

// In a frame, "Full page" opens the page in a new tab with the same run.
// The link of a run holds its whole input, which may be megabytes: it is
// made only when the student reaches for it, as "Copy link" makes its.
let fullPageIsRun = false;

// An <iframe> for a course page that shows this run: named for the program,
// big enough for the prompt, and allowed to copy (Copy link, the trace).
function embedCode() {
  const name = lastRun?.program ?? program();
  const escape = (text) => text.replaceAll('&', '&amp;').replaceAll('"', '&quot;').replaceAll('<', '&lt;');
  return `<iframe src="${escape(runLink())}" title="${name}, a numerical-analysis exercise program (numex)" ` +
    'width="640" height="480" style="border: 1px solid #c8c8c8; max-width: 100%" allow="clipboard-write"></iframe>';
}

async function runWhole(args = words(page.args.value), keepNotice = false) {
  page.status.textContent = ''; // at once: the run has begun
  await fileReading;
  const bytes = givenBytes ?? encoder.encode(page.input.value);
  const shown = limitedEcho((text, last) => terminal.echo(text, last));
  const typed = page.input.value;
  const text = givenBytes ? () => givenBytes : () => typed;
  return execute(program(), args, wholeInput(bytes, shown.echo), text, shown.finish, keepNotice);
}

// A box for text that a file may fill instead (chosen, or dropped on the
// box): the file's bytes are kept exactly, all of them (the box shows the
// first 64 KiB), CR LF line ends and all, until the box is edited. Returns
// a function that resolves to { bytes, given }: given when the box holds
// text or a file was chosen, even an empty one.
function fileBox(box, chooser) {
  let bytes = null;
  let reading = null;
  const take = (file) => {
    reading = file.arrayBuffer().then((content) => {
      bytes = new Uint8Array(content);
      box.value = new TextDecoder().decode(bytes.subarray(0, 65536));
    });
  };
  box.addEventListener('input', () => {
    bytes = null;
    chooser.value = '';
  });
  chooser.addEventListener('change', () => chooser.files[0] && take(chooser.files[0]));
  box.addEventListener('dragover', (event) => {
    if (event.dataTransfer.types.includes('Files')) {
      event.preventDefault();
    }
  });
  box.addEventListener('drop', (event) => {
    if (event.dataTransfer.files.length > 0) {
      event.preventDefault();
      chooser.value = '';
      take(event.dataTransfer.files[0]);
    }
  });
  return async () => {
    await reading;
    return { bytes: bytes ?? encoder.encode(box.value), given: bytes !== null || box.value !== '' };
  };
}

const checkedOutput = fileBox($('check-output'), $('check-output-file'));
const checkedTrace = fileBox($('check-trace'), $('check-trace-file'));

// "Check": the chosen program on the whole input (or, with none given, on
// the input of its last run at the terminal), its output held against the
// student's by the program itself (check.js, loaded when first used).
async function runCheck() {
  clearCheck();
  await fileReading;
  const typed = givenBytes === null && page.input.value === '' ? null
    : { bytes: givenBytes ?? encoder.encode(page.input.value), from: page.file.files.length > 0 ? 'file' : 'box' };
  const [output, trace] = await Promise.all([checkedOutput(), checkedTrace()]);
  const last = lastRun === null ? null : { program: lastRun.program, input: lastRun.input() };
  try {
    const { check, checkPlan, VERDICTS } = await import('./check.js');
    const name = program();
    const plan = checkPlan({ program: name, output, trace, input: typed, last });
    if (plan.problem) {
      page.checkVerdict.textContent = 'not run';
      page.checkInput.textContent = plan.problem;
      return;
    }
    page.checkInput.textContent = plan.said;
    // Nothing of the input is echoed: it is read in whole blocks.
    const result = await check(run, name, wholeInput(plan.input, () => false), plan);
    page.checkReport.textContent = result.report + result.errors;
    page.checkVerdict.textContent = `${VERDICTS[result.status]} (exit status ${result.status})`;
  } catch (error) {
    page.checkVerdict.textContent = 'not run';
    page.checkReport.textContent = error instanceof LoadError ? `${error.message}. ${OFFLINE_ADVICE}` :
      `${error.message}.`;
  }
}

// A check's report belongs to the program it was made with: another
// program clears it.
function clearCheck() {
  page.checkVerdict.textContent = '';
  page.checkInput.textContent = '';
  page.checkReport.textContent = '';
}

// The options that print and exit need no input.
function runOption(option) {
  return execute(program(), [option], () => null, () => '');
}

// Shows `chart` in the plot's section, or what kept it from being drawn.
async function showChart(chart, note) {
  page.iteration.hidden = false;
  page.toPlot.hidden = false;
  try {
    const drawn = await draw(page.plot, page.legend, chart);
    page.plotNote.textContent = drawn ? note : 'The trace has no rows to plot.';
  } catch (error) {
    const failed = document.createElement('p');
    failed.className = 'failed';
    failed.textContent = `The plot could not be drawn: ${error.message}. ${OFFLINE_ADVICE}`;
    page.plot.replaceChildren(failed);
    page.plotNote.textContent = 'The trace itself is under "Standard error", and can be copied or downloaded.';
  }
}

async function showTrace(name, trace) {
  lastTrace = trace;
  page.traceActions.hidden = false;
  URL.revokeObjectURL(page.download.href);
  page.download.href = URL.createObjectURL(new Blob([trace], { type: 'text/plain' }));
  page.download.download = `${name}-trace.txt`;
  page.download.hidden = false;
  await showChart(traceChart(name, traceRows(trace)), 'The table itself is under "Standard error".');
}

async function runSweep(inputs) {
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
  page.traceActions.hidden = true;
  await showChart(sweepChart(points), 'Each point is one run; the last run is shown in the terminal.');
}

async function runExample(example) {
  if (example.sweep) {
    await runSweep(example.sweep);
    return;
  }
  setArgs(example.args ?? '');
  setInput(example.input);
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

// The run a link asks for; a link that cannot be followed is named, with
// the programs there are, and the page goes on as if it had none: the
// message stays until the student starts something. As the page opens, a
// link written as a query (?program=...) is read as its fragment would be.
function followLink(opening = false) {
  const link = readLink(location.hash, PROGRAMS) ?? (opening ? readLink(location.search, PROGRAMS) : null);
  if (link === null) {
    return false;
  }
  if (link.problem) {
    stop();
    say(`This page could not follow its link: ${link.problem}. The programs here are ${PROGRAMS.join(', ')}; ` +
      'choose one below, or ask for a new link.');
    if (opening) {
      runAtTerminal(true);
    }
    return true;
  }
  setProgram(link.program);
  setArgs(link.args);
  showTask(link.numbers ?? null);
  const reordering = sayReordering(unreordered(link.args).codes);
  if (link.input === null) {
    runAtTerminal(reordering);
    return true;
  }
  setInput(link.input);
  page.whole.open = true;
  runWhole(undefined, reordering);
  return true;
}

// An exercise's numbers, from its link, shown above the terminal as text
// (control characters as ^X, reordering ones by name); null hides them.
function showTask(numbers) {
  page.task.hidden = numbers === null;
  page.taskNumbers.textContent = numbers === null ? '' : echoed(unreordered(numbers).text);
}

// Arguments from a link with characters that would reorder them, said; true
// when there were any.
function sayReordering(codes) {
  if (codes.length > 0) {
    say(`The link's arguments hold ${codes.join(', ')}, which would change the order in which they are drawn: ` +
      'the box shows each by its name, and that is what the program gets.');
  }
  return codes.length > 0;
}

// The manual page: on the site its own page; in the one-file page, which
// carries the manuals inside, a dialog.
function showManual(event) {
  const name = program();
  if (!MANUALS) {
    return;
  }
  event.preventDefault();
  $('manual-title').textContent = `Manual page of ${name}`;
  $('manual-text').innerHTML = MANUALS[name]; // the build's own rendering of man/NAME.1
  $('manual-dialog').showModal();
}

function wire() {
  for (const choice of document.querySelectorAll('input[name="program"]')) {
    choice.addEventListener('change', () => {
      setProgram(choice.value);
      runAtTerminal();
    });
  }
  page.trace.addEventListener('change', () => {
    const rest = words(page.args.value).filter((word) => word !== '--trace');
    setArgs((page.trace.checked ? ['--trace', ...rest] : rest).join(' '));
    runAtTerminal();
  });
  page.args.addEventListener('input', () => {
    page.trace.checked = words(page.args.value).includes('--trace');
  });
  page.args.addEventListener('change', () => runAtTerminal());
  page.input.addEventListener('input', () => {
    givenBytes = null;
    page.file.value = '';
  });
  // The file's bytes are the input exactly, whatever they are; the text
  // box shows the start of them.
  page.file.addEventListener('change', () => {
    const chosen = page.file.files[0];
    fileReading = chosen?.arrayBuffer().then((content) => showGivenBytes(new Uint8Array(content)));
  });
  page.stop.addEventListener('click', stop);
  page.again.addEventListener('click', () => runAtTerminal());
  page.toPlot.addEventListener('click', () => page.iteration.scrollIntoView({ block: 'start' }));
  $('run').addEventListener('click', () => runWhole());
  $('check-run').addEventListener('click', runCheck);
  page.exercises.addEventListener('toggle', forTeachers);
  forTeachers(); // in case it was opened before the page was ready
  $('help').addEventListener('click', () => runOption('--help'));
  $('version').addEventListener('click', () => runOption('--version'));
  $('manual').addEventListener('click', showManual);
  $('manual-close').addEventListener('click', () => $('manual-dialog').close());
  $('copy-link').addEventListener('click', () => {
    page.link.value = runLink();
    copy(page.link.value, page.link);
  });
  $('copy-embed').addEventListener('click', () => {
    page.embed.value = embedCode();
    copy(page.embed.value, page.embed);
  });
  $('to-streams').addEventListener('click', () => $('streams-title').scrollIntoView({ block: 'start' }));
  for (const type of ['pointerdown', 'focus', 'click']) {
    page.frameFull.addEventListener(type, () => {
      if (fullPageIsRun) {
        page.frameFull.href = runLink();
      }
    });
  }
  $('copy-trace').addEventListener('click', () => copy(lastTrace));
  window.addEventListener('hashchange', () => {
    openForTeachers();
    followLink();
  });
}

// The teachers' section's code (and its QR encoder) loads when the section
// is first opened; it needs nothing of the terminal's.
let teacher = null;
function forTeachers() {
  if (page.exercises.open && teacher === null) {
    $('exercises-failure').hidden = true;
    teacher = import('./teacher.js').then(({ mount }) => mount({ run, base: () => location.href, wholeInput, makeLink }))
      .catch((error) => {
        teacher = null; // opened again, it is tried again (an engine may keep the failure: the advice is to reload)
        $('exercises-failure').textContent = `The section could not be loaded. ${OFFLINE_ADVICE} (${error.message})`;
        $('exercises-failure').hidden = false;
      })
      .finally(() => {
        // The room kept for the form, opened at its bookmark, is the form's own now.
        document.documentElement.classList.remove('opening-exercises');
      });
  }
}

// A teacher's bookmark of the page's section for them (index.html#exercises)
// opens it, and its code starts loading; a link to "Check my program"
// (index.html#check) opens that section.
function openForTeachers() {
  if (location.hash === '#exercises') {
    page.exercises.open = true;
    forTeachers();
  }
  if (location.hash === '#check') {
    page.check.open = true;
  }
}

async function start() {
  // Opened at its bookmark, the teachers' section loads beside the
  // terminal's setting up, not after it.
  openForTeachers();
  terminal = await TerminalView.create($('terminal'), {
    // Keys typed when nothing runs start the program again and go to it;
    // Enter alone just starts it.
    onIdleKey: (data) => {
      if (/^[\x03\x04]/.test(data)) {
        return; // Ctrl-C or Ctrl-D: nothing runs to stop or to end
      }
      runAtTerminal();
      terminal.typeAhead(data.replace(/^[\r\n]/, ''));
    },
    onInterrupt: stop,
    onWide: (wider) => {
      $('wide-hint').hidden = !wider;
    },
  });
  wire();
  setProgram(program());
  if (!followLink(true)) {
    runAtTerminal();
  }
}

start();
