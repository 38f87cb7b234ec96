// classcheck: "Check a class's programs", part of the teachers' section and
// loaded with it. The teacher gives the set (as the form above makes it, or
// its CSV) and the students' submissions (a zip, a folder or the files);
// each student's files are matched to them (submissions.js), their variant's
// input is made from the set, and the page's own program checks their
// output and their trace apart (PROGRAM --compare, PROGRAM --compare-trace),
// as "Check my program" checks one student's. The class comes out as a
// table (verdicts.js), a CSV and a zip of every student's report. A
// student at a time, with the page given its turn after each, a progress
// bar and a Stop button; nothing leaves the page.
import { strToU8, unzipSync, zipSync } from 'fflate';
import { makeVariant } from './exercises.js';
import { downloadName, readSetCsv } from './sheets.js';
import { matchSubmissions } from './submissions.js';
import { readFolder, unpackZip, ZIP_LIMIT } from './unpack.js';
import { classRow, studentFileNames, toClassCsv } from './verdicts.js';

const $ = (id) => document.getElementById(id);

export const MARKUP = `
<details id="class-check" class="class-check">
  <summary>Check a class's programs</summary>
  <p class="hint">Give the set and your students' submissions: each student's program is checked on their own
    numbers, as "Check my program" checks one, and the class comes out as a table. A student's files are their
    program's standard output and, if it prints one, its trace: <code>ID.txt</code> and <code>ID.trace.txt</code>,
    a folder per ID (the file whose name holds "trace" is the trace), or a course platform's "download all
    submissions" (Moodle's folder or prefix per student, <code>Full Name_NUMBER_assignsubmission_file_</code>,
    matched by the full name or the number). Nothing leaves this page.</p>
  <fieldset class="form">
    <legend>The set</legend>
    <label><input type="radio" name="class-set" value="form" checked> as the form above makes it: its name, class
      and settings as when it was made</label>
    <label><input type="radio" name="class-set" value="csv"> from its CSV, as this page downloads it</label>
    <label for="class-csv">The set's CSV</label>
    <input id="class-csv" type="file" accept=".csv,text/csv">
  </fieldset>
  <fieldset class="form">
    <legend>The submissions</legend>
    <label for="class-zip">A zip of them</label>
    <input id="class-zip" type="file" accept=".zip,application/zip">
    <label for="class-folder">or a folder</label>
    <input id="class-folder" type="file" webkitdirectory multiple>
    <label for="class-files">or the files themselves</label>
    <input id="class-files" type="file" multiple>
  </fieldset>
  <div class="row">
    <button type="button" id="class-run">Check the class</button>
    <button type="button" id="class-stop" hidden>Stop</button>
    <progress id="class-progress" max="1" value="0" hidden></progress>
    <p class="exit" aria-live="polite"><output id="class-status"></output></p>
  </div>
  <div id="class-problems" class="problems" role="alert" hidden></div>
  <div id="class-notes" hidden>
    <p>Files that did not fit:</p>
    <ul id="class-notes-list"></ul>
  </div>
  <div id="class-result" hidden>
    <div class="row">
      <a id="class-download-csv" download="class.csv">Download the table (CSV)</a>
      <a id="class-download-reports" download="reports.zip">Download each student's report (zip)</a>
    </div>
    <div class="table-frame" tabindex="0" role="region" aria-label="The class's checks">
      <table id="class-table">
        <thead><tr><th scope="col">ID</th><th scope="col">Output</th><th scope="col">Trace</th>
          <th scope="col">First departing step</th><th scope="col">Column</th>
          <th scope="col">Units in the last place</th><th scope="col">Likely cause</th><th scope="col">Report</th></tr>
        </thead>
        <tbody></tbody>
      </table>
    </div>
  </div>
</details>
`;

export const STYLE = `
.class-check progress {
  width: 12rem;
}

/* A fieldset, and its grid's column, are as wide as the widest field by
   default: on a phone a file chooser would stick out of them. */
.class-check fieldset {
  min-width: 0;
  grid-template-columns: minmax(0, 1fr);
}

.class-check input[type="file"] {
  max-width: 100%;
}

.class-check details pre {
  max-height: 20rem;
  overflow: auto;
  white-space: pre;
}
`;

