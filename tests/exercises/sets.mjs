// The exercise sets of the browser tests, and their CSV and Moodle XML as
// the native programs make them: each variant's input run by the native
// program, its output made into the key by the page's own modules. The
// browsers must give these bytes (with their own address for BASE).
//
//   node tests/exercises/sets.mjs --programs build/default           checks the files here
//   node tests/exercises/sets.mjs --programs build/default --write   writes them
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { ORDERS, SEPARATIONS, makeVariant } from '../../web/src/exercises.js';
import { classList, keyRow, printedResult, readSettings, toCsv, toMoodleXml } from '../../web/src/sheets.js';
import { makeLink } from '../../web/src/link.js';

export const HERE = path.dirname(fileURLToPath(import.meta.url));
export const BASE = 'https://numex.example/index.html';
export const SET_NAME = 'Numerics 2026, sheet 3 <a & b>';

// Thirty students, among them IDs a spreadsheet or a page would take for
// something else than text.
export const CLASS = ['007', '1e5', '<b>Ann</b>', 'a,"b"', 'Zoë Ünal', '=1+2', 'Mar 3', '-5',
  ...Array.from({ length: 22 }, (_, k) => `s${String(k + 1).padStart(2, '0')}`)].join('\n');

// What the form holds for each program's set.
export const FORMS = {
  eigpair: { order: '4', separation: '0.5' },
  quadpanel: { panels: '2-20', interval: '-2 to 2' },
  rootstep: { roots: '0 1 2', tolerances: '0.001 0.0001 0.00001 0.000001' },
};

export function nativeSet(program, programs) {
  const { settings } = readSettings(program, FORMS[program], ORDERS, SEPARATIONS);
  const rows = classList(CLASS).ids.map((id) => {
    const made = makeVariant(program, settings, SET_NAME, id);
    const stdout = execFileSync(path.join(programs, program), { input: made.input }).toString();
    const link = makeLink(BASE, { program, args: '', input: null, numbers: made.input });
    return keyRow(SET_NAME, id, program, made, link, printedResult(program, stdout));
  });
  return { csv: toCsv(rows), xml: toMoodleXml(SET_NAME, rows) };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const argv = process.argv.slice(2);
  const programs = argv[argv.indexOf('--programs') + 1];
  const write = argv.includes('--write');
  let stale = 0;
  for (const program of Object.keys(FORMS)) {
    const made = nativeSet(program, programs);
    for (const kind of ['csv', 'xml']) {
      const file = path.join(HERE, `${program}.${kind}`);
      if (write) {
        writeFileSync(file, made[kind]);
      } else if (readFileSync(file, 'utf8') !== made[kind]) {
        console.log(`${file} is not what the native programs give: node ${path.relative(process.cwd(),
          fileURLToPath(import.meta.url))} --programs DIR --write makes it`);
        stale += 1;
      }
    }
  }
  console.log(write ? 'written' : `${stale === 0 ? 'every' : 'not every'} set is the native programs'`);
  process.exitCode = stale === 0 ? 0 : 1;
}
