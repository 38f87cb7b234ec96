// "Check my program" as a student uses it: the program chosen by a link,
// the input typed into the input box, the student's output given as a file
// (its bytes exactly: CR LF line ends and all) and the trace pasted into its
// box or given as a file; then Check. Each report of the table in
// tests/compare/reports/ must be the command line's, byte for byte, with its
// verdict; what a student pastes is shown as text, never as markup.
import { readdirSync, readFileSync, existsSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { open } from './harness.mjs';

const REPORTS = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'compare', 'reports');
const VERDICTS = { 0: 'identical', 1: 'different', 2: 'trouble' };

const value = (page, id) => page.evaluate((i) => document.getElementById(i).textContent, id);

// Opens `program` waiting at the terminal, with both boxes unfolded and empty.
async function openFor(page, base, program) {
  await page.goto('about:blank'); // a new page, not a new fragment of the same one
  await open(page, `${base}#program=${program}`);
  await page.evaluate(() => {
    for (const id of ['whole', 'check']) {
      document.getElementById(id).open = true;
    }
  });
}

// Puts `text` into the box `id` as a paste does (an input event follows).
function fill(page, id, text) {
  return page.evaluate((i, t) => {
    const box = document.getElementById(i);
    box.value = t;
    box.dispatchEvent(new Event('input', { bubbles: true }));
  }, id, text);
}

// Clicks Check and waits for the verdict.
async function checkNow(page) {
  await page.click('#check-run');
  await page.waitFor(() => document.getElementById('check-verdict').textContent !== '', null, 30000);
  return { report: await value(page, 'check-report'), verdict: await value(page, 'check-verdict') };
}

export async function checkMyProgram(page, check, { base }) {
  const names = readdirSync(REPORTS).filter((f) => f.endsWith('.report')).map((f) => f.slice(0, -7)).sort();
  let traceByFile = false;
  for (const name of names) {
    const file = (ending) => path.join(REPORTS, `${name}${ending}`);
    await openFor(page, base, name.split('_')[0]);
    await fill(page, 'input', readFileSync(file('.in'), 'utf8'));
    await page.upload('#check-output-file', file('.output'));
    await page.waitFor(() => document.getElementById('check-output').value.length > 0, null, 10000);
    if (existsSync(file('.trace'))) {
      // Every other case gives the trace as a file, the others paste it.
      if (traceByFile) {
        await page.upload('#check-trace-file', file('.trace'));
        await page.waitFor(() => document.getElementById('check-trace').value.length > 0, null, 10000);
      } else {
        await fill(page, 'check-trace', readFileSync(file('.trace'), 'utf8'));
      }
      traceByFile = !traceByFile;
    }
    const got = await checkNow(page);
    if (name === names[0] && base.startsWith('http')) {
      // A check runs the program's build that compares, loaded only now.
      const builds = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name)
        .filter((url) => url.includes('/programs/')).map((url) => url.replace(/^.*\/programs\//, '')));
      const program = name.split('_')[0];
      check(builds.includes(`${program}-check.wasm`), `check my program, ${name}: loaded ${builds}`);
    }
    const status = Number(readFileSync(file('.status'), 'utf8'));
    check(got.report === readFileSync(file('.report'), 'utf8'),
      `check my program, ${name}: the page's report differs from the command line's:\n${got.report}`);
    check(got.verdict === `${VERDICTS[status]} (exit status ${status})`,
      `check my program, ${name}: verdict ${JSON.stringify(got.verdict)}, not exit status ${status}`);
  }
  // Markup pasted as output is a student's text, shown as such.
  await openFor(page, base, 'rootstep');
  await fill(page, 'input', '1 2 0.001');
  const markup = '<img src=x onerror="document.title=\'pwned\'"><b>the solution is 1.879385</b>';
  await fill(page, 'check-output', markup);
  const got = await checkNow(page);
  check(got.verdict === 'different (exit status 1)' && got.report.includes('"<img src=x onerror=\\"document.title') &&
    await page.evaluate(() => document.querySelectorAll('#check-report *').length === 0 && document.title !== 'pwned'),
  `check my program: markup pasted as output is not shown as text: ${JSON.stringify(got)}`);
  // A file that is not text (a compiled program given by mistake) gets words.
  const scratch = mkdtempSync(path.join(tmpdir(), 'numex-check-'));
  writeFileSync(path.join(scratch, 'a.out'), Buffer.from([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1, 0]));
  await openFor(page, base, 'rootstep');
  await fill(page, 'input', '1 2 0.001');
  await page.upload('#check-output-file', path.join(scratch, 'a.out'));
  await page.waitFor(() => document.getElementById('check-output').value.length > 0, null, 10000);
  const binary = await checkNow(page);
  check(binary.report.startsWith('Your output is not text: byte 1 is 0x7F'),
    `check my program: a binary file given as output: ${JSON.stringify(binary)}`);
  return names.length + 2;
}
