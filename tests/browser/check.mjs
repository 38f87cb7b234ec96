// "Check my program" as a student uses it: the program chosen by a link,
// the input typed into the input box, the student's output given as a file
// (its bytes exactly: CR LF line ends and all) and the trace pasted into its
// box or given as a file (always a file past the 64 KiB the box shows);
// then Check. Each report of the table in tests/compare/reports/ must be
// the command line's, byte for byte, with its verdict, for a case with an
// output, a trace or both; what a student pastes is shown as text, never as
// markup. Then the input a check uses (the box, else the last run's at the
// terminal) and the sentence that says so; files of several megabytes, an
// output and a trace; a report cleared when another program is chosen; and
// a link to the section, which opens it.
import { readdirSync, readFileSync, existsSync, writeFileSync, mkdtempSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { open, screenEndsWith, waitForStatus } from './harness.mjs';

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
    if (existsSync(file('.output'))) {
      await page.upload('#check-output-file', file('.output'));
      await page.waitFor(() => document.getElementById('check-output').value.length > 0, null, 10000);
    }
    if (existsSync(file('.trace'))) {
      // Every other case gives the trace as a file, the others paste it;
      // a trace longer than the box shows, or an empty one, is a file.
      const size = statSync(file('.trace')).size;
      if (traceByFile || size > 65536 || size === 0) {
        await page.upload('#check-trace-file', file('.trace'));
        await page.waitFor((empty) => empty || document.getElementById('check-trace').value.length > 0,
          size === 0, 10000);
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
  return names.length + 2 + await inputsAndSizes(page, check, { base, scratch });
}

// Puts `text` into a file of the scratch folder and gives it to the file chooser `chooser`.
async function giveFile(page, chooser, scratch, name, text) {
  const file = path.join(scratch, name);
  writeFileSync(file, text);
  await page.upload(chooser, file);
  await page.waitFor((id) => document.getElementById(id).value.length > 0,
    chooser.replace('#', '').replace('-file', ''), 20000);
}

// A quadpanel trace of every panel, as a careful student's program in
// Python or JavaScript prints it (the shortest digits that read back as the
// same double): every operation in quadpanel's order.
function everyPanel(m, a, b) {
  const d = 1 / (1.7320508075688772 * m);
  const rows = ['# panel centre node+ node- f+ f-'];
  for (let k = 0; k < m; k++) {
    const c = (a + ((b - a) * k) / m) + 1 / m;
    const [t1, t2] = [c + d, c + (-d)];
    rows.push([k, c, t1, t2, 4 / (t1 * t1 + 1), 4 / (t2 * t2 + 1)].join(' '));
  }
  return `${rows.join('\n')}\n`;
}

async function inputsAndSizes(page, check, { base, scratch }) {
  const identical = 'Identical: your output is rootstep\'s, byte for byte (3 lines).\n';
  const output = 'input x0 x1 epsi\nthe solution is 1.879385 \nthe steps used are 6 \n';
  // With the input box empty, the input of the last run at the terminal, said.
  await openFor(page, base, 'rootstep');
  await screenEndsWith(page, '$ rootstep input x0 x1 epsi');
  await page.type('1 2 0.001');
  await page.press('Enter');
  await waitForStatus(page);
  await fill(page, 'check-output', output);
  let got = await checkNow(page);
  let said = await value(page, 'check-input');
  check(got.report === identical && said === 'Checked on the input of your last run of rootstep at the terminal, ' +
    '"1 2 0.001" (10 bytes), as "Give the whole input at once" is empty.',
  `check my program, the last run's input: ${JSON.stringify(got)}, ${JSON.stringify(said)}`);
  // A new run begun at the terminal (Enter) and not ended: the last run that ended is still the one.
  await page.evaluate(() => document.querySelector('#terminal textarea').focus());
  await page.press('Enter');
  await screenEndsWith(page, '$ rootstep input x0 x1 epsi');
  got = await checkNow(page);
  said = await value(page, 'check-input');
  check(got.report === identical && said.includes('"1 2 0.001" (10 bytes)'),
    `check my program, the last run's input while the next waits: ${JSON.stringify(got)}, ${JSON.stringify(said)}`);
  // The box, when it holds input, is said to be what was used.
  await fill(page, 'input', '1 2 0.001');
  got = await checkNow(page);
  said = await value(page, 'check-input');
  check(got.report === identical && said === 'Checked on the input under "Give the whole input at once" (9 bytes).',
    `check my program, the box's input: ${JSON.stringify(got)}, ${JSON.stringify(said)}`);
  // Another program chosen: the report, made with rootstep, goes.
  await page.click('input[name="program"][value="quadpanel"]');
  const cleared = await page.evaluate(() => ['check-report', 'check-verdict', 'check-input']
    .map((id) => document.getElementById(id).textContent).join(''));
  check(cleared === '', `check my program: the report stays after another program is chosen: ${cleared.slice(0, 200)}`);
  // Nothing given: said, and nothing runs.
  await openFor(page, base, 'rootstep');
  await fill(page, 'input', '1 2 0.001');
  got = await checkNow(page);
  said = await value(page, 'check-input');
  check(got.verdict === 'not run' && said.startsWith('Give your program\'s standard output, its trace, or both'),
    `check my program with nothing given: ${JSON.stringify(got)}, ${JSON.stringify(said)}`);
  // An output past the 64 KiB the box shows, and one of megabytes: every line counted.
  for (const lines of [40000, 1500000]) {
    await openFor(page, base, 'rootstep');
    await fill(page, 'input', '1 2 0.001');
    await giveFile(page, '#check-output-file', scratch, `long-${lines}.txt`, output + 'x\n'.repeat(lines));
    got = await checkNow(page);
    check(got.report.includes(`Your output goes on for ${lines} more lines after rootstep's last, from:\n  "x"`),
      `check my program, an output of ${2 * lines} bytes more: ${got.report.slice(0, 300)}`);
  }
  // A trace of megabytes alone (every panel of 50,000), against the rows quadpanel shows.
  await openFor(page, base, 'quadpanel');
  await fill(page, 'input', '50000 -1 1');
  await giveFile(page, '#check-trace-file', scratch, 'every-panel.txt', everyPanel(50000, -1, 1));
  got = await checkNow(page);
  check(got.verdict === 'identical (exit status 0)' && got.report === 'Identical: quadpanel\'s trace shows 40 of its ' +
    'rows (panel 0 to 19 and 49980 to 49999), and every value of yours in them is quadpanel\'s, to the last bit; ' +
    'your trace has 50000 rows.\n  The values that quadpanel\'s \'#\' lines name (its sums) were not compared: ' +
    'your trace names none of them.\n', `check my program, a trace of every panel of 50,000: ${JSON.stringify(got)}`);
  // A link to the section opens it.
  await page.goto('about:blank');
  await open(page, `${base.replace(/#.*$/, '')}#check`);
  check(await page.evaluate(() => document.getElementById('check').open), 'check my program: index.html#check ' +
    'leaves the section closed');
  return 7;
}
