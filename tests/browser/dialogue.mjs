// Each program's dialogue typed key by key into the page's terminal, as a
// student types it: every prompt must be on the screen, with the program
// waiting (#status still empty and the screen quiet), before the answer is
// typed; the results must come right after the last line; Backspace edits;
// Ctrl-D at a prompt ends the input, which gives the program's "expected
// ..." line and exit status 1; an arrow key goes into the line as at a
// console, and the program says what to do instead.
import { options, start, screen, streams, waitForStatus, foreign, finish } from './harness.mjs';

const settings = options();
const { origin, page, requests, problems, stop } = await start(settings);

// The screen and an expected text are compared without white space: a long
// line wraps at the terminal's width, and the streams themselves are
// compared byte for byte.
const squeeze = (text) => text.replace(/\s+/g, '');

// Waits until the screen ends with `text`.
async function expectScreen(text, what) {
  try {
    await page.waitForFunction(
      (wanted) => {
        const rows = [...document.querySelectorAll('#terminal .xterm-rows > div')];
        return rows.map((row) => row.textContent).join('').replace(/\s+/g, '').endsWith(wanted);
      },
      squeeze(text),
      { timeout: 10000 },
    );
  } catch {
    problems.push(`${what}: the screen never ended with ${JSON.stringify(text)}; it shows ${JSON.stringify(await screen(page))}`);
    return false;
  }
  return true;
}

// Waits for `text` at the end of the screen, and for it to stay so while
// the program waits: nothing more may appear before the answer is typed.
async function expectWaiting(text, what) {
  if (!(await expectScreen(text, what))) {
    return;
  }
  await page.waitForTimeout(300);
  const now = await screen(page);
  const { status } = await streams(page);
  if (!squeeze(now).endsWith(squeeze(text)) || status !== '') {
    problems.push(`${what}: the program did not wait after ${JSON.stringify(text)}: ${JSON.stringify(now)}, status ${status}`);
  }
}

async function startAtTerminal(program) {
  await page.check(`input[name="program"][value="${program}"]`);
  await page.check('input[name="mode"][value="terminal"]');
  await page.fill('#args', '');
  await page.click('#start');
}

async function type(line) {
  await page.keyboard.type(line, { delay: 5 });
  await page.keyboard.press('Enter');
}

async function expectEnd(transcript, stdout, status, what) {
  await waitForStatus(page, 10000);
  await expectScreen(`${transcript}\n[exit status ${status}; press Enter to run again]`, what);
  const got = await streams(page);
  if (got.stdout !== stdout || got.status !== String(status)) {
    problems.push(`${what}: stdout ${JSON.stringify(got.stdout)} status ${got.status}`);
  }
  return got;
}

// eigpair: a prompt before every row, the results after the last one.
await startAtTerminal('eigpair');
await expectWaiting('$ eigpair\nplease input matrix size n:', 'eigpair size');
await type('2');
await expectWaiting('Please input the 1 row', 'eigpair row 1');
await type('1 -2');
await expectWaiting('Please input the 2 row', 'eigpair row 2');
await type('2 1');
const eigenvector = 'Eigenvalue: 1.000000 + i2.000000\nThe eigenvalue is:\n-0.734601 + i*-1.000000 \n-1.000000 + i*0.734601 \n';
await expectEnd('$ eigpair\nplease input matrix size n:\n2\nPlease input the 1 row\n1 -2\nPlease input the 2 row\n2 1\n' +
  'Eigenvalue: 1.000000 + i2.000000\nThe eigenvalue is:\n-0.734601 + i*-1.000000\n-1.000000 + i*0.734601',
  'please input matrix size n:\nPlease input the 1 row\nPlease input the 2 row\n' + eigenvector, 0, 'eigpair');

// quadpanel: no prompt; one number after the third, with no line end.
await startAtTerminal('quadpanel');
await expectWaiting('$ quadpanel', 'quadpanel start');
await type('4');
await expectWaiting('$ quadpanel\n4', 'quadpanel after m');
await type('-1 1');
await expectEnd('$ quadpanel\n4\n-1 1\n6.283220', '6.283220', 0, 'quadpanel');

// rootstep, with a typing mistake mended by Backspace.
await startAtTerminal('rootstep');
await expectWaiting('$ rootstep\ninput x0 x1 epsi', 'rootstep prompt');
await page.keyboard.type('1.55');
await page.keyboard.press('Backspace');
await type(' 2 0.0001');
await expectEnd('input x0 x1 epsi\n1.5 2 0.0001\nthe solution is 1.879385\nthe steps used are 5',
  'input x0 x1 epsi\nthe solution is 1.879385 \nthe steps used are 5 \n', 0, 'rootstep');

// Ctrl-D at a prompt ends the input.
await startAtTerminal('rootstep');
await expectWaiting('$ rootstep\ninput x0 x1 epsi', 'rootstep prompt before Ctrl-D');
await page.keyboard.press('Control+D');
const ended = await expectEnd('input x0 x1 epsi\nrootstep: expected three numbers: the starting points x0 and x1, then the tolerance epsi',
  'input x0 x1 epsi\n', 1, 'rootstep Ctrl-D');
if (ended.stderr !== 'rootstep: expected three numbers: the starting points x0 and x1, then the tolerance epsi\n') {
  problems.push(`rootstep Ctrl-D: stderr ${JSON.stringify(ended.stderr)}`);
}

// eigpair with Ctrl-D after the size: the entry the program waited for.
await startAtTerminal('eigpair');
await expectWaiting('please input matrix size n:', 'eigpair prompt before Ctrl-D');
await type('1');
await expectWaiting('Please input the 1 row', 'eigpair row prompt before Ctrl-D');
await page.keyboard.press('Control+D');
await expectEnd('Please input the 1 row\neigpair: expected a number for row 1, column 1 of the matrix',
  'please input matrix size n:\nPlease input the 1 row\n', 1, 'eigpair Ctrl-D');

// An arrow key goes into the line, shown as ^[[D; the program says why the
// number is refused.
await startAtTerminal('rootstep');
await expectWaiting('input x0 x1 epsi', 'rootstep prompt before an arrow key');
await page.keyboard.type('1.5 2 0.0001');
await page.keyboard.press('ArrowLeft');
await page.keyboard.press('Enter');
await waitForStatus(page, 10000);
const arrow = await streams(page);
const refused = 'rootstep: the tolerance epsi must be a number, not "0.0001\\x1b[D"; arrow keys do not edit here; use Backspace\n';
await expectScreen(`input x0 x1 epsi\n1.5 2 0.0001^[[D\n${refused}[exit status 1; press Enter to run again]`, 'rootstep arrow key');
if (arrow.stderr !== refused || arrow.status !== '1') {
  problems.push(`rootstep arrow key: ${JSON.stringify(arrow)}`);
}

// Enter after a run starts the next one.
await page.keyboard.press('Enter');
await expectWaiting('$ rootstep\ninput x0 x1 epsi', 'a run started again with Enter');

for (const url of foreign(requests, origin)) {
  problems.push(`a request to another origin: ${url}`);
}
await stop();
finish('browser dialogues', problems, 'typed dialogues of all three programs, Backspace, Ctrl-D and an arrow key as at a console');
