// teacher: the page's section "Exercises for a class", loaded when it is
// first opened. It reads the form, makes each student's variant
// (exercises.js), runs it on the page's own program for the key, and
// shows the set as a table, a CSV and a Moodle XML to download (sheets.js),
// and cards and a key to print, each card with its link as a QR code.
// Everything the teacher typed reaches the page as text (textContent, an
// attribute, or an SVG drawn from the QR code's modules), never as markup.
import qrcode from 'qrcode-generator';
import { ORDERS, SEPARATIONS, makeVariant } from './exercises.js';
import { classOf, downloadName, keyProblems, keyRow, printedResult, readSettings, setNameProblems, task, toCsv,
  toMoodleXml } from './sheets.js';
import { MARKUP as CLASS_CHECK, STYLE as CLASS_CHECK_STYLE, mountClassCheck } from './classcheck.js';
import { studentFileNames } from './verdicts.js';
import { strToU8, zipSync } from 'fflate';

const $ = (id) => document.getElementById(id);

// The section's form, and its styles (the screen's and the print's): both
// come with its code, so that a visit that never opens it loads neither.
// "Check a class's programs" follows the set's form (classcheck.js).
// The page has the paragraph that says what the section is for, shown
// while the form is on its way.
const FORM = `
<div class="form">
  <label for="set-name">Name of the set</label>
  <input id="set-name" type="text" autocomplete="off" spellcheck="false" value="Exercise set 1">
  <label for="set-program">Program</label>
  <select id="set-program">
    <option value="eigpair">eigpair: a matrix with a dominant complex pair</option>
    <option value="quadpanel">quadpanel: panels and an interval</option>
    <option value="rootstep">rootstep: starting points near a root</option>
  </select>
  <label for="set-class">The class: one name or ID a line</label>
  <textarea id="set-class" rows="4" spellcheck="false" autocomplete="off" autocapitalize="off"
    autocorrect="off"></textarea>
  <label for="set-count">or, instead of names, a count of students (not both)</label>
  <input id="set-count" type="text" inputmode="numeric" autocomplete="off">
</div>
<fieldset class="form" data-program="eigpair">
  <legend>eigpair's matrices</legend>
  <label for="set-order">Order n</label>
  <select id="set-order">
    <option>2</option><option selected>3</option><option>4</option><option>5</option><option>6</option>
  </select>
  <label for="set-separation">Gap to the next eigenvalue, |λ₃|/|λ₁|</label>
  <select id="set-separation">
    <option value="0.2">about 0.2: converged to every printed digit</option>
    <option value="0.5" selected>about 0.5: about five digits</option>
    <option value="0.8">about 0.8: visibly short after 20 iterations</option>
  </select>
</fieldset>
<fieldset class="form" data-program="quadpanel" hidden>
  <legend>quadpanel's panels and intervals [a, a + 2]</legend>
  <label for="set-panels">Panel counts m, from–to</label>
  <input id="set-panels" type="text" autocomplete="off" value="2-20">
  <label for="set-interval">The interval [a, a + 2], or its starts a from–to (whole and half numbers, -80 to 80)</label>
  <input id="set-interval" type="text" autocomplete="off" value="-2 to 2">
</fieldset>
<fieldset class="form" data-program="rootstep" hidden>
  <legend>rootstep's roots and tolerances</legend>
  <label for="set-root">Root</label>
  <select id="set-root">
    <option value="0 1 2">any of the three, chosen per student</option>
    <option value="0">2 cos 20° ≈ 1.879385</option>
    <option value="1">2 cos 140° ≈ −1.532089</option>
    <option value="2">2 cos 260° ≈ −0.347296</option>
  </select>
  <label for="set-tolerances">Tolerances, one chosen per student (1e-7 to 0.1)</label>
  <input id="set-tolerances" type="text" autocomplete="off" value="0.001 0.0001 0.00001 0.000001">
</fieldset>
<p class="hint" id="set-file-note" hidden>This page was opened from a file, so the students' links would open
  that file, on this computer only: make the set from the page on the web that your students will open.</p>
<div class="row">
  <button type="button" id="set-make">Make the set</button>
  <p class="exit" aria-live="polite"><output id="set-status"></output></p>
</div>
<div id="set-problems" class="problems" role="alert" hidden></div>
<div id="set-result" hidden>
  <div class="row">
    <a id="set-csv" download="exercises.csv">Download the table (CSV)</a>
    <a id="set-xml" download="exercises.xml">Download a Moodle quiz (XML)</a>
    <a id="set-inputs" download="exercises-inputs.zip">Download the inputs (zip: ID.in a student)</a>
    <button type="button" id="set-print-sheet">Print the students' cards</button>
    <button type="button" id="set-print-key">Print the key</button>
  </div>
  <div class="table-frame" tabindex="0" role="region" aria-label="The set: each student's numbers and key">
    <table id="set-table">
      <thead><tr><th scope="col">ID</th><th scope="col">Numbers to type</th><th scope="col">Link</th>
        <th scope="col">Printed result</th><th scope="col">Exact value</th><th scope="col">Error</th></tr></thead>
      <tbody></tbody>
    </table>
  </div>
</div>
`;

