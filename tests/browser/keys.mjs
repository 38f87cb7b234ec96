// The terminal as a student uses it: each program's dialogue typed key by
// key, every prompt on the screen (with the program waiting) before the
// answer is typed, and each editing key of the console's line discipline.
// The first case types its answers on the page as it opens, with no click.
import { screen, screenEndsWith, streams, waitForStatus } from './harness.mjs';
import { inPage } from './typing.mjs';

const ROOT_LINES = 'the solution is 1.879385 \nthe steps used are 5 \n';
const ROOTSTEP_OUT = `input x0 x1 epsi\n${ROOT_LINES}`;
const EIGPAIR_RESULT = 'Eigenvalue: 1.000000 + i2.000000\nThe eigenvalue is:\n-0.734601 + i*-1.000000 \n' +
  '-1.000000 + i*0.734601 \n';
const ENDED = (status) => `[exit status ${status}; press Enter to run again]`;

// Each case: the program (chosen first unless `fresh` says how to start),
// the steps, and what the run must end with: the screen's last text, the
// standard output and the exit status. A step is [kind, text]: 'type'
// types the text, 'press' presses a key, 'wait' waits for the screen to end
// with the text while the program waits for input, 'sleep' waits so many
// ms, 'burst' makes typing.mjs's keyboard steps in the page with no pause
// between them, faster than any driver sends keys.
export const CASES = [
  {
    name: 'eigpair at the first visit, typed with no click',
    program: 'eigpair',
    fresh: 'none',
    steps: [['wait', '$ eigpair\nplease input matrix size n:'], ['type', '2\n'], ['wait', 'Please input the 1 row'],
      ['type', '1 -2\n'], ['wait', 'Please input the 2 row'], ['type', '2 1\n']],
    screen: `2 1\n${EIGPAIR_RESULT}${ENDED(0)}`,
    stdout: `please input matrix size n:\nPlease input the 1 row\nPlease input the 2 row\n${EIGPAIR_RESULT}`,
    status: '0',
  },
  {
    name: 'a whole dialogue typed before the program first reads: each line after the prompt that asked for it',
    program: 'eigpair',
    fresh: 'none',
    steps: [['burst', [['dictate', '2'], ['enter'], ['dictate', '1 -2'], ['enter'], ['dictate', '2 1'], ['enter']]]],
    screen: '$ eigpair\nplease input matrix size n:\n2\nPlease input the 1 row\n1 -2\nPlease input the 2 row\n2 1\n' +
      `${EIGPAIR_RESULT}${ENDED(0)}`,
    stdout: `please input matrix size n:\nPlease input the 1 row\nPlease input the 2 row\n${EIGPAIR_RESULT}`,
    status: '0',
  },
  {
    name: 'quadpanel: no prompt, one number after the third',
    program: 'quadpanel',
    steps: [['wait', '$ quadpanel'], ['type', '4\n'], ['wait', '$ quadpanel\n4'], ['type', '-1 1\n']],
    screen: `-1 1\n6.283220\n${ENDED(0)}`,
    stdout: '6.283220',
    status: '0',
  },
  {
    name: 'Backspace mends a typing mistake',
    program: 'rootstep',
    steps: [['wait', 'input x0 x1 epsi'], ['type', '1.55'], ['press', 'Backspace'], ['type', ' 2 0.0001\n']],
    screen: `input x0 x1 epsi\n1.5 2 0.0001\n${ROOT_LINES}${ENDED(0)}`,
    stdout: ROOTSTEP_OUT,
    status: '0',
  },
  {
    name: 'Ctrl-U erases the line',
    program: 'rootstep',
    steps: [['wait', 'input x0 x1 epsi'], ['type', '9 9 9'], ['press', 'Control+U'], ['type', '1.5 2 0.0001\n']],
    screen: `input x0 x1 epsi\n1.5 2 0.0001\n${ROOT_LINES}${ENDED(0)}`,
    stdout: ROOTSTEP_OUT,
    status: '0',
  },
  {
    name: 'Ctrl-D at the start of a line ends the input',
    program: 'rootstep',
    steps: [['wait', 'input x0 x1 epsi'], ['press', 'Control+D']],
    screen: 'input x0 x1 epsi\nrootstep: expected three numbers: the starting points x0 and x1, then the tolerance epsi\n' +
      ENDED(1),
    stdout: 'input x0 x1 epsi\n',
    status: '1',
  },
  {
    name: 'Ctrl-D in the middle of a line sends it without a line end; a second ends the input',
    program: 'rootstep',
    steps: [['wait', 'input x0 x1 epsi'], ['type', '1.5 2 0.0001'], ['press', 'Control+D'],
      ['wait', 'input x0 x1 epsi\n1.5 2 0.0001'], ['press', 'Control+D']],
    screen: `input x0 x1 epsi\n1.5 2 0.0001${ROOT_LINES}${ENDED(0)}`,
    stdout: ROOTSTEP_OUT,
    status: '0',
  },
  {
    name: 'Ctrl-C stops the program',
    program: 'rootstep',
    steps: [['wait', 'input x0 x1 epsi'], ['type', '1.5'], ['press', 'Control+C']],
    screen: `input x0 x1 epsi\n1.5^C\n${ENDED(130)}`,
    stdout: 'input x0 x1 epsi\n',
    status: '130',
  },
  {
    name: 'Enter when nothing runs starts the program again',
    program: 'rootstep',
    fresh: 'none',
    steps: [['press', 'Enter'], ['wait', `${ENDED(130)}\n$ rootstep\ninput x0 x1 epsi`], ['type', '1.5 2 0.0001\n']],
    screen: `input x0 x1 epsi\n1.5 2 0.0001\n${ROOT_LINES}${ENDED(0)}`,
    stdout: ROOTSTEP_OUT,
    status: '0',
  },
  {
    name: 'an arrow key goes into the line, and the program says why the number is refused',
    program: 'rootstep',
    fresh: 'again',
    steps: [['wait', 'input x0 x1 epsi'], ['type', '1.5 2 0.0001'], ['press', 'ArrowLeft'], ['press', 'Enter']],
    screen: 'input x0 x1 epsi\n1.5 2 0.0001^[[D\nrootstep: the tolerance epsi must be a number, not "0.0001\\x1b[D"; ' +
      `arrow keys do not edit here; use Backspace\n${ENDED(1)}`,
    stdout: 'input x0 x1 epsi\n',
    status: '1',
  },
  {
    name: 'keys typed when nothing runs go to the program, started again',
    program: 'rootstep',
    fresh: 'none',
    steps: [['type', '1.5 2 0.0001\n']],
    screen: `$ rootstep\ninput x0 x1 epsi\n1.5 2 0.0001\n${ROOT_LINES}${ENDED(0)}`,
    stdout: ROOTSTEP_OUT,
    status: '0',
  },
  {
    name: 'Ctrl-D when nothing runs starts nothing',
    program: 'rootstep',
    fresh: 'none',
    steps: [['press', 'Control+D'], ['sleep', 600]],
    screen: `${ROOT_LINES}${ENDED(0)}`,
    stdout: ROOTSTEP_OUT,
    status: '0',
  },
  {
    name: 'keys typed at once after the key that started the run follow it, before the program first reads',
    program: 'rootstep',
    fresh: 'none',
    steps: [['burst', [['key', 'ArrowUp'], ['dictate', '1.5 2 0.0001'], ['enter']]]],
    screen: 'input x0 x1 epsi\n^[[A1.5 2 0.0001\nrootstep: the starting point x0 must be a number, not "\\x1b[A1.5"; ' +
      `arrow keys do not edit here; use Backspace\n${ENDED(1)}`,
    stdout: 'input x0 x1 epsi\n',
    status: '1',
  },
  {
    name: 'Backspace erases both columns of a control character\'s ^X',
    program: 'rootstep',
    steps: [['wait', 'input x0 x1 epsi'], ['type', '1.5'], ['press', 'Control+X'], ['wait', '1.5^X'],
      ['press', 'Backspace'], ['type', ' 2 0.0001\n']],
    screen: `input x0 x1 epsi\n1.5 2 0.0001\n${ROOT_LINES}${ENDED(0)}`,
    stdout: ROOTSTEP_OUT,
    status: '0',
  },
  {
    name: 'Ctrl-U erases every column of a line with control characters',
    program: 'rootstep',
    steps: [['wait', 'input x0 x1 epsi'], ['type', '9'], ['press', 'Control+X'], ['press', 'ArrowLeft'],
      ['wait', '9^X^[[D'], ['press', 'Control+U'], ['type', '1.5 2 0.0001\n']],
    screen: `input x0 x1 epsi\n1.5 2 0.0001\n${ROOT_LINES}${ENDED(0)}`,
    stdout: ROOTSTEP_OUT,
    status: '0',
  },
];