// The page's turn: a task of its own between two students, so that it
// answers (Stop among it) however long the class.
const turn = () => new Promise((resolve) => {
  setTimeout(resolve, 0);
});

// Wires the part: `readSet()` is the form's set ({ name, program, students,
// settings, problems }); `run` and `wholeInput` are the page's.
export function mountClassCheck({ readSet, run, wholeInput }) {
  const fields = {
    run: $('class-run'),
    stop: $('class-stop'),
    progress: $('class-progress'),
    status: $('class-status'),
    problems: $('class-problems'),
    notes: $('class-notes'),
    notesList: $('class-notes-list'),
    result: $('class-result'),
    table: $('class-table').tBodies[0],
    csv: $('class-download-csv'),
    reports: $('class-download-reports'),
  };
  let stopped = false;
  fields.stop.addEventListener('click', () => {
    stopped = true;
  });
  fields.run.addEventListener('click', async () => {
    fields.run.disabled = true;
    fields.stop.hidden = false;
    stopped = false;
    try {
      await checkClass(fields, { readSet, run, wholeInput, stopped: () => stopped });
    } finally {
      fields.run.disabled = false;
      fields.stop.hidden = true;
    }
  });
}

function say(fields, problems) {
  fields.problems.replaceChildren(...problems.map((problem) => {
    const item = document.createElement('p');
    item.textContent = problem;
    return item;
  }));
  fields.problems.hidden = problems.length === 0;
}

// The set to check against: { name, program, students: [{ id, input }], problems },
// each input a string or, from the form, a function that makes it (a
// student's variant is made when they are checked: an eigpair matrix a
// student, not a class's in one task).
async function theSet(readSet) {
  if (document.querySelector('input[name="class-set"]:checked').value === 'csv') {
    const file = $('class-csv').files[0];
    if (!file) {
      return { problems: ['Choose the set\'s CSV, or check against the set as the form above makes it.'] };
    }
    const read = readSetCsv(new TextDecoder().decode(await file.arrayBuffer()));
    return { name: read.set, program: read.program, students: read.students, problems: read.problems };
  }
  const set = readSet();
  if (set.problems.length > 0) {
    return { problems: set.problems };
  }
  return { name: set.name, program: set.program, problems: [],
    students: set.students.map((id) => ({ id, input: () => makeVariant(set.program, set.settings, set.name, id).input })) };
}

// The submitted files: [{ path, size, bytes, refused }], or a sentence.
async function theFiles() {
  const zip = $('class-zip').files[0];
  const folder = [...$('class-folder').files];
  const files = [...$('class-files').files];
  const given = [zip ? 1 : 0, folder.length > 0 ? 1 : 0, files.length > 0 ? 1 : 0].reduce((a, b) => a + b);
  if (given !== 1) {
    return given === 0 ? 'Give the submissions: a zip of them, a folder or the files.'
      : 'Give the submissions one way: a zip, a folder or the files, not several of them.';
  }
  if (zip) {
    if (zip.size > ZIP_LIMIT) {
      return `The zip is ${Math.round(zip.size / 1048576)} MB, more than the ${ZIP_LIMIT / 1048576} MB this page ` +
        'reads: give the class in smaller zips.';
    }
    try {
      return await unpackZip(new Uint8Array(await zip.arrayBuffer()), unzipSync, { pause: turn });
    } catch (error) {
      return error.message;
    }
  }
  return readFolder(folder.length > 0 ? folder : files, { pause: turn });
}

// A check of one file of a student's: { status, report }.
async function checkOne(run, wholeInput, program, input, option, bytes) {
  const decoder = new TextDecoder();
  let report = '';
  const status = await run(program, [option, 'file'], {
    read: wholeInput(input, () => false),
    write: (fd, chunk) => {
      report += decoder.decode(chunk, { stream: true });
    },
    files: { file: bytes },
  });
  return { status, report: report + decoder.decode() };
}