const STYLE = `
/* Exercises for a class: a label above each field. */
.form {
  display: grid;
  gap: 0.2rem;
  margin: 0.4rem 0;
  max-width: 36rem;
}

fieldset.form {
  border: 1px solid var(--line);
  border-radius: 4px;
}

.form input,
.form select,
.form textarea {
  min-height: 24px;
}

.problems p {
  color: var(--error);
  margin: 0.3rem 0;
}

.table-frame {
  background: #fff;
  overflow: auto;
  max-height: 28rem;
  margin-top: 0.4rem;
}

.table-frame table {
  border-collapse: collapse;
  font-size: 0.8rem;
}

.table-frame th,
.table-frame td {
  background: #fff;
  border: 1px solid var(--line);
  padding: 0.2rem 0.3rem;
  text-align: left;
  vertical-align: top;
}

.table-frame pre {
  max-height: none;
  border: 0;
  padding: 0;
  background: none;
}

#set-result .row a {
  min-height: 24px;
  display: inline-flex;
  align-items: center;
}

/* Cards and the key are printed alone: #print-area is all that shows
   while body has the class "printing", and never on the screen. */
#print-area {
  display: none;
}

@media print {
  body.printing > * {
    display: none !important;
  }

  body.printing {
    max-width: none;
    margin: 0;
    background: #fff;
  }

  body.printing > #print-area {
    display: block !important;
  }

  #print-area .card {
    display: flex;
    justify-content: space-between;
    gap: 1rem;
    padding: 0.6rem;
    margin-bottom: 0.5rem;
    border: 1px dashed #888;
    break-inside: avoid;
  }

  #print-area h2 {
    margin: 0 0 0.3rem;
    font-size: 1.1rem;
  }

  #print-area pre {
    max-height: none;
    overflow: visible;
    background: none;
    border: 0;
    padding: 0;
    font-size: 0.95rem;
  }

  #print-area .card-link {
    font-size: 0.65rem;
    overflow-wrap: anywhere;
    max-width: 28rem;
  }

  #print-area .qr {
    width: 32mm;
    height: 32mm;
    flex: none;
  }

  #print-area table.key {
    border-collapse: collapse;
    font-size: 0.75rem;
  }

  #print-area table.key th,
  #print-area table.key td {
    border: 1px solid #888;
    padding: 0.15rem 0.3rem;
    text-align: left;
    vertical-align: top;
  }
}
`;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The section's fields and what they show.
function fields() {
  return {
    name: $('set-name'),
    program: $('set-program'),
    list: $('set-class'),
    count: $('set-count'),
    order: $('set-order'),
    separation: $('set-separation'),
    panels: $('set-panels'),
    interval: $('set-interval'),
    roots: $('set-root'),
    tolerances: $('set-tolerances'),
    make: $('set-make'),
    status: $('set-status'),
    problems: $('set-problems'),
    result: $('set-result'),
    table: $('set-table').tBodies[0],
    csv: $('set-csv'),
    xml: $('set-xml'),
    inputs: $('set-inputs'),
    printSheet: $('set-print-sheet'),
    printKey: $('set-print-key'),
  };
}

