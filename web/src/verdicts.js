// verdicts: a class's checks as a table, with no browser in it. Each
// student's output and trace are checked apart (PROGRAM --compare OUTPUT,
// PROGRAM --compare-trace TRACE), so that each has its exit status; the
// row takes from their reports, whose wording the programs' tests fix, the
// first departing step and column, the units in the last place and the
// likely cause. The CSV has a row for every student of the class list.
import { csvCell } from './sheets.js';

// What the exit status of a check says, as diff's does.
const VERDICT = { 0: 'identical', 1: 'different', 2: 'trouble' };

// The likely causes, by how the report's "What it usually means:" begins.
const CAUSES = [
  ['the same operations in another order', 'another order or grouping, or a fused multiply-add'],
  ['about the width of single precision', 'a float where double is declared'],
  ['your trace shows values that no float has', 'a double where float is declared'],
  ['your program computes in double where float', 'a double where float is declared'],
  ['a different formula', 'another formula, start, schedule or stopping test'],
  ['a sign slip', 'a sign slip'],
  ['your rows are numbered otherwise', 'rows numbered otherwise'],
  ['your program prints the result of another row', 'the result of another row printed'],
  ['another number of iterations', 'another number of iterations'],
  ['your trace carries too few digits', 'too few digits printed'],
];

function causeOf(report) {
  const [, meaning] = report.match(/What it usually means: ([^\n]*)/) ?? [];
  if (meaning === undefined) {
    return '';
  }
  return CAUSES.find(([start]) => meaning.startsWith(start))?.[1] ?? meaning.replace(/[:(.].*$/, '').trim();
}

// What a trace's report says, beyond its verdict: { step, column, units, cause }.
export function traceFindings(report) {
  const found = { step: '', column: '', units: '', cause: '' };
  const row = report.match(/departs from \S+'s in row \d+ \(([^)]*)\), column "([^"]*)"/);
  const named = report.match(/departs from \S+'s at "([^"]*)", a value of its '#' lines/);
  if (row) {
    [, found.step, found.column] = row;
  } else if (named) {
    found.step = "'#' lines";
    [, found.column] = named;
  }
  const units = report.match(/distance: (\d+) units? in the last place/);
  if (/^ {2}only the sign differs$/m.test(report) || /^ {2}the sign differs$/m.test(report)) {
    found.units = 'the sign';
  } else if (/^ {2}the mark differs$/m.test(report)) {
    found.units = 'the mark';
  } else if (/^ {2}the row's number differs$/m.test(report)) {
    found.units = "the row's number";
  } else if (units) {
    [, found.units] = units;
  }
  found.cause = causeOf(report);
  if (found.cause === '') {
    if (/^Line \d+ of your trace is not a row/m.test(report)) {
      found.cause = /separated by commas/.test(report) ? 'values separated by commas' : 'a line that is not a row';
    } else if (/^Your trace is empty/m.test(report)) {
      found.cause = 'an empty trace';
    } else if (/^Your trace has no rows/m.test(report)) {
      found.cause = 'no rows';
    } else if (/^Your trace (is not text|is UTF-16)/m.test(report)) {
      found.cause = 'not text';
    }
  }
  return found;
}

// What an output's report says of its cause, when the trace says nothing.
export function outputCause(report) {
  if (/^Your output is empty/m.test(report)) {
    return 'an empty output';
  }
  if (/^Your output (is not text|is UTF-16)/m.test(report)) {
    return 'output not text';
  }
  if (/^This does not look like/m.test(report)) {
    return 'not the program\'s output';
  }
  if (/significant digits? agrees?/.test(report)) {
    return 'printed numbers differ';
  }
  const text = report.match(/the text differs: ([^\n.]*)/);
  if (text) {
    return text[1];
  }
  if (/^Your output (ends after|goes on for)/m.test(report)) {
    return 'lines missing or extra';
  }
  return /^Your output's last line/m.test(report) ? 'the last line end' : '';
}

// A row of the class's table from a student's checks (each { status,
// report } or null when nothing was given): { id, output, trace, step,
// column, units, cause, report }. `problem` (two outputs, say) stands for
// what could not be checked.
export function classRow(id, output, trace, problem = null) {
  const row = { id, output: 'no submission', trace: 'no trace', step: '', column: '', units: '', cause: '', report: '' };
  if (output) {
    row.output = VERDICT[output.status] ?? `exit status ${output.status}`;
  }
  if (trace) {
    row.trace = VERDICT[trace.status] ?? `exit status ${trace.status}`;
    Object.assign(row, traceFindings(trace.report));
  }
  if (row.cause === '' && output && output.status !== 0) {
    row.cause = outputCause(output.report);
  }
  if (problem !== null) {
    row.cause = row.cause === '' ? problem : `${problem}; ${row.cause}`;
    if (!output) {
      row.output = problem.includes('output') ? 'not checked' : row.output;
    }
    if (!trace) {
      row.trace = problem.includes('trace') ? 'not checked' : row.trace;
    }
  }
  if (!output && !trace && problem === null) {
    row.trace = 'no submission';
  }
  const parts = [];
  if (output) {
    parts.push(`Output:\n${output.report}`);
  }
  if (trace) {
    parts.push(`Trace:\n${trace.report}`);
  }
  row.report = parts.join('\n');
  return row;
}

const COLUMNS = ['ID', 'output', 'trace', 'first departing step', 'column', 'units in the last place', 'likely cause'];

// The table as CSV for a spreadsheet, as the set's CSV is written: every
// field quoted, a cell a spreadsheet would take for a number, a date or a
// formula written so that it shows as it is, CR LF after every record,
// UTF-8 with its byte order mark.
export function toClassCsv(rows) {
  const lines = [COLUMNS, ...rows.map((r) => [r.id, r.output, r.trace, r.step, r.column, r.units, r.cause])];
  return `\ufeff${lines.map((fields) => `${fields.map(csvCell).join(',')}\r\n`).join('')}`;
}

// A file name a student, for their report (.txt) or their input (.in):
// their ID with what no file system takes (/ \ : * ? " < > | and control
// characters) as "_", and a name given twice (or twice but for case) made unique.
export function studentFileNames(ids, ending = '.txt') {
  const used = new Set();
  return ids.map((id) => {
    let base = id.normalize('NFC').replace(/[/\\:*?"<>|\u0000-\u001f\u007f]/g, '_').replace(/^\.+/, '_') || '_';
    base = base.slice(0, 100);
    let name = `${base}${ending}`;
    for (let k = 2; used.has(name.toLowerCase()); k++) {
      name = `${base}-${k}${ending}`;
    }
    used.add(name.toLowerCase());
    return name;
  });
}
