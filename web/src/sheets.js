// sheets: what a teacher gives and takes away for an exercise set, with no
// browser in it: the class list read and checked, the rows of the key (the
// printed result cut from a run's output, the exact value and the error
// beside it), the CSV for a spreadsheet and the Moodle XML for a quiz. Every
// text the teacher typed is data here: quoted in the CSV, escaped in the
// XML, never markup.

export const CLASS_LIMIT = 300; // students in a set
export const ID_LIMIT = 100; // characters in a name or ID

// The class from a list, one name or ID a line (spaces around it and blank
// lines do not count), or from a count (IDs 1 ... count): { ids, problems }.
// Every ID is read in Unicode's composed form (NFC) before anything else:
// "Zoë" pasted as a Mac writes it (decomposed, NFD) and as it is typed are
// one student, with one variant, and given twice they are found twice.
export function classList(text) {
  const lines = text.split(/\r\n|\r|\n/).map((line) => line.trim()).filter((line) => line !== '');
  const ids = lines.map((line) => line.normalize('NFC'));
  const problems = [];
  if (ids.length === 0) {
    problems.push('The class is empty: give one name or ID a line, or a count.');
  }
  if (ids.length > CLASS_LIMIT) {
    problems.push(`The class has ${ids.length} names; a set holds at most ${CLASS_LIMIT}.`);
  }
  const seen = new Map();
  for (const [index, id] of ids.entries()) {
    if (seen.has(id)) {
      const forms = seen.get(id) === lines[index] ? '' : ' (once in another Unicode form, as a Mac writes names)';
      problems.push(`"${id}" is given twice${forms}: each student needs an ID of their own.`);
    }
    seen.set(id, lines[index]);
    if ([...id].length > ID_LIMIT) {
      problems.push(`"${[...id].slice(0, 20).join('')}..." is longer than ${ID_LIMIT} characters.`);
    }
  }
  return { ids, problems };
}

// The class from the form: the list or the count, never both.
export function classOf(list, count) {
  if (list.trim() !== '' && count.trim() !== '') {
    const { ids } = classList(list);
    return { ids: [], problems: [`Give the class as a list of names or IDs, or as a count, not both: the list has ` +
      `${ids.length} name${ids.length === 1 ? '' : 's'} and the count is ${count.trim()}. Empty one of them.`] };
  }
  return count.trim() !== '' ? countedClass(count) : classList(list);
}

export function countedClass(text) {
  const count = Number(text);
  if (!/^\s*\d+\s*$/.test(text) || count < 1 || count > CLASS_LIMIT) {
    return { ids: [], problems: [`The count must be a whole number from 1 to ${CLASS_LIMIT}.`] };
  }
  return { ids: Array.from({ length: count }, (_, k) => String(k + 1)), problems: [] };
}

// ---- the settings ----------------------------------------------------------

export const SET_NAME_LIMIT = 200; // characters
export const PANEL_LIMIT = 100000; // the most panels a variant may have
// The interval starts a whose integral over [a, a + 2] (about 8/a^2) quadpanel
// prints with four significant digits or more: 0.001010 at a = 88, 0.000999 at 88.5.
export const START_LIMIT = 80;
// The finest tolerance rootstep reaches near the roots: single precision's
// spacing there is about 1.2e-7, and a finer tolerance ends in nan.
export const FINEST_TOLERANCE = 1e-7;

// A whole or half number as typed ("-1.5", "2"), or null.
function halfNumber(text) {
  return /^[-+]?\d+(\.5|\.0)?$/.test(text) ? Number(text) : null;
}

