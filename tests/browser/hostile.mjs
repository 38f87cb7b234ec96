// Links as anyone may write them, hostile or malformed, opened as a fresh
// page of the site and of the one-file page: a table of link → what the page
// shows. For each: the program gets exactly the link's bytes (its streams
// as the native program gives them), the terminal draws every byte of the
// link as text (no escape sequence obeyed, no link made, nothing the widget
// fails to parse), a message in words stays on the page until the student
// acts, no element is added to the page and nothing is fetched from
// another origin.
import { pathToFileURL } from 'node:url';
import path from 'node:path';
import { loaded, screen, screenEndsWith, waitForStatus } from './harness.mjs';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const PROMPT = 'input x0 x1 epsi';
const PROGRAMS_SAID = 'The programs here are eigpair, quadpanel, rootstep';

// Each case: the part after '#' (or after '?' with `query`); what the
// terminal's screen shows (`screen`: lines it holds, in order); the run's
// streams (`run`), or `waits` for a program at its prompt; the notice
// (`says`, text it holds, or '' for none); the input box and its note.
export const HOSTILE = [
  { name: 'escape sequences that clear the screen', hash: 'program=rootstep&input=%1B%5B2J%1B%5BH1%202%200.001',
    screen: ['$ rootstep', PROMPT, '^[[2J^[[H1 2 0.001'],
    run: { status: '1', stdout: `${PROMPT}\n`, stderr: 'rootstep: the starting point x0 must be a number, not ' +
      '"\\x1b[2J\\x1b[H1"; arrow keys do not edit here; use Backspace\n' } },
  { name: 'concealed text', hash: 'program=rootstep&input=%1B%5B8m1%202%200.001',
    screen: ['^[[8m1 2 0.001'],
    run: { status: '1', stdout: `${PROMPT}\n`, stderr: 'rootstep: the starting point x0 must be a number, not ' +
      '"\\x1b[8m1"; arrow keys do not edit here; use Backspace\n' } },
  { name: 'a hyperlink (OSC 8)',
    hash: 'program=rootstep&input=%1B%5D8%3B%3Bhttp%3A%2F%2Fevil.example%2F%07x%1B%5D8%3B%3B%07',
    screen: ['^[]8;;http://evil.example/^Gx^[]8;;^G'],
    run: { status: '1', stdout: `${PROMPT}\n`, stderr: 'rootstep: the starting point x0 must be a number, not ' +
      '"\\x1b]8;;http://evil.example/\\x07x\\x1b]8;;\\x07"; arrow keys do not edit here; use Backspace\n' } },
  { name: 'a NUL byte', hash: 'program=rootstep&input=1%002%200.001', screen: ['1^@2 0.001'],
    run: { status: '1', stdout: `${PROMPT}\n`, stderr: 'rootstep: the input is not text: a NUL byte at byte 2\n' } },
  { name: 'a right-to-left override', hash: 'program=rootstep&input=%E2%80%AE1%202%200.001',
    screen: ['<U+202E>1 2 0.001'], input: '<U+202E>1 2 0.001', inputNote: 'U+202E',
    run: { status: '1', stdout: `${PROMPT}\n`, stderr: 'rootstep: the starting point x0 must be a number, not ' +
      '"<U+202E>1"\n' } },
  { name: 'an escape sequence in the arguments', hash: 'program=rootstep&args=%1B%5B2J&input=1%202%200.001',
    screen: ['$ rootstep ^[[2J'],
    run: { status: '2', stdout: '', stderr: 'rootstep: unexpected argument \'\\x1b[2J\'; try \'rootstep --help\'\n' } },
  { name: 'a line end between two arguments', hash: 'program=rootstep&args=--trace%0A--version',
    screen: ['$ rootstep --trace --version'], args: '--trace --version',
    run: { status: '0', stdout: 'rootstep (numex) @VERSION@\n', stderr: '' } },
  { name: 'a key given twice: the first counts', hash: 'program=rootstep&program=quadpanel', waits: 'rootstep',
    screen: ['$ rootstep', PROMPT], says: '' },
  { name: 'a link written as a query', query: 'program=rootstep&input=1%202%200.001', screen: ['1 2 0.001'],
    run: { status: '0', stdout: `${PROMPT}\nthe solution is 1.879385 \nthe steps used are 6 \n`, stderr: '' } },
  { name: 'no such program', hash: 'program=rootsetp', waits: 'eigpair',
    says: 'the link names no program "rootsetp"' },
  { name: 'markup as the name', hash: 'program=%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E', waits: 'eigpair',
    says: 'the link names no program "<img src=x onerror=alert(1)>"' },
  { name: 'a javascript: name', hash: 'program=javascript:alert(document.domain)', waits: 'eigpair',
    says: 'the link names no program "javascript:alert(document.domain)"' },
  { name: '200,000 characters as the name', hash: `program=${'x'.repeat(200000)}`, waits: 'eigpair',
    says: `the link names no program "${'x'.repeat(32)}…"` },
  { name: 'an escape that is not one', hash: 'program=rootstep&input=%zz', waits: 'eigpair',
    says: 'the link cannot be decoded: "%zz" is not an escape of the form %XX' },
  { name: 'a lone %', hash: 'program=rootstep&input=1%', waits: 'eigpair',
    says: 'the link cannot be decoded: "%" is not an escape of the form %XX' },
  { name: 'an encoded lone surrogate in the arguments', hash: 'program=rootstep&args=%ED%A0%80', waits: 'eigpair',
    says: 'the link cannot be decoded: its args is not UTF-8 text' },
  { name: 'a NUL in the arguments', hash: 'program=rootstep&args=--trace%00x', waits: 'eigpair',
    says: 'its arguments hold a NUL character (%00), which no command line can pass' },
];

