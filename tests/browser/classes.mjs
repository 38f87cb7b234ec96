// "Check a class's programs" as a teacher uses it: the set as the form
// makes it (its name, class and settings), the class of
// tests/exercises/classes.mjs handed in twice: as a zip in Moodle's layout
// (a folder per student for some, a prefix on each file's name for the
// others), and as the files named by ID. Besides the students' files: an
// extra file, a name written decomposed (as a Mac writes it), a compiled
// program given as an output, a trace past the size limit, a zip in the zip
// and the files a system adds; one student handed nothing in. Each way must
// give the native programs' table (tests/exercises/class/class.csv) byte for
// byte, a sentence for every odd file, and a report for every student in
// the zip of reports. Then Stop, and what cannot be checked at all.
import { mkdtempSync, readFileSync, readdirSync, writeFileSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { open } from './harness.mjs';
import { CLASS, FORM, HERE, NOT_TEXT, PROGRAM, SET_NAME, TOO_LARGE, inputOf } from '../exercises/classes.mjs';

const LARGE = 33 * 1024 * 1024; // past the 32 MB a submitted file may have

async function openSection(page, base) {
  await page.goto('about:blank');
  await open(page, base);
  await page.evaluate(() => {
    const made = URL.createObjectURL;
    window.blobs = new Map();
    URL.createObjectURL = (blob) => {
      const url = made.call(URL, blob);
      window.blobs.set(url, blob);
      return url;
    };
    document.getElementById('exercises').open = true;
  });
  await page.waitFor(() => document.getElementById('class-run') !== null, null, 20000);
  await page.evaluate(() => {
    document.getElementById('class-check').open = true;
  });
  await page.evaluate((name, program, list, form) => {
    const set = (id, value) => {
      const field = document.getElementById(id);
      field.value = value;
      field.dispatchEvent(new Event(field.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));
    };
    set('set-name', name);
    set('set-program', program);
    set('set-class', list);
    set('set-count', '');
    set('set-root', form.roots);
    set('set-tolerances', form.tolerances);
  }, SET_NAME, PROGRAM, CLASS.join('\n'), FORM);
}

// Clicks "Check the class" and waits for its end.
async function checkTheClass(page, timeout = 120000) {
  await page.evaluate(() => {
    document.getElementById('class-status').textContent = '';
  });
  await page.click('#class-run');
  await page.waitFor(() => /checked with|stopped after|not checked/.test(document.getElementById('class-status')
    .textContent), null, timeout);
  return page.evaluate(async () => {
    const blobText = async (id) => {
      const blob = window.blobs.get(document.getElementById(id).href);
      return blob ? new Uint8Array(await blob.arrayBuffer()) : null;
    };
    return {
      status: document.getElementById('class-status').textContent,
      problems: [...document.querySelectorAll('#class-problems p')].map((p) => p.textContent),
      notes: [...document.querySelectorAll('#class-notes-list li')].map((li) => li.textContent),
      rows: [...document.querySelectorAll('#class-table tbody tr')].map((tr) => [...tr.children]
        .map((cell) => (cell.querySelector('pre') ? cell.querySelector('pre').textContent : cell.textContent))),
      csv: [...await blobText('class-download-csv') ?? []],
      reports: [...await blobText('class-download-reports') ?? []],
      shown: !document.getElementById('class-result').hidden,
    };
  });
}

// The class handed in as a zip in Moodle's layout, and as files by ID, with the odd files of a real folder.
function handIn(fflate, scratch) {
  const files = Object.fromEntries(readdirSync(HERE).filter((name) => name !== 'class.csv')
    .map((name) => [name, new Uint8Array(readFileSync(path.join(HERE, name)))]));
  const moodle = {};
  for (const [k, id] of CLASS.entries()) {
    // Moodle writes the name as it has it; a Mac's zip wrote Zoë's decomposed.
    const name = id === 'Zoë Ünal' ? id.normalize('NFD') : id;
    const prefix = `${name}_${4800 + k}_assignsubmission_file_`;
    for (const [suffix, kind] of [['.txt', 'output.txt'], ['.trace.txt', 'trace.txt']]) {
      const bytes = files[`${id}${suffix}`];
      if (bytes) {
        // Even students hand in a folder each, odd ones a prefix on each file's name.
        moodle[k % 2 === 0 ? `${prefix}/${kind}` : `${prefix}${kind}`] = bytes;
      }
    }
  }
  moodle[`${TOO_LARGE}_4829_assignsubmission_file_/trace.txt`] = new Uint8Array(LARGE);
  moodle['notes for the teacher.txt'] = new TextEncoder().encode('hello');
  moodle['Cy Ode_4839_assignsubmission_file_/old.zip'] = fflate.zipSync({ 'x.txt': new Uint8Array(3) });
  moodle['__MACOSX/._notes for the teacher.txt'] = new Uint8Array(4);
  writeFileSync(path.join(scratch, 'moodle.zip'), fflate.zipSync(moodle));
  const byId = path.join(scratch, 'by-id');
  mkdirSync(byId);
  for (const [name, bytes] of Object.entries(files)) {
    writeFileSync(path.join(byId, name.startsWith('Zoë') ? name.normalize('NFD') : name), bytes);
  }
  writeFileSync(path.join(byId, `${TOO_LARGE}.trace.txt`), new Uint8Array(LARGE));
  writeFileSync(path.join(byId, 'notes for the teacher.txt'), 'hello');
  // The set's CSV as a spreadsheet may save it again: only the columns a check needs, quoted where they must be.
  const csv = path.join(scratch, 'set.csv');
  writeFileSync(csv, `set,ID,program,numbers to type\n${CLASS.map((id) => `"${SET_NAME}",${id},${PROGRAM},"${inputOf(id)}"`)
    .join('\n')}\n`);
  return { zip: path.join(scratch, 'moodle.zip'), files: readdirSync(byId).sort().map((n) => path.join(byId, n)), csv };
}

export async function classCheck(page, check, { base, settings }) {
  const require = createRequire(path.join(path.resolve(settings.modules), 'x.js'));
  const fflate = require('fflate');
  const scratch = mkdtempSync(path.join(tmpdir(), 'numex-class-'));
  const given = handIn(fflate, scratch);
  const wanted = readFileSync(path.join(HERE, 'class.csv'));
  let count = 0;
  // The one-file page carries the section's code and the zip library inside.
  const ways = [['a zip in Moodle\'s layout', '#class-zip', given.zip, base],
    ['files named by ID', '#class-files', given.files, base],
    ['files named by ID, the set from its CSV', '#class-files', given.files, base, given.csv]];
  if (settings['one-file']) {
    ways.push(['a zip in the one-file page', '#class-zip', given.zip,
      pathToFileURL(path.resolve(settings['one-file'])).href]);
  }
  for (const [way, chooser, files, at, csv] of ways) {
    await openSection(page, at);
    if (csv) {
      // The form says another set: the CSV's is the one checked against.
      await page.evaluate(() => {
        document.getElementById('set-name').value = 'another set';
        document.querySelector('input[name="class-set"][value="csv"]').checked = true;
      });
      await page.upload('#class-csv', csv);
    }
    await page.upload(chooser, files);
    const got = await checkTheClass(page);
    check(got.status === `40 students of ${SET_NAME} checked with ${PROGRAM}` && got.problems.length === 0,
      `class check, ${way}: ${got.status} ${JSON.stringify(got.problems)}`);
    check(Buffer.from(got.csv).equals(wanted), `class check, ${way}: the CSV is not the native programs' ` +
      `(tests/exercises/class/class.csv); it begins ${JSON.stringify(Buffer.from(got.csv).toString().slice(0, 400))}`);
    // The table shows what the CSV holds, and each report behind its click.
    const byId = new Map(got.rows.map((row) => [row[0], row]));
    check(byId.get('Student 07')?.[6] === 'another order or grouping, or a fused multiply-add' &&
      byId.get('Student 07')?.[7].includes('Trace:\nYour trace departs from rootstep\'s in row 1 (step 1)') &&
      byId.get('Student 23')?.[5] === 'the sign' && byId.get('Bin Wu')?.[1] === 'no submission',
    `class check, ${way}: the table's rows ${JSON.stringify(got.rows.slice(0, 3))}`);
    const odd = [
      [/^"notes for the teacher\.txt" names no student/, 'the extra file'],
      [/^"Zoe\u0308 U\u0308nal[^"]*" is named in Unicode's decomposed form .* it was matched to "Zoë Ünal"\.$/, 'the NFD name'],
      [new RegExp(`is not text \\(byte 1 is 0x7F\\)`), `${NOT_TEXT}'s compiled program`],
      [new RegExp(`^"${TOO_LARGE}.*(would unpack to|is) 33 MB, more than the 32 MB`), 'the trace too large'],
    ];
    if (chooser === '#class-zip') {
      odd.push([/old\.zip" is a zip inside the submissions: it was not opened/, 'the zip in the zip'],
        [/^1 file that the system adds/, 'the system\'s file']);
    }
    for (const [pattern, what] of odd) {
      check(got.notes.some((note) => pattern.test(note)), `class check, ${way}: no sentence for ${what} in ` +
        JSON.stringify(got.notes));
    }
    const reports = fflate.unzipSync(Uint8Array.from(got.reports));
    const names = Object.keys(reports);
    const horner = new TextDecoder().decode(reports['Student 07.txt'] ?? new Uint8Array());
    check(names.length === 40 && names.includes('Zoë Ünal.txt') && horner.startsWith(`${SET_NAME}: Student 07 ` +
      `(rootstep)\n\nOutput:\nIdentical`) && horner.includes('What it usually means: the same operations'),
    `class check, ${way}: the reports' zip holds ${names.length} files: ${names.slice(0, 5)}; Student 07's: ` +
      JSON.stringify(horner.slice(0, 200)));
    count += 40;
  }
  // Stop: the class so far, and every other student said not reached.
  await openSection(page, base);
  await page.upload('#class-zip', given.zip);
  await page.evaluate(() => {
    const observer = new MutationObserver(() => {
      if (/^\d+ of 40$/.test(document.getElementById('class-status').textContent)) {
        observer.disconnect();
        document.getElementById('class-stop').click();
      }
    });
    observer.observe(document.getElementById('class-status'), { childList: true, characterData: true, subtree: true });
  });
  const stopped = await checkTheClass(page);
  const reached = Number(stopped.status.match(/^stopped after (\d+) of 40$/)?.[1] ?? -1);
  check(reached >= 1 && reached < 40 && stopped.rows.length === 40 &&
    stopped.rows.slice(reached).every((row) => row[1] === 'not reached'),
  `class check, stopped: ${stopped.status}, ${stopped.rows.length} rows`);
  // What cannot be checked at all is said, and nothing is shown.
  await openSection(page, base);
  writeFileSync(path.join(scratch, 'not-a-zip.zip'), 'the solution is 1.879385 \n');
  await page.upload('#class-zip', path.join(scratch, 'not-a-zip.zip'));
  const refused = await checkTheClass(page);
  check(refused.status === 'not checked' && /^The file is not a zip that this page can read/.test(refused.problems[0] ??
    '') && !refused.shown, `class check, not a zip: ${JSON.stringify(refused)}`);
  return count;
}