// The settings of a set from the form's texts: { settings, problems }.
//   eigpair   { order: '3', separation: '0.5' }
//   quadpanel { panels: '2-20' or '5', interval: '-2 to 2', '1' or '[-1, 1]' }
//   rootstep  { roots: '0 1 2', tolerances: '0.001 0.0001' }
export function readSettings(program, form, orders, separations) {
  const problems = [];
  if (program === 'eigpair') {
    const n = Number(form.order);
    const separation = Number(form.separation);
    if (!orders.includes(n) || !/^\d$/.test(form.order)) {
      problems.push(`The order n must be one of ${orders.join(', ')}.`);
    }
    if (!separations.includes(separation)) {
      problems.push(`The gap must be one of ${separations.join(', ')}.`);
    }
    return { settings: { n, separation }, problems };
  }
  if (program === 'quadpanel') {
    const [, low, high = low] = form.panels.trim().match(/^(\d+)(?:\s*(?:-|to)\s*(\d+))?$/) ?? [];
    const panels = [Number(low), Number(high)];
    if (low === undefined || panels[0] < 1 || panels[1] < panels[0] || panels[1] > PANEL_LIMIT) {
      problems.push(`The panel counts must be a whole number from 1 to ${PANEL_LIMIT}, or a range such as 2-20.`);
    }
    const interval = form.interval.trim();
    const given = interval.match(/^\[\s*(\S+?)\s*,\s*(\S+?)\s*\]$/);
    const range = interval.match(/^(\S+?)(?:\s+to\s+(\S+))?$/);
    let starts = null;
    if (given) {
      const [a, b] = [halfNumber(given[1]), halfNumber(given[2])];
      if (a === null || b === null) {
        problems.push('The interval\'s ends must be whole or half numbers, such as [-1, 1] or [0.5, 2.5].');
      } else if (Math.abs(a) > START_LIMIT) {
        problems.push(`The interval [${given[1]}, ${given[2]}] lies too far out: over [a, a + 2] with |a| above ` +
          `${START_LIMIT} the sum is under 0.0011, which quadpanel prints with fewer than four significant digits. ` +
          `Give a start from -${START_LIMIT} to ${START_LIMIT}.`);
      } else if (b - a !== 2) {
        problems.push(`The interval [${given[1]}, ${given[2]}] is ${b - a} wide: quadpanel's panels fill an ` +
          'interval 2 wide, [a, a + 2].');
      } else {
        starts = [a, a];
      }
    } else if (range) {
      const [a, b] = [halfNumber(range[1]), halfNumber(range[2] ?? range[1])];
      if (a === null || b === null || b < a || Math.abs(a) > START_LIMIT || Math.abs(b) > START_LIMIT) {
        problems.push(`The interval starts must be whole or half numbers from -${START_LIMIT} to ${START_LIMIT}, such ` +
          'as 1, -2 to 2, or an interval such as [-1, 1]: farther out, the sum is so small that quadpanel prints it ' +
          'with fewer than four significant digits.');
      } else {
        starts = [a, b];
      }
    } else {
      problems.push('Give the interval as [a, b] with b = a + 2, or its starts a as a range such as -2 to 2.');
    }
    return { settings: { panels, starts }, problems };
  }
  const roots = form.roots.trim().split(/\s+/).map(Number);
  if (roots.length === 0 || !roots.every((k) => [0, 1, 2].includes(k))) {
    problems.push('The root must be one of the three.');
  }
  const tolerances = form.tolerances.trim().split(/[\s,;]+/).filter((text) => text !== '');
  const bad = tolerances.filter((text) => !/^(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(text) || !(Number(text) > 0) ||
    Number(text) >= 1);
  const fine = tolerances.filter((text) => !bad.includes(text) && Number(text) < FINEST_TOLERANCE);
  if (tolerances.length === 0) {
    problems.push('Give at least one tolerance, such as 0.0001.');
  } else if (bad.length > 0) {
    problems.push(`A tolerance must be a number above 0 and below 1, written as 0.0001 or 1e-4: not ${bad.join(', ')}.`);
  } else if (fine.length > 0) {
    problems.push(`A tolerance finer than 1e-7 is not reachable in single precision near these roots (rootstep then ` +
      `ends in nan): not ${fine.join(', ')}. Give tolerances from 1e-7 to 0.1.`);
  }
  return { settings: { roots, tolerances }, problems };
}

// A download's name from the set's: every letter kept (browsers write the
// name in UTF-8: "Übung 3" -> "Übung-3"), spaces and what no file system
// takes (/ \ : * ? " < > | and control characters) as "-".
export function downloadName(name) {
  return name.normalize('NFC').replace(/[\s/\\:*?"<>|\u0000-\u001f\u007f]+/g, '-').replace(/^[-.]+|[-.]+$/g, '') ||
    'exercises';
}

// The set's name: it chooses the numbers, so it must be there.
export function setNameProblems(name) {
  if (name.trim() === '') {
    return ['The set needs a name: with each ID, it chooses the numbers.'];
  }
  return [...name].length > SET_NAME_LIMIT ? [`The set's name is longer than ${SET_NAME_LIMIT} characters.`] : [];
}

// ---- the key ------------------------------------------------------------------

// What makes a key unusable, found by running every variant: a result that
// is not a finite number, a rootstep result not within the tolerance of the
// root it was drawn near (give or take the printed digits and single
// precision's spacing), or a quadpanel sum with fewer than four significant
// digits. Returns sentences that name the students, the setting and the
// range that works; none when the set may be made.
export function keyProblems(program, rows) {
  const some = (list) => `${list.slice(0, 3).map((row) => `"${row.id}"`).join(', ')}${list.length > 3
    ? ` and ${list.length - 3} more` : ''}`;
  const numbers = (row) => (row.printed.match(/-?(?:\d+\.\d*|nan|inf)/g) ?? []).map(Number);
  const broken = rows.filter((row) => numbers(row).length === 0 || !numbers(row).every(Number.isFinite));
  const problems = [];
  if (broken.length > 0) {
    problems.push(`For ${broken.length} of ${rows.length} students the key is not a finite number (${some(broken)}: ` +
      `${broken[0].printed.trim().split('\n')[0].trim()}), so the set was not made. ${SETTING_ADVICE[program]}`);
  }
  const usable = rows.filter((row) => !broken.includes(row));
  if (program === 'rootstep') {
    const astray = usable.filter((row) => {
      const solution = decimal(row.printed.match(/the solution is (\S+)/)?.[1] ?? '');
      const root = decimal(ROOT_DIGITS[row.variant.root.name]);
      const tolerance = decimal(Number(row.variant.tolerance).toFixed(20));
      const slack = decimal('0.000001'); // the printed sixth decimal, and single precision's spacing near 2
      return solution === null || (solution > root ? solution - root : root - solution) > tolerance + slack;
    });
    if (astray.length > 0) {
      problems.push(`For ${astray.length} of ${rows.length} students rootstep ends farther from the root than the ` +
        `tolerance (${some(astray)}), so the set was not made. ${SETTING_ADVICE.rootstep}`);
    }
  }
  if (program === 'quadpanel') {
    const short = usable.filter((row) => {
      const digits = row.printed.trim().replace(/^-?[0.]*/, '').replace('.', '');
      return digits.length < 4;
    });
    if (short.length > 0) {
      problems.push(`For ${short.length} of ${rows.length} students quadpanel's sum has fewer than four significant ` +
        `digits (${some(short)}: ${short[0].printed.trim()}), so any answer near it would pass, and the set was not ` +
        `made. ${SETTING_ADVICE.quadpanel}`);
    }
  }
  return problems;
}

const SETTING_ADVICE = {
  eigpair: 'Choose another order or gap.',
  quadpanel: `Give interval starts from -${START_LIMIT} to ${START_LIMIT}.`,
  rootstep: 'Give tolerances from 1e-7 to 0.1: a finer one is not reachable in single precision near these roots.',
};

// The result a program prints, without the prompts before it.
export function printedResult(program, stdout) {
  if (program === 'eigpair') {
    const at = stdout.indexOf('Eigenvalue:');
    return at < 0 ? stdout : stdout.slice(at);
  }
  if (program === 'rootstep') {
    return stdout.slice(stdout.indexOf('\n') + 1);
  }
  return stdout;
}

// The key's exact values and errors are decimals worked out in BigInt, so
// that every engine writes the same digits (Math.atan and Math.cos are
// only approximated, differently by each engine, and a decimal string of
// more than 20 digits need not be read exactly): a value is a BigInt
// count of 10^-DIGITS.
const DIGITS = 40;
const ONE = 10n ** BigInt(DIGITS);
export const KEY_DECIMALS = 12; // the exact value's decimals in the key

// arctan(p / q), for |x| <= 1 by Euler's series
//   arctan x = sum 4^n (n!)^2 / (2n+1)! x^(2n+1) / (1+x^2)^(n+1),
// whose terms shrink at least by half, and for |x| > 1 as
// pi/2 - arctan(1/x).
function arctan(p, q) {
  if (p < 0n) {
    return -arctan(-p, q);
  }
  if (p > q) {
    return pi() / 2n - arctan(q, p);
  }
  const square = p * p + q * q; // (1 + x^2) q^2
  let term = (ONE * p * q) / square; // x / (1 + x^2)
  let sum = term;
  for (let n = 1n; term !== 0n; n++) {
    term = (term * 2n * n * p * p) / ((2n * n + 1n) * square);
    sum += term;
  }
  return sum;
}

// pi = 16 arctan(1/5) - 4 arctan(1/239) (Machin).
const pi = () => 16n * arctan(1n, 5n) - 4n * arctan(1n, 239n);

// The roots of x^3 - 3x - 1, 2 cos 20 deg, 2 cos 140 deg and 2 cos 260 deg, to 40 digits.
export const ROOT_DIGITS = {
  '2 cos 20°': '1.8793852415718167681082185546494629398720',
  '2 cos 140°': '-1.5320888862379560704047853011108333478720',
  '2 cos 260°': '-0.3472963553338606977034332535386295920007',
};

// A decimal's text ("-0.734601", "4") as a count of 10^-DIGITS.
export function decimal(text) {
  const [, sign, whole, part = ''] = text.match(/^([-+]?)(\d+)(?:\.(\d*))?$/) ?? [];
  if (whole === undefined) {
    return null;
  }
  const value = BigInt(whole + part.padEnd(DIGITS, '0').slice(0, DIGITS));
  return sign === '-' ? -value : value;
}

// A count of 10^-DIGITS written with `decimals` decimals, rounded half away from zero.
export function written(value, decimals) {
  const unit = 10n ** BigInt(DIGITS - decimals);
  const size = value < 0n ? -value : value;
  const rounded = (size + unit / 2n) / unit;
  const text = rounded.toString().padStart(decimals + 1, '0');
  const body = decimals === 0 ? text : `${text.slice(0, -decimals)}.${text.slice(-decimals)}`;
  return `${value < 0n && rounded !== 0n ? '-' : ''}${body}`;
}

// The exact integral of 4/(t^2 + 1) over [a, b] (whole or half numbers).
export function exactIntegral(a, b) {
  const half = (x) => BigInt(Math.round(2 * x));
  return 4n * (arctan(half(b), 2n) - arctan(half(a), 2n));
}

// What the key states beside a variant's printed result: the exact value
// and the printed value's error, as decimals ({ exact, error }; empty
// where the output holds no number to hold against it).
export function exactAndError(program, variant, printed) {
  const none = { exact: '', error: '' };
  if (program === 'quadpanel') {
    const exact = exactIntegral(variant.a, variant.b);
    const sum = decimal(printed.trim());
    return { exact: written(exact, KEY_DECIMALS), error: sum === null ? '' : written(sum - exact, KEY_DECIMALS) };
  }
  if (program === 'rootstep') {
    const exact = decimal(ROOT_DIGITS[variant.root.name]);
    const [, solution] = printed.match(/the solution is (\S+)/) ?? [];
    const got = solution === undefined ? null : decimal(solution);
    return { exact: `${variant.root.name} = ${written(exact, KEY_DECIMALS)}`,
      error: got === null ? '' : written(got - exact, KEY_DECIMALS) };
  }
  if (program === 'eigpair') {
    const { re, im } = variant.pair;
    const exact = `${re} ± ${im}i`;
    const [, printedRe, printedIm] = printed.match(/Eigenvalue: (\S+) \+ i(\S+)/) ?? [];
    const [x, y] = [printedRe, printedIm].map((text) => (text === undefined ? null : decimal(text)));
    if (x === null || y === null) {
      return { ...none, exact };
    }
    // The pair's member that the printed one is: the sign of its imaginary part.
    const errorRe = x - BigInt(re) * ONE;
    const errorIm = y - BigInt(y < 0n ? -im : im) * ONE;
    return { exact, error: `${written(errorRe, 6)} ${errorIm < 0n ? '-' : '+'} ${written(errorIm < 0n ? -errorIm : errorIm, 6)}i` };
  }
  return none;
}

// A row of the set: student `id`'s variant in the set `set`, its link and
// what the program printed for it (without its prompts).
export function keyRow(set, id, program, { variant, input }, link, printed) {
  return { set, id, program, input, link, printed, variant, ...exactAndError(program, variant, printed) };
}

// ---- CSV ------------------------------------------------------------------

const COLUMNS = ['set', 'ID', 'program', 'numbers to type', 'link', 'printed result', 'exact value', 'error'];

// A field a spreadsheet would read as a number, a date, a truth value or a
// formula (007 -> 7, 1e5 -> 100000, 1.000000 -> 1, 1-2 -> a date,
// =A1 -> a formula) is written as the formula ="..." that gives it as
// text: so the digits stay as printed, and nothing the teacher typed is
// evaluated. A field of several lines is never a number or a date, but one
// that begins as a formula does (=, +, -, @, a tab or a CR, whatever
// follows: "-0.5 -0.25\n0.001", a rootstep input) would still be taken
// for one: it is written as the formula that joins its lines,
// ="-0.5 -0.25"&CHAR(10)&"0.001". Excel's formulas take text of at most
// 255 characters a string and 8,192 in all; a longer field that begins as a
// formula gets a leading apostrophe instead, which keeps it text.
const LIKE_A_NUMBER = /^[\s\d.,:/+\-eE%()]*\d[\s\d.,:/+\-eE%()]*$/;
const LIKE_A_DATE = /^(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?[\s\-/]*\d/i;
const LIKE_A_FORMULA = /^[=+\-@\t\r]/;
const FORMULA_MOST = 8192;

// The text as a formula of strings of at most 255 characters, with CR and LF as CHAR(13) and CHAR(10).
function asFormula(text) {
  const pieces = [];
  for (const part of text.split(/(\r|\n)/)) {
    if (part === '\r' || part === '\n') {
      pieces.push(`CHAR(${part === '\r' ? 13 : 10})`);
      continue;
    }
    const characters = [...part];
    for (let at = 0; at < characters.length; at += 255) {
      pieces.push(`"${characters.slice(at, at + 255).join('').replaceAll('"', '""')}"`);
    }
  }
  return `=${pieces.length > 0 ? pieces.join('&') : '""'}`;
}

export function csvCell(text) {
  let cell = text;
  if (!/[\r\n]/.test(text) && text.length <= 255) {
    const risky = LIKE_A_NUMBER.test(text) || LIKE_A_DATE.test(text) || /^(true|false)$/i.test(text) ||
      LIKE_A_FORMULA.test(text);
    cell = risky ? `="${text.replaceAll('"', '""')}"` : text;
  } else if (LIKE_A_FORMULA.test(text)) {
    const formula = asFormula(text);
    cell = formula.length <= FORMULA_MOST ? formula : `'${text}`;
  }
  return `"${cell.replaceAll('"', '""')}"`;
}

// RFC 4180: every field quoted, CR LF after every record, UTF-8 with the
// byte order mark that tells a spreadsheet so.
export function toCsv(rows) {
  const lines = [COLUMNS, ...rows.map((row) => [row.set, row.id, row.program, row.input, row.link, row.printed,
    row.exact, row.error])];
  return `\ufeff${lines.map((fields) => `${fields.map(csvCell).join(',')}\r\n`).join('')}`;
}

// A cell's text as the CSV above writes it, or as a spreadsheet saved it
// again: a formula of strings and CHAR(10) and CHAR(13) joined by &, or
// text after an apostrophe, is the text it shows.
function cellText(field) {
  const formula = field.match(/^=((?:"(?:[^"]|"")*"|CHAR\((?:10|13)\))(?:&(?:"(?:[^"]|"")*"|CHAR\((?:10|13)\)))*)$/);
  if (formula) {
    return [...formula[1].matchAll(/"((?:[^"]|"")*)"|CHAR\((10|13)\)/g)]
      .map(([, string, code]) => (code ? String.fromCharCode(Number(code)) : string.replaceAll('""', '"'))).join('');
  }
  return field.startsWith("'") && LIKE_A_FORMULA.test(field.slice(1)) ? field.slice(1) : field;
}

// The records of a CSV (RFC 4180: fields in double quotes or not, "" for a
// quote inside one, CR LF or LF between records), a byte order mark before them left out.
export function csvRecords(text) {
  const records = [];
  let record = [];
  let field = '';
  let quoted = false;
  let at = text.startsWith('\ufeff') ? 1 : 0;
  for (; at < text.length; at++) {
    const c = text[at];
    if (quoted) {
      if (c === '"' && text[at + 1] === '"') {
        field += '"';
        at++;
      } else if (c === '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === ',') {
      record.push(field);
      field = '';
    } else if (c === '\n' || (c === '\r' && text[at + 1] === '\n')) {
      at += c === '\r' ? 1 : 0;
      record.push(field);
      records.push(record);
      record = [];
      field = '';
    } else {
      field += c;
    }
  }
  if (field !== '' || record.length > 0) {
    record.push(field);
    records.push(record);
  }
  return records;
}

// An exercise set from its CSV, as the page downloads it (or as a
// spreadsheet saved it again): { set, program, students: [{ id, input }],
// problems }. IDs are read in Unicode's composed form, as a class list is.
export function readSetCsv(text) {
  const [head = [], ...rows] = csvRecords(text).filter((r) => r.some((field) => field !== ''));
  const column = (name) => head.findIndex((field) => cellText(field).trim().toLowerCase() === name.toLowerCase());
  const [set, id, program, input] = ['set', 'ID', 'program', 'numbers to type'].map(column);
  if ([set, id, program, input].includes(-1)) {
    return { set: '', program: '', students: [], problems: ['This is not the CSV of an exercise set: it needs the ' +
      'columns "set", "ID", "program" and "numbers to type", as the page writes them.'] };
  }
  const students = rows.map((r) => ({ id: cellText(r[id] ?? '').normalize('NFC'), input: cellText(r[input] ?? '') }));
  const sets = new Set(rows.map((r) => cellText(r[set] ?? '')));
  const programs = new Set(rows.map((r) => cellText(r[program] ?? '')));
  const problems = [];
  if (rows.length === 0) {
    problems.push('The CSV holds no student.');
  }
  if (programs.size > 1 || (programs.size === 1 && !['eigpair', 'quadpanel', 'rootstep'].includes([...programs][0]))) {
    problems.push(`The CSV's program must be one of eigpair, quadpanel and rootstep, the same on every row: not ` +
      `${[...programs].map((p) => `"${p}"`).join(', ')}.`);
  }
  if (sets.size > 1) {
    problems.push(`The CSV holds ${sets.size} sets; give one set's CSV.`);
  }
  const seen = new Set();
  for (const student of students) {
    if (seen.has(student.id)) {
      problems.push(`"${student.id}" is in the CSV twice.`);
    }
    seen.add(student.id);
  }
  return { set: [...sets][0] ?? '', program: [...programs][0] ?? '', students, problems };
}

// ---- Moodle XML -------------------------------------------------------------

const escapeXml = (text) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;')
  .replaceAll('"', '&quot;');
// In a cloze question's text a brace could start an answer field.
const escapeCloze = (html) => html.replaceAll('{', '&#123;').replaceAll('}', '&#125;');

// Half a unit in the last printed digit of `printed` (1.879385 -> 0.0000005).
export function halfLastDigit(printed) {
  const decimals = printed.includes('.') ? printed.length - printed.indexOf('.') - 1 : 0;
  return decimals === 0 ? '0.5' : `0.${'0'.repeat(decimals)}5`;
}

const TASKS = {
  eigpair: 'Run eigpair on this matrix and give the eigenvalue it prints, real and imaginary part.',
  quadpanel: 'Run quadpanel with this panel count and interval and give the sum it prints.',
  rootstep: 'Run rootstep with these starting points and tolerance and give the solution and the steps it prints.',
};
export const task = (program) => TASKS[program];

// The answer fields of a row's question: a cloze with a NUMERICAL field for
// each printed number the student gives, its tolerance half a unit in its
// last printed digit.
function answerFields(row) {
  const field = (value) => `{1:NUMERICAL:=${value}:${halfLastDigit(value)}}`;
  if (row.program === 'eigpair') {
    const [, re, im] = row.printed.match(/Eigenvalue: (\S+) \+ i(\S+)/) ?? [];
    return re === undefined ? null : `Eigenvalue: ${field(re)} + i ${field(im)}`;
  }
  if (row.program === 'rootstep') {
    const [, solution] = row.printed.match(/the solution is (\S+)/) ?? [];
    const [, steps] = row.printed.match(/the steps used are (\S+)/) ?? [];
    return solution === undefined || steps === undefined ? null :
      `The solution: ${field(solution)}; the steps: {1:NUMERICAL:=${steps}:0}`;
  }
  return /^\S+$/.test(row.printed) ? `The sum: ${field(row.printed)}` : null;
}

// A Moodle category path: a slash in a name is written twice.
const categoryPath = (set) => `$course$/top/${set.replaceAll('/', '//')}`;

// One category entry named for the set, then a cloze question a student:
// a quiz's random question from the category gives each student one.
export function toMoodleXml(set, rows) {
  const questions = rows.map((row) => {
    const fields = answerFields(row);
    const html = `<p>${escapeXml(`${set}. ${task(row.program)}`)}</p>\n<pre>${escapeXml(row.input)}</pre>\n` +
      `<p><a href="${escapeXml(row.link)}">Open ${escapeXml(row.program)} with these numbers</a></p>\n` +
      `<p>${fields ?? ''}</p>`;
    return '  <question type="cloze">\n' +
      `    <name><text>${escapeXml(`${set}: ${row.id}`)}</text></name>\n` +
      `    <questiontext format="html"><text>${escapeXml(fields === null ? html : escapeClozeText(html, fields))}` +
      '</text></questiontext>\n' +
      `    <generalfeedback format="html"><text>${escapeXml(`<pre>${escapeXml(row.printed)}</pre>`)}</text>` +
      '</generalfeedback>\n' +
      '    <penalty>0</penalty>\n' +
      '    <hidden>0</hidden>\n' +
      '  </question>\n';
  });
  return '<?xml version="1.0" encoding="UTF-8"?>\n<quiz>\n' +
    '  <question type="category">\n' +
    `    <category><text>${escapeXml(categoryPath(set))}</text></category>\n` +
    '  </question>\n' +
    `${questions.join('')}</quiz>\n`;
}

// The question's HTML with every brace escaped but those of its answer fields.
function escapeClozeText(html, fields) {
  const at = html.lastIndexOf(fields);
  return `${escapeCloze(html.slice(0, at))}${fields}${escapeCloze(html.slice(at + fields.length))}`;
}