// Fills and wires the section: `run` is the page's runner (runner.js),
// `base()` the address the students' links open, `wholeInput` and
// `makeLink` the page's own (input.js, link.js: handed over, not imported,
// so that the page's first script holds nothing of this section's).
export function mount({ run, base, wholeInput, makeLink }) {
  const style = document.createElement('style');
  style.textContent = STYLE + CLASS_CHECK_STYLE;
  document.head.append(style);
  // This module's own markup: nothing typed is in it.
  $('exercises-body').insertAdjacentHTML('beforeend', FORM + CLASS_CHECK);
  const form = fields();
  const showSettings = () => {
    for (const set of document.querySelectorAll('#exercises fieldset[data-program]')) {
      set.hidden = set.dataset.program !== form.program.value;
    }
  };
  form.program.addEventListener('change', showSettings);
  showSettings();
  $('set-file-note').hidden = !base().startsWith('file:');
  let made = null;
  form.make.addEventListener('click', async () => {
    form.make.disabled = true;
    try {
      made = await makeSet(form, { run, base: base(), wholeInput, makeLink });
    } finally {
      form.make.disabled = false;
    }
  });
  form.printSheet.addEventListener('click', () => made && print(cards(made)));
  form.printKey.addEventListener('click', () => made && print(keySheet(made)));
  mountClassCheck({ readSet: () => readSet(form), run, wholeInput });
}

// The set the form describes: { name, program, students, settings, problems }.
function readSet(form) {
  const name = form.name.value;
  const program = form.program.value;
  const students = classOf(form.list.value, form.count.value);
  const { settings, problems } = readSettings(program, {
    order: form.order.value,
    separation: form.separation.value,
    panels: form.panels.value,
    interval: form.interval.value,
    roots: form.roots.value,
    tolerances: form.tolerances.value,
  }, ORDERS, SEPARATIONS);
  return { name, program, students: students.ids, settings,
    problems: [...setNameProblems(name), ...students.problems, ...problems] };
}

function showProblems(form, problems) {
  form.problems.replaceChildren(...problems.map((problem) => {
    const item = document.createElement('p');
    item.textContent = problem;
    return item;
  }));
  form.problems.hidden = problems.length === 0;
}

// A set that could not be made leaves nothing of the one before on show:
// its table, and its downloads, which would otherwise pass for the new set.
function withdraw(form) {
  form.result.hidden = true;
  form.table.replaceChildren();
  for (const anchor of [form.csv, form.xml, form.inputs]) {
    if (anchor.href.startsWith('blob:')) {
      URL.revokeObjectURL(anchor.href);
    }
    anchor.removeAttribute('href');
  }
}

// The set the form asks for, or its problems said; resolves to the set
// made ({ name, program, rows }) or null. Every variant is run for its key,
// and a set whose keys are not usable (not finite, not converged, too few
// digits) is not made.
async function makeSet(form, { run, base, wholeInput, makeLink }) {
  const { name, program, students, settings, problems } = readSet(form);
  withdraw(form);
  showProblems(form, problems);
  if (problems.length > 0) {
    form.status.textContent = 'not made';
    return null;
  }
  const rows = [];
  for (const [index, id] of students.entries()) {
    form.status.textContent = `running ${index + 1} of ${students.length}`;
    const made = makeVariant(program, settings, name, id);
    const link = makeLink(base, { program, args: '', input: null, numbers: made.input });
    rows.push(keyRow(name, id, program, made, link, await runOnce(run, wholeInput, program, made.input)));
  }
  const unusable = keyProblems(program, rows);
  if (unusable.length > 0) {
    showProblems(form, unusable);
    form.status.textContent = 'not made';
    return null;
  }
  showTable(form.table, rows);
  offer(form.csv, toCsv(rows), 'text/csv');
  offer(form.xml, toMoodleXml(name, rows), 'application/xml');
  // Each student's input as a file of its own, for a check of the class at the command line.
  const names = studentFileNames(rows.map((row) => row.id), '.in');
  offer(form.inputs, zipSync(Object.fromEntries(rows.map((row, k) => [names[k], strToU8(row.input)]))),
    'application/zip');
  const file = downloadName(name);
  form.csv.download = `${file}.csv`;
  form.xml.download = `${file}.xml`;
  form.inputs.download = `${file}-inputs.zip`;
  form.result.hidden = false;
  form.status.textContent = `${rows.length} variants of ${program}, each run here for its key`;
  return { name, program, rows };
}

// What the program prints for `input`, without its prompts; a run that
// fails says so.
async function runOnce(run, wholeInput, program, input) {
  const out = { 1: [], 2: [] };
  const status = await run(program, [], {
    read: wholeInput(encoder.encode(input), () => false),
    write: (fd, bytes) => out[fd].push(bytes.slice()),
  });
  const text = (parts) => parts.map((part) => decoder.decode(part, { stream: true })).join('') + decoder.decode();
  if (status !== 0) {
    return `exit status ${status}: ${text(out[2]).trim()}`;
  }
  return printedResult(program, text(out[1]));
}

