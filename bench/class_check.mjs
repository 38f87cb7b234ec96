// How long "Check a class's programs" takes for a whole class, and whether
// the page answers meanwhile: a class of STUDENTS (300, the most a set
// holds) handed in as a zip in Moodle's layout, an output and a trace each
// (the native program's own, so that every value is compared), checked in
// the page for each program. Reported: the seconds from "Check the class"
// to the table, and the page's longest task (a heartbeat timer in the page).
// Never asserted.
//
//   node bench/class_check.mjs --site build/web/site --modules build/web/npm/node_modules
//        --native build/default [--engine chromium] [--students 300]
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openBrowser } from '../tests/browser/engines.mjs';
import { open, serve } from '../tests/browser/harness.mjs';
import { ORDERS, SEPARATIONS, makeVariant } from '../web/src/exercises.js';
import { readSettings } from '../web/src/sheets.js';

const settings = { engine: 'chromium', students: '300' };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  settings[argv[i].replace(/^--/, '')] = argv[i + 1];
}
const require = createRequire(path.join(path.resolve(settings.modules), 'x.js'));
const { zipSync } = require('fflate');
const FORMS = {
  eigpair: { order: '6', separation: '0.8' },
  quadpanel: { panels: '2-20', interval: '-2 to 2' },
  rootstep: { roots: '0 1 2', tolerances: '0.001 0.0001 0.00001 0.000001' },
};
const SET = 'A class of its own';
const ids = Array.from({ length: Number(settings.students) }, (_, k) => `Student ${String(k + 1).padStart(3, '0')}`);
const scratch = mkdtempSync(path.join(tmpdir(), 'numex-class-bench-'));

// The class's zip in Moodle's layout: each student's output and trace, as the native program gives them.
function handIn(program) {
  const { settings: formSettings } = readSettings(program, FORMS[program], ORDERS, SEPARATIONS);
  const files = {};
  for (const [k, id] of ids.entries()) {
    const { input } = makeVariant(program, formSettings, SET, id);
    const native = path.join(settings.native, program);
    const folder = `${id}_${9000 + k}_assignsubmission_file_`;
    files[`${folder}/output.txt`] = execFileSync(native, { input });
    files[`${folder}/trace.txt`] = spawnSync(native, ['--trace'], { input }).stderr;
  }
  const zip = path.join(scratch, `${program}.zip`);
  writeFileSync(zip, zipSync(files));
  return zip;
}

const server = await serve(path.resolve(settings.site));
const browser = await openBrowser(settings.engine, settings.modules);
const page = await browser.page({ width: 1280, height: 800 });
let failed = false;
for (const program of Object.keys(FORMS)) {
  const zip = handIn(program);
  await page.goto('about:blank');
  await open(page, `${server.origin}/index.html#exercises`);
  await page.waitFor(() => document.getElementById('class-run') !== null, null, 20000);
  await page.evaluate(() => {
    document.getElementById('class-check').open = true;
  });
  await page.evaluate((form, program, list, set) => {
    const fill = (id, value) => {
      const field = document.getElementById(id);
      field.value = value;
      field.dispatchEvent(new Event(field.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));
    };
    fill('set-name', set);
    fill('set-program', program);
    fill('set-class', list);
    const fields = { order: 'set-order', separation: 'set-separation', panels: 'set-panels', interval: 'set-interval',
      roots: 'set-root', tolerances: 'set-tolerances' };
    for (const [key, value] of Object.entries(form)) {
      fill(fields[key], value);
    }
  }, FORMS[program], program, ids.join('\n'), SET);
  await page.upload('#class-zip', zip);
  await page.evaluate(() => {
    const beat = { longest: 0, last: performance.now(), on: true };
    window.numexBeat = beat;
    const tick = () => {
      const now = performance.now();
      if (now - beat.last > beat.longest) {
        beat.longest = now - beat.last;
        beat.during = document.getElementById('class-status').textContent; // where the check was when it held the page
      }
      beat.last = now;
      if (beat.on) {
        setTimeout(tick, 0);
      }
    };
    setTimeout(tick, 0);
  });
  const started = Date.now();
  await page.click('#class-run');
  await page.waitFor(() => /checked with|stopped|not checked/.test(document.getElementById('class-status').textContent),
    null, 600000);
  const seconds = (Date.now() - started) / 1000;
  const { status, identical, longest, during } = await page.evaluate(() => {
    window.numexBeat.on = false;
    return { status: document.getElementById('class-status').textContent, longest: window.numexBeat.longest,
      during: window.numexBeat.during,
      identical: [...document.querySelectorAll('#class-table tbody tr')]
        .filter((tr) => tr.children[1].textContent === 'identical' && tr.children[2].textContent === 'identical').length };
  });
  console.log(`${browser.version}: ${program}, ${ids.length} students with an output and a trace each: ` +
    `${seconds.toFixed(1)} s (${(seconds / ids.length * 1000).toFixed(0)} ms a student), longest task ` +
    `${longest.toFixed(0)} ms (ending at "${during}"); ${identical} of ${ids.length} identical (${status})`);
  if (identical !== ids.length) {
    failed = true;
  }
}
await page.close();
await browser.close();
await server.close();
rmSync(scratch, { recursive: true, force: true });
if (failed) {
  console.log('class_check: not every student\'s own program was found identical');
  process.exitCode = 1;
}