// Starts `program` afresh at the terminal, with the arguments `args`, as a
// user does: by typing the arguments (a change of them starts the program
// again), by choosing the program, or else with Stop and "Run again". The
// terminal then has the keyboard.
export async function startAtTerminal(page, program, args = '') {
  let started = false;
  if (await page.evaluate(() => document.getElementById('args').value) !== args) {
    await page.click('#args');
    await page.press('Control+A');
    await page.press('Backspace');
    if (args !== '') {
      await page.type(args);
    }
    await page.press('Enter');
    started = true;
  }
  if (await page.evaluate(() => document.querySelector('input[name="program"]:checked').value) !== program) {
    await page.click(`input[name="program"][value="${program}"]`);
    started = true;
  }
  if (!started) {
    if (await page.evaluate(() => !document.getElementById('stop').hidden)) {
      await page.click('#stop');
    }
    await page.click('#again');
  }
}

// Types `text`, a line end being Enter.
async function typeLines(page, text) {
  const parts = text.split('\n');
  for (let i = 0; i < parts.length; i++) {
    if (parts[i] !== '') {
      await page.type(parts[i]);
    }
    if (i < parts.length - 1) {
      await page.press('Enter');
    }
  }
}

export async function keys(page, check, { base }) {
  await page.goto(base); // the first case types on the page as it opens
  for (const c of CASES) {
    if (c.fresh !== 'none') {
      await startAtTerminal(page, c.program);
    }
    let waited = true;
    for (const [kind, text] of c.steps) {
      if (kind === 'wait') {
        // The text is there, and stays the last thing on the screen while
        // the program waits: nothing more appears, and it has not ended.
        const there = await screenEndsWith(page, text);
        await new Promise((resolve) => setTimeout(resolve, 150));
        const { status } = await streams(page);
        waited = there && (await screenEndsWith(page, text, 500)) && status === '';
        if (!waited) {
          check(false, async () => `keys "${c.name}": the screen did not end with ${JSON.stringify(text)} while the ` +
            `program waited; it shows ${JSON.stringify(await screen(page))} (status "${status}")`);
          break;
        }
      } else if (kind === 'type') {
        await typeLines(page, text);
      } else if (kind === 'sleep') {
        await new Promise((resolve) => setTimeout(resolve, text));
      } else if (kind === 'burst') {
        await page.evaluate(inPage, text, -1);
      } else {
        await page.press(text);
      }
    }
    if (!waited) {
      continue;
    }
    await waitForStatus(page, 15000).catch(() => {});
    const got = await streams(page);
    const shown = await screenEndsWith(page, c.screen, 5000);
    check(shown, async () => `keys "${c.name}": the screen does not end with ${JSON.stringify(c.screen)}: ` +
      JSON.stringify(await screen(page)));
    check(got.stdout === c.stdout && got.status === c.status,
      `keys "${c.name}": standard output ${JSON.stringify(got.stdout)} and status "${got.status}", expected ` +
      `${JSON.stringify(c.stdout)} and "${c.status}"`);
  }
  return CASES.length;
}
