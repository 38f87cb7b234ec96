// A class of 40 for "Check a class's programs": each student's submission
// made by a student's secant program of tests/compare/students (most of
// them right, some with one slip each), and the class's table as CSV as the
// native programs give it: each student's output and trace checked by the
// native rootstep (--compare, --compare-trace), the rows made by the page's
// own module. The browsers must give this CSV for these files, whether they
// come in Moodle's layout in a zip or as files named by ID.
//
//   node tests/exercises/classes.mjs --programs build/default           checks the files here
//   node tests/exercises/classes.mjs --programs build/default --write   writes them
//
// In class/: ID.txt (the output) and ID.trace.txt (the trace) of each
// student who handed in, and class.csv. What a folder holds besides (an
// extra file, a name written decomposed, a file too large) the browser
// test adds as it packs them.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { ORDERS, SEPARATIONS, makeVariant } from '../../web/src/exercises.js';
import { readSettings } from '../../web/src/sheets.js';
import { classRow, toClassCsv } from '../../web/src/verdicts.js';

export const HERE = path.join(path.dirname(fileURLToPath(import.meta.url)), 'class');
export const SET_NAME = 'Sheet 7: the secant method';
export const PROGRAM = 'rootstep';
export const FORM = { roots: '0 1 2', tolerances: '0.001 0.0001 0.00001 0.000001' };

// Forty students by name, as a course platform knows them.
export const CLASS = [...Array.from({ length: 36 }, (_, k) => `Student ${String(k + 1).padStart(2, '0')}`),
  'Zoë Ünal', 'Ann Lee', 'Bin Wu', 'Cy Ode'];

// The slip each student's program has (tests/compare/students/secant.cpp), none for the rest.
export const SLIPS = { 'Student 03': 1, 'Student 07': 2, 'Student 11': 3, 'Student 15': 4, 'Student 19': 5,
  'Student 23': 6, 'Cy Ode': 2 };
export const MISSING = 'Bin Wu'; // handed nothing in
export const NOT_TEXT = 'Ann Lee'; // handed in the compiled program as the output
export const TOO_LARGE = 'Student 30'; // a trace past the limit, added by the browser test
export const BINARY = Uint8Array.from([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1, 0, 0, 0]);

export function inputOf(id) {
  const { settings } = readSettings(PROGRAM, FORM, ORDERS, SEPARATIONS);
  return makeVariant(PROGRAM, settings, SET_NAME, id).input;
}

// The submissions ({ 'ID.txt': bytes, ... }) and the class's CSV, as the native programs make them.
export function nativeClass(programs) {
  const files = {};
  const rows = [];
  const scratch = path.join(tmpdir(), `numex-class-${process.pid}`);
  mkdirSync(scratch, { recursive: true });
  for (const id of CLASS) {
    const input = inputOf(id);
    const student = path.join(programs, 'tests', `student_secant_${SLIPS[id] ?? 0}`);
    if (id !== MISSING) {
      files[`${id}.txt`] = id === NOT_TEXT ? BINARY : execFileSync(student, { input });
      if (id !== TOO_LARGE) {
        files[`${id}.trace.txt`] = spawnSync(student, ['--trace'], { input }).stderr;
      }
    }
    const check = (option, name) => {
      if (!files[name]) {
        return null;
      }
      writeFileSync(path.join(scratch, 'file'), files[name]);
      try {
        return { status: 0, report: execFileSync(path.join(programs, PROGRAM), [option, path.join(scratch, 'file')],
          { input }).toString() };
      } catch (error) {
        return { status: error.status, report: error.stdout.toString() };
      }
    };
    rows.push(classRow(id, check('--compare', `${id}.txt`), check('--compare-trace', `${id}.trace.txt`)));
  }
  rmSync(scratch, { recursive: true, force: true });
  return { files, rows, csv: toClassCsv(rows) };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const argv = process.argv.slice(2);
  const programs = argv[argv.indexOf('--programs') + 1];
  const made = nativeClass(programs);
  const wanted = { ...made.files, 'class.csv': new TextEncoder().encode(made.csv) };
  if (argv.includes('--write')) {
    rmSync(HERE, { recursive: true, force: true });
    mkdirSync(HERE);
    for (const [name, bytes] of Object.entries(wanted)) {
      writeFileSync(path.join(HERE, name), bytes);
    }
    console.log('written');
  } else {
    const here = existsSync(HERE) ? readdirSync(HERE).sort() : [];
    const stale = Object.keys(wanted).sort().join('\n') !== here.join('\n') ||
      Object.entries(wanted).some(([name, bytes]) => !readFileSync(path.join(HERE, name)).equals(Buffer.from(bytes)));
    console.log(stale ? `${HERE} is not what the native programs give: node tests/exercises/classes.mjs --programs ` +
      'DIR --write makes it' : 'the class is the native programs\'');
    process.exitCode = stale ? 1 : 0;
  }
}