async function checkClass(fields, { readSet, run, wholeInput, stopped }) {
  fields.result.hidden = true;
  fields.notes.hidden = true;
  fields.status.textContent = '';
  const set = await theSet(readSet);
  const files = set.problems.length > 0 ? null : await theFiles();
  const problems = typeof files === 'string' ? [files] : set.problems;
  say(fields, problems);
  if (problems.length > 0) {
    fields.status.textContent = 'not checked';
    return;
  }
  const { students, notes } = matchSubmissions(files, set.students.map((s) => s.id));
  fields.notesList.replaceChildren(...notes.map((note) => {
    const item = document.createElement('li');
    item.textContent = note;
    return item;
  }));
  fields.notes.hidden = notes.length === 0;
  const encoder = new TextEncoder();
  const rows = [];
  fields.progress.max = set.students.length;
  fields.progress.hidden = false;
  for (const [index, { id, input }] of set.students.entries()) {
    if (stopped()) {
      break;
    }
    const given = students.get(id);
    const bytes = encoder.encode(typeof input === 'function' ? input() : input);
    const output = given.output
      ? await checkOne(run, wholeInput, set.program, bytes, '--compare', given.output.bytes) : null;
    const trace = given.trace
      ? await checkOne(run, wholeInput, set.program, bytes, '--compare-trace', given.trace.bytes) : null;
    rows.push(classRow(id, output, trace, given.problem));
    fields.progress.value = index + 1;
    fields.status.textContent = `${index + 1} of ${set.students.length}`;
    await turn();
  }
  fields.progress.hidden = true;
  // A stopped check still lists every student: those not reached say so.
  for (const { id } of set.students.slice(rows.length)) {
    rows.push({ ...classRow(id, null, null), output: 'not reached', trace: 'not reached' });
  }
  await showTable(fields.table, rows);
  offer(fields.csv, new Blob([toClassCsv(rows)], { type: 'text/csv;charset=utf-8' }));
  await turn();
  const names = studentFileNames(rows.map((row) => row.id));
  const zip = zipSync(Object.fromEntries(rows.map((row, k) => [names[k],
    strToU8(`${set.name}: ${row.id} (${set.program})\n\n${row.report || 'No submission was checked.\n'}`)])));
  offer(fields.reports, new Blob([zip], { type: 'application/zip' }));
  const file = downloadName(set.name);
  fields.csv.download = `${file}-class.csv`;
  fields.reports.download = `${file}-reports.zip`;
  fields.result.hidden = false;
  const reached = rows.filter((row) => row.output !== 'not reached').length;
  fields.status.textContent = stopped()
    ? `stopped after ${reached} of ${set.students.length}`
    : `${rows.length} students of ${set.name} checked with ${set.program}`;
}

// The table's rows, a few dozen a task.
async function showTable(body, rows) {
  body.replaceChildren();
  for (let at = 0; at < rows.length; at += TABLE_PIECE) {
    body.append(...rows.slice(at, at + TABLE_PIECE).map(tableRow));
    await turn();
  }
}

const TABLE_PIECE = 50;

function tableRow(row) {
  const line = document.createElement('tr');
  const id = document.createElement('th');
  id.scope = 'row';
  id.textContent = row.id;
  line.append(id);
  for (const text of [row.output, row.trace, row.step, row.column, row.units, row.cause]) {
    const cell = document.createElement('td');
    cell.textContent = text;
    line.append(cell);
  }
  const cell = document.createElement('td');
  if (row.report !== '') {
    const details = document.createElement('details');
    const summary = document.createElement('summary');
    summary.textContent = 'report';
    summary.setAttribute('aria-label', `report of ${row.id}`);
    const pre = document.createElement('pre');
    pre.textContent = row.report;
    details.append(summary, pre);
    cell.append(details);
  }
  line.append(cell);
  return line;
}

function offer(anchor, blob) {
if (anchor.href.startsWith('blob:')) {
  URL.revokeObjectURL(anchor.href);
}
anchor.href = URL.createObjectURL(blob);
}