// What the page shows after a fresh load of `url`.
async function shown(page) {
  return page.evaluate(() => {
    const notice = document.getElementById('notice');
    const note = document.getElementById('input-note');
    return {
      status: document.getElementById('status').textContent,
      stdout: document.getElementById('stdout').textContent,
      stderr: document.getElementById('stderr').textContent,
      program: document.querySelector('input[name="program"]:checked').value,
      args: document.getElementById('args').value,
      input: document.getElementById('input').value,
      inputNote: !note || note.hidden ? '' : note.textContent,
      says: notice.hidden ? '' : notice.textContent,
      // Elements that a link's text could have made, had it been taken as markup.
      made: document.querySelectorAll('img, iframe, object, embed, a[href^="javascript:" i], [onerror], [onload]')
        .length + document.querySelectorAll('#terminal a').length,
    };
  });
}

async function openLink(page, check, where, url, c, version) {
  await page.goto(url);
  await page.waitFor(() => document.querySelector('#terminal .xterm-rows') !== null);
  const what = `${where}, link "${c.name}"`;
  if (c.run) {
    await waitForStatus(page).catch(() => {}); // a run that never ends is said below
    // The terminal draws what a run on input at hand wrote as it ends, just after the status.
    await screenEndsWith(page, 'press Enter to run again]');
  } else {
    await screenEndsWith(page, c.waits === 'rootstep' ? PROMPT : 'please input matrix size n:');
  }
  // The message was not just set and cleared: it is there a while later.
  await pause(400);
  const got = await shown(page);
  const rows = (await screen(page)).split('\n');
  if (c.run) {
    const run = { ...c.run, stdout: c.run.stdout.replace('@VERSION@', version) };
    check(got.status === run.status && got.stdout === run.stdout && got.stderr === run.stderr,
      `${what}: the run gave ${JSON.stringify({ status: got.status, stdout: got.stdout, stderr: got.stderr })}, ` +
      `expected ${JSON.stringify(run)}`);
  } else {
    check(got.status === '' && got.program === c.waits,
      `${what}: expected ${c.waits} waiting at the terminal, the page has ${got.program} with status "${got.status}"`);
  }
  const says = c.says ?? '';
  check(says === '' ? got.says === '' : got.says.includes(says) && got.says.includes(PROGRAMS_SAID),
    `${what}: the page says ${JSON.stringify(got.says.slice(0, 300))}, expected ${JSON.stringify(says)}`);
  let at = 0;
  for (const line of c.screen ?? []) {
    const found = rows.indexOf(line, at);
    check(found >= 0, `${what}: the screen lacks the line ${JSON.stringify(line)} (after row ${at}): ` +
      `${JSON.stringify(rows.slice(0, 12))}`);
    at = found < 0 ? at : found + 1;
  }
  if (c.input !== undefined) {
    check(got.input === c.input && got.inputNote.includes(c.inputNote),
      `${what}: the input box shows ${JSON.stringify(got.input)}, its note ${JSON.stringify(got.inputNote)}`);
  }
  if (c.args !== undefined) {
    check(got.args === c.args, `${what}: the arguments' box shows ${JSON.stringify(got.args)}`);
  }
  check(got.made === 0, `${what}: ${got.made} elements were made from the link`);
  const origin = url.startsWith('file:') ? 'file://' : new URL(url).origin;
  const foreign = (await loaded(page)).filter((u) => !u.startsWith(origin) && !/^(data|blob):/.test(u));
  check(foreign.length === 0, `${what}: the page fetched ${foreign.join(', ')}`);
}

export async function hostileLinks(page, check, { base, oneFile, version }) {
  const pages = [['site', base]];
  if (oneFile) {
    pages.push(['one-file page', pathToFileURL(path.resolve(oneFile)).href]);
  }
  let count = 0;
  for (const [where, at] of pages) {
    for (const [index, c] of HOSTILE.entries()) {
      // A query of its own makes each a fresh load of the page.
      const url = c.query ? `${at}?${c.query}` : `${at}?hostile${index}#${c.hash}`;
      await openLink(page, check, where, url, c, version);
      count += 1;
    }
  }
  // The embed code before any run is the waiting program's link: a frame
  // of it waits at the prompt instead of ending on empty input.
  await page.goto(`${base}?embed`);
  await screenEndsWith(page, 'please input matrix size n:');
  await page.click('#copy-embed');
  const embed = await page.evaluate(() => document.getElementById('embed').value);
  check(/src="[^"]*#program=eigpair"/.test(embed), `the embed code before any run: ${embed}`);
  await page.goto(base); // the next test starts from a fresh page
  await screenEndsWith(page, 'please input matrix size n:');
  return count + 1;
}