function showTable(body, rows) {
  body.replaceChildren(...rows.map((row) => {
    const line = document.createElement('tr');
    const cells = [row.id, row.input, null, row.printed, row.exact, row.error];
    for (const [index, text] of cells.entries()) {
      const cell = document.createElement(index === 0 ? 'th' : 'td');
      if (index === 0) {
        cell.scope = 'row';
      }
      if (text === null) {
        const link = document.createElement('a');
        link.href = row.link;
        link.textContent = 'open';
        link.setAttribute('aria-label', `open ${row.program} for ${row.id}`);
        cell.append(link);
      } else {
        const pre = document.createElement('pre');
        pre.textContent = text;
        cell.append(index === 0 ? text : pre);
      }
      line.append(cell);
    }
    return line;
  }));
}

// A download link for `text`; the last one's address is given back.
function offer(anchor, text, type) {
  if (anchor.href.startsWith('blob:')) {
    URL.revokeObjectURL(anchor.href);
  }
  anchor.href = URL.createObjectURL(new Blob([text], { type: `${type};charset=utf-8` }));
}

// ---- printing ------------------------------------------------------------

// The link as a QR code: an SVG of its dark modules, with the quiet zone of
// four modules that a reader needs.
export function qrSvg(text) {
  const code = qrcode(0, 'M');
  code.addData(text, 'Byte');
  code.make();
  const count = code.getModuleCount();
  const size = count + 8;
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  svg.setAttribute('viewBox', `0 0 ${size} ${size}`);
  svg.setAttribute('role', 'img');
  svg.classList.add('qr');
  const background = document.createElementNS(svg.namespaceURI, 'rect');
  background.setAttribute('width', String(size));
  background.setAttribute('height', String(size));
  background.setAttribute('fill', '#fff');
  const path = document.createElementNS(svg.namespaceURI, 'path');
  let d = '';
  for (let row = 0; row < count; row++) {
    for (let column = 0; column < count; column++) {
      if (code.isDark(row, column)) {
        d += `M${column + 4} ${row + 4}h1v1h-1z`;
      }
    }
  }
  path.setAttribute('d', d);
  path.setAttribute('fill', '#000');
  svg.append(background, path);
  return svg;
}

const element = (tag, text, className) => {
  const made = document.createElement(tag);
  if (text !== undefined) {
    made.textContent = text;
  }
  if (className) {
    made.className = className;
  }
  return made;
};

// A card a student: the ID, the task in a sentence, the numbers, the link and its QR code.
function cards({ name, program, rows }) {
  return rows.map((row) => {
    const card = element('section', undefined, 'card');
    const text = element('div');
    text.append(element('h2', row.id), element('p', `${name}. ${task(program)}`), element('pre', row.input),
      element('p', row.link, 'card-link'));
    const qr = qrSvg(row.link);
    qr.setAttribute('aria-label', `QR code of the link for ${row.id}`);
    card.append(text, qr);
    return card;
  });
}

// The key for the teacher: each ID's numbers, printed result, exact value and error.
function keySheet({ name, program, rows }) {
  const heading = element('h2', `${name}: the key (${program})`);
  const table = element('table', undefined, 'key');
  const head = element('tr');
  for (const title of ['ID', 'Numbers', 'Printed result', 'Exact value', 'Error']) {
    head.append(element('th', title));
  }
  table.append(head);
  for (const row of rows) {
    const line = element('tr');
    line.append(element('th', row.id));
    for (const text of [row.input, row.printed, row.exact, row.error]) {
      const cell = element('td');
      cell.append(element('pre', text));
      line.append(cell);
    }
    table.append(line);
  }
  return [heading, table];
}

// The browser's print of `parts` alone: they go into #print-area, the one
// thing the print styles show while body has the class "printing".
function print(parts) {
  let area = $('print-area');
  if (!area) {
    area = element('div');
    area.id = 'print-area';
    document.body.append(area);
  }
  area.replaceChildren(...parts);
  document.body.classList.add('printing');
  window.addEventListener('afterprint', () => document.body.classList.remove('printing'), { once: true });
  window.print();
}
