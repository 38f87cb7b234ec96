// The page as a user sees it, as tables of cases: share links, which
// stream each byte is shown in and in what order, when #status is set, the
// exit status and the terminal's line for each kind of end, the examples'
// wiring, the plot of each program, the layout at desktop and phone size,
// and what the page says when it cannot load a program or the plot library.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { ROOT, PROGRAMS, copyToClipboard, linkFor, loaded, runLinks, screen, screenEndsWith, streams, toTerminal,
  waitForStatus } from './harness.mjs';
import { startAtTerminal } from './keys.mjs';

const golden = (name) => readFileSync(path.join(ROOT, 'tests', name), 'utf8');
const ROOTSTEP = 'input x0 x1 epsi\nthe solution is 1.879385 \nthe steps used are 5 \n';
const EIGPAIR_2X2 = 'please input matrix size n:\nPlease input the 1 row\nPlease input the 2 row\n' +
  'Eigenvalue: 1.000000 + i2.000000\nThe eigenvalue is:\n-0.734601 + i*-1.000000 \n-1.000000 + i*0.734601 \n';
const ENDED = (status) => `[exit status ${status}; press Enter to run again]`;

const field = (page, id) => page.evaluate((i) => document.getElementById(i).value, id);
const chosen = (page) => page.evaluate(() => document.querySelector('input[name="program"]:checked').value);
const text = (page, id) => page.evaluate((i) => document.getElementById(i).textContent, id);
const hidden = (page, id) => page.evaluate((i) => document.getElementById(i).hidden, id);

// A first visit: the files it loads are the ones the build counts, all from
// the site; the default program is running at the terminal with its prompt
// showing and the keyboard in the terminal; nothing has ended yet.
export async function firstVisit(page, check, { base, counted }) {
  const origin = new URL(base).origin;
  await page.goto(base);
  await page.waitFor(() => document.querySelector('#terminal .xterm-rows') !== null);
  check(await screenEndsWith(page, '$ eigpair\nplease input matrix size n:'),
    async () => `first visit: the terminal shows ${JSON.stringify(await screen(page))}, not eigpair's prompt`);
  check(await page.evaluate(() => document.activeElement?.closest('#terminal') !== null),
    'first visit: the keyboard is not in the terminal');
  check(await text(page, 'status') === '', 'first visit: #status is not empty while the program waits');
  check(!(await hidden(page, 'stop')), 'first visit: no Stop control while the program runs');
  const files = (await loaded(page)).map((url) => (url.startsWith(`${origin}/`) ? url.slice(origin.length + 1) : url));
  for (const name of files) {
    check(counted.includes(name), `first visit: it loads ${name}, which the build does not count`);
  }
  for (const name of counted) {
    check(name === 'index.html' || files.includes(name), `first visit: the build counts ${name}, which it does not load`);
  }
}

// Links, each opened in the tab that already shows the page.
const LINKS = [
  { name: 'the README\'s link', hash: 'program=rootstep&args=--trace&input=1.5%202%200.0001', program: 'rootstep',
    args: '--trace', input: '1.5 2 0.0001', stdout: ROOTSTEP, stderr: golden('rootstep/dialogues/option_trace.err') },
  { name: 'a + is a space', hash: 'program=rootstep&input=1.5+2+0.0001', program: 'rootstep', args: '',
    input: '1.5 2 0.0001', stdout: ROOTSTEP },
  { name: '%2B is a +', hash: 'program=rootstep&input=%2B1.5%202%200.0001', program: 'rootstep', args: '',
    input: '+1.5 2 0.0001', stdout: ROOTSTEP },
  { name: '& and = escaped in the input', hash: 'program=rootstep&input=1%262%3D3', program: 'rootstep', args: '',
    input: '1&2=3', stdout: 'input x0 x1 epsi\n',
    stderr: 'rootstep: the starting point x0 must be a number, not "1&2=3"\n' },
  { name: 'a bare = inside a value', hash: 'program=rootstep&input=1=2', program: 'rootstep', args: '', input: '1=2',
    stdout: 'input x0 x1 epsi\n', stderr: 'rootstep: the starting point x0 must be a number, not "1=2"\n' },
  { name: 'line ends', hash: 'program=eigpair&input=2%0A1%20-2%0A2%201%0A', program: 'eigpair', args: '',
    input: '2\n1 -2\n2 1\n', stdout: EIGPAIR_2X2 },
  { name: 'spaces in the arguments', hash: 'program=quadpanel&args=--trace%20--&input=4%20-1%201', program: 'quadpanel',
    args: '--trace --', input: '4 -1 1', stdout: '6.283220' },
  { name: 'non-ASCII text', hash: 'program=rootstep&input=%E2%88%921.5%202%200.0001', program: 'rootstep', args: '',
    input: '\u22121.5 2 0.0001', stdout: 'input x0 x1 epsi\n',
    stderr: 'rootstep: the starting point x0 must be a number, not "<U+2212>1.5"; U+2212 is a Unicode minus or ' +
      'dash: type the ASCII \'-\'\n' },
  { name: 'bytes that are not UTF-8', hash: 'program=quadpanel&input=%FF%FE4%00', program: 'quadpanel', args: '',
    stdout: '', stderr: 'quadpanel: the input is UTF-16 text; save it as plain text\n' },
];

// Links the page cannot follow: it says so and lists the programs.
const BAD_LINKS = [
  { hash: 'program=rootsetp&input=1%202%203', says: 'the link names no program "rootsetp"' },
  { hash: 'program=rootstep&input=%ZZ', says: 'the link cannot be decoded' },
  { hash: 'args=--trace', says: 'the link names no program' },
];

export async function links(page, check, { base }) {
  const results = await runLinks(page, LINKS.map((l) => l.hash));
  for (const [index, l] of LINKS.entries()) {
    const got = results[index];
    check(got.stdout === l.stdout && got.stderr === (l.stderr ?? got.stderr),
      `link "${l.name}": ${JSON.stringify(got)}`);
  }
  // Each link fills in the page: checked one at a time.
  for (const l of LINKS.filter((x) => x.input !== undefined)) {
    await runLinks(page, [l.hash]);
    const filled = { program: await chosen(page), args: await field(page, 'args'), input: await field(page, 'input') };
    check(filled.program === l.program && filled.args === l.args && filled.input === l.input,
      `link "${l.name}" filled in ${JSON.stringify(filled)}`);
    // "Copy link to this run" gives the link back.
    await page.click('#copy-link');
    const copied = await field(page, 'link');
    check(copied === linkFor(base, { program: l.program, args: l.args, input: Buffer.from(l.input) }),
      `link "${l.name}": "Copy link" gave ${copied}`);
  }
  for (const bad of BAD_LINKS) {
    await page.evaluate((hash) => {
      location.hash = hash;
    }, bad.hash);
    await page.waitFor(() => !document.getElementById('notice').hidden, null, 5000).catch(() => {});
    const notice = await text(page, 'notice');
    check(notice.includes(bad.says) && notice.includes('eigpair, quadpanel, rootstep'),
      `bad link ${bad.hash}: the page says ${JSON.stringify(notice)}`);
  }
  // An anchor within the page is no link: no notice.
  await page.evaluate(() => {
    location.hash = '#iteration';
  });
  await startAtTerminal(page, 'rootstep');
  check(await hidden(page, 'notice'), 'an anchor within the page is taken for a link');
  return LINKS.length + BAD_LINKS.length;
}

// Standard output and standard error each in its own box and in the order
// written on the terminal; a trace is ordinary text, the program's messages
// stand out, in the terminal and in the streams' boxes.
export async function streamsShown(page, check) {
  const [traced] = await runLinks(page, ['program=rootstep&args=--trace&input=1.5%202%200.0001']);
  check(traced.stdout === ROOTSTEP && traced.stderr === golden('rootstep/dialogues/option_trace.err'),
    `streams: a --trace run shows ${JSON.stringify(traced)}`);
  await screenEndsWith(page, ENDED(0)); // the terminal draws when the browser next paints
  const order = (await screen(page)).replace(/\s+/g, ' ');
  const at = ['input x0 x1 epsi', '1.5 2 0.0001', '# step', '5 1.8793807', 'the solution is 1.879385', ENDED(0)]
    .map((part) => order.lastIndexOf(part));
  check(at.every((position, i) => position >= 0 && (i === 0 || position > at[i - 1])),
    `streams: the terminal shows the run out of order: ${order.slice(-700)}`);
  // The rows of the last run: those after the last command line.
  const colours = () => page.evaluate(() => ({
    messages: document.querySelectorAll('#stderr .message').length,
    redRows: [...document.querySelectorAll('#terminal .xterm-rows > div')]
      .reduce((run, row) => (row.textContent.startsWith('$ ') ? [] : [...run, row]), [])
      .filter((row) => row.querySelector('[class*="xterm-fg-1"], [class*="xterm-fg-9"]'))
      .map((row) => row.textContent.trim()),
    stderrColour: getComputedStyle(document.getElementById('stderr')).color,
    inkColour: getComputedStyle(document.getElementById('stdout')).color,
  }));
  const trace = await colours();
  check(trace.messages === 0 && trace.redRows.length === 0 && trace.stderrColour === trace.inkColour,
    `streams: a trace is shown as an error: ${JSON.stringify(trace)}`);
  const [refused] = await runLinks(page, ['program=rootstep&input=1.5%202%20x']);
  const message = 'rootstep: the tolerance epsi must be a number, not "x"';
  check(refused.stdout === 'input x0 x1 epsi\n' && refused.stderr === `${message}\n` && refused.status === '1',
    `streams: an error run shows ${JSON.stringify(refused)}`);
  await screenEndsWith(page, ENDED(1));
  const error = await colours();
  check(error.messages === 1 && error.redRows.some((row) => row.replace(/\s/g, '') === message.replace(/\s/g, '')),
    `streams: the program's message does not stand out: ${JSON.stringify(error)}`);
}

// #status is set once a run has ended, with both streams complete: the
// streams as they were at that moment are the final ones.
export async function statusTiming(page, check) {
  await page.evaluate(() => {
    window.numexSeen = null;
    const status = document.getElementById('status');
    new MutationObserver(() => {
      if (status.textContent !== '' && window.numexSeen === null) {
        window.numexSeen = { stdout: document.getElementById('stdout').textContent,
          stderr: document.getElementById('stderr').textContent };
      }
    }).observe(status, { childList: true, characterData: true, subtree: true });
  });
  const [run] = await runLinks(page, ['program=quadpanel&args=--trace&input=100%20-1%201']);
  const seen = await page.evaluate(() => window.numexSeen);
  check(seen && seen.stdout === run.stdout && seen.stderr === run.stderr && run.stdout === '6.283185',
    `#status was set before the streams were complete: ${JSON.stringify(seen).slice(0, 300)}`);
}

// Each kind of end: the exit status shown and the terminal's line for it.
export async function exitStatuses(page, check) {
  const cases = [
    { name: 'a run that completes', hash: 'program=rootstep&input=1.5%202%200.0001', status: '0' },
    { name: 'input that is not a number', hash: 'program=rootstep&input=1.5%202%20x', status: '1' },
    { name: 'an unknown option', hash: 'program=rootstep&args=--bogus', status: '2',
      stderr: 'rootstep: unknown option \'--bogus\'; try \'rootstep --help\'\n' },
  ];
  for (const c of cases) {
    const [got] = await runLinks(page, [c.hash]);
    check(got.status === c.status && (c.stderr === undefined || got.stderr === c.stderr),
      `exit status of ${c.name}: ${JSON.stringify(got)}`);
    check(await screenEndsWith(page, ENDED(c.status), 3000),
      async () => `exit status of ${c.name}: the terminal ends ${JSON.stringify((await screen(page)).slice(-200))}`);
  }
  // Stop, while the program waits for input.
  await startAtTerminal(page, 'rootstep');
  await screenEndsWith(page, 'input x0 x1 epsi');
  check(!(await hidden(page, 'stop')), 'no Stop control while the program runs');
  await page.click('#stop');
  check(await text(page, 'status') === '130' && await screenEndsWith(page, ENDED(130), 3000) &&
    await hidden(page, 'stop'), 'Stop: not exit status 130, or the Stop control stays');
  return cases.length + 1;
}

// What a program cannot load, or the plot library, makes the page say; a
// load that failed is tried again at the next run.
export async function loadFailures(page, check, { server, base }) {
  await page.goto(base);
  await screenEndsWith(page, 'please input matrix size n:');
  server.refuse(/quadpanel\.wasm$/);
  await page.click('input[name="program"][value="quadpanel"]');
  await waitForStatus(page, 15000).catch(() => {});
  const notice = await text(page, 'notice');
  check(await text(page, 'status') === 'not run' && notice.startsWith('quadpanel could not be loaded') &&
    notice.includes('Reload the page when you are connected again') && notice.includes('one-file page'),
  `a program that cannot be loaded: status "${await text(page, 'status')}", the page says ${JSON.stringify(notice)}`);
  check(await screenEndsWith(page, `${notice}]`, 3000),
    async () => `a program that cannot be loaded: the terminal ends ${JSON.stringify((await screen(page)).slice(-300))}`);
  server.refuse(null);
  // A site that lacks a program's file: the server's answer is what the page says.
  server.missing(/rootstep\.wasm$/);
  await page.click('input[name="program"][value="rootstep"]');
  await waitForStatus(page, 15000).catch(() => {});
  const lacking = await text(page, 'notice');
  check(await text(page, 'status') === 'not run' &&
    lacking.startsWith('rootstep could not be loaded (the server answered 404 for programs/rootstep.wasm)'),
  `a program the site lacks: status "${await text(page, 'status')}", the page says ${JSON.stringify(lacking)}`);
  server.missing(null);
  await page.click('input[name="program"][value="quadpanel"]');
  await screenEndsWith(page, '$ quadpanel');
  await screenEndsWith(page, '$ quadpanel');
  await page.type('4 -1 1');
  await page.press('Enter');
  await waitForStatus(page, 15000).catch(() => {});
  const again = await streams(page);
  check(again.stdout === '6.283220' && await hidden(page, 'notice'),
    `a program whose load failed is not loaded at the next run: ${JSON.stringify(again)}`);
  // The plot library.
  server.refuse(/^chunks\//);
  await runLinks(page, ['program=rootstep&args=--trace&input=1.5%202%200.0001']);
  await page.waitFor(() => document.getElementById('plot-note').textContent !== '', null, 10000).catch(() => {});
  const plot = await text(page, 'plot');
  check(plot.startsWith('The plot could not be drawn: the plot library could not be loaded') &&
    plot.includes('Reload the page'), `a plot library that cannot be loaded: the plot says ${JSON.stringify(plot)}`);
  server.refuse(null);
  // The teachers' section's code: the section says so, under what it is for.
  server.refuse(/^chunks\/teacher-/);
  await page.evaluate(() => {
    document.getElementById('exercises').open = true;
  });
  await page.waitFor(() => !document.getElementById('exercises-failure').hidden, null, 10000).catch(() => {});
  const failed = await text(page, 'exercises-failure');
  check(failed.startsWith('The section could not be loaded.') && failed.includes('Reload the page') &&
    await page.evaluate(() => document.querySelector('#exercises-body .hint')?.textContent.startsWith('For a teacher')),
  `a teachers' section that cannot be loaded says ${JSON.stringify(failed)}`);
  server.refuse(null);
  // At its bookmark the section is open as the page is read, before the
  // page's script has come: the first paint shows it, even with the script
  // held back.
  server.refuse(/^numex\.js$/);
  await page.goto('about:blank');
  await page.goto(`${base}#exercises`);
  await page.waitFor(() => document.readyState === 'complete', null, 10000).catch(() => {});
  const early = await page.evaluate(() => document.getElementById('exercises').open);
  server.refuse(null);
  check(early, 'index.html#exercises opens the teachers\' section only once the page\'s script has come');
}

// The examples, one after another and across a change of program: each
// fills in its program, arguments and input and runs them.
const EXAMPLES = [
  { program: 'eigpair', title: 'The example matrix', args: '', input: '3\n5 -6 6\n-6 5 -9\n-6 6 -7\n',
    stdout: 'Eigenvalue: 2.000000 + i3.000000' },
  { program: 'eigpair', title: 'Planted pair, fast', args: '--trace', input: '3\n9 -8 10\n-6 7 -10\n-8 8 -9\n',
    stdout: 'Eigenvalue: 3.000000 + i4.000000' },
  { program: 'eigpair', title: 'Real eigenvalues', args: '', input: '2\n2 0\n0 1\n', stdout: 'Eigenvalue: 1.500000 + inan' },
  { program: 'rootstep', title: 'The largest root', args: '--trace', input: '1.5 2 0.0001\n',
    stdout: 'the solution is 1.879385 \nthe steps used are 5 \n' },
  { program: 'rootstep', title: 'The middle root', args: '', input: '0 1 1e-6\n',
    stdout: 'the solution is -0.347296 \nthe steps used are 6 \n' },
  { program: 'quadpanel', title: 'Not the integral', args: '', input: '4 0 1\n', stdout: '5.746254' },
  { program: 'quadpanel', title: 'Four panels', args: '', input: '4\n-1 1\n', stdout: '6.283220' },
  { program: 'quadpanel', title: 'The nodes of 7 panels', args: '--trace', input: '7 -1 1\n', stdout: '6.283186' },
  { program: 'quadpanel', title: 'Panel count sweep', args: '', input: '64 -1 1\n', stdout: '6.283185' },
];

const listed = (page) => page.evaluate(() => [...document.querySelectorAll('#examples button')]
  .map((button) => button.textContent));

export async function examples(page, check, { base }) {
  // A run from a link leaves its bytes as the input: an example replaces them.
  await page.goto(`${base}?examples#program=eigpair&input=1%0A5%0A`);
  await waitForStatus(page);
  for (const e of EXAMPLES) {
    if (await chosen(page) !== e.program) {
      await page.click(`input[name="program"][value="${e.program}"]`);
      // The program's own examples replace the last one's.
      const others = EXAMPLES.filter((x) => x.program !== e.program).map((x) => x.title);
      const titles = await listed(page);
      check(!titles.some((title) => others.includes(title)) && new Set(titles).size === titles.length,
        `examples of ${e.program}: the list is ${JSON.stringify(titles)}`);
    }
    if (e.title === 'Panel count sweep') {
      // Each run of the sweep is shown ending, one after another.
      await page.evaluate(() => {
        window.numexStatuses = [];
        const status = document.getElementById('status');
        new MutationObserver(() => status.textContent !== '' && window.numexStatuses.push(status.textContent))
          .observe(status, { childList: true, characterData: true, subtree: true });
      });
    }
    const index = await page.evaluate((title) => [...document.querySelectorAll('#examples button')]
      .findIndex((button) => button.textContent === title), e.title);
    if (!check(index >= 0, `example "${e.title}" is not listed under ${e.program}`)) {
      continue;
    }
    // A traced run's plot is drawn after its status is shown (its code loads
    // first), and it moves the examples below it: the next click waits for it.
    await page.evaluate(() => {
      document.getElementById('plot-note').textContent = '';
    });
    await page.click(`#examples li:nth-child(${index + 1}) button`);
    if (e.title === 'Panel count sweep') {
      await page.waitFor(() => document.getElementById('plot-note').textContent.startsWith('Each point'), null, 30000)
        .catch(() => {});
      // Seven runs, m = 1, 2, …, 64, each ended with status 0; the error of the
      // last against the integral's exact value 2π (quadpanel prints 6.283185).
      const sweep = await page.evaluate(() => ({ statuses: window.numexStatuses,
        legend: [...document.querySelectorAll('#legend li')].map((item) => item.textContent) }));
      check(JSON.stringify(sweep.statuses) === JSON.stringify(Array(7).fill('0')) &&
        sweep.legend[0] === `|printed − 2π| = ${figure(Math.abs(6.283185 - 2 * Math.PI))} at m 64`,
      `the panel count sweep: ${JSON.stringify(sweep)}`);
    }
    await waitForStatus(page, 15000).catch(() => {});
    if (e.args === '--trace') {
      await page.waitFor(() => document.getElementById('plot-note').textContent !== '', null, 15000).catch(() => {});
    }
    const got = await streams(page);
    const filled = { program: await chosen(page), args: await field(page, 'args'), input: await field(page, 'input') };
    check(filled.program === e.program && filled.args === e.args && filled.input === e.input,
      `example "${e.title}" filled in ${JSON.stringify(filled)}`);
    // The program ran with the arguments: a trace on standard error exactly
    // when --trace was given.
    check(got.status === '0' && got.stdout.includes(e.stdout) && got.stderr.startsWith('#') === (e.args === '--trace'),
      `example "${e.title}": ${JSON.stringify(got).slice(0, 300)}`);
  }
  return EXAMPLES.length;
}

// The series each program's plot shows, with their last values in the
// legend, checked against the trace the page shows.
function figure(value) {
  if (value === 0 || (Math.abs(value) >= 1e-3 && Math.abs(value) < 1e4)) {
    return String(Number(value.toPrecision(4)));
  }
  const [mantissa, exponent] = value.toExponential(3).split('e');
  const superscript = (k) => [...String(k)].map((c) => '⁻⁰¹²³⁴⁵⁶⁷⁸⁹'['-0123456789'.indexOf(c)]).join('');
  return `${Number(mantissa)} × 10${superscript(Number(exponent))}`;
}

const rows = (trace) => trace.split('\n').filter((l) => l.trim() !== '' && !l.startsWith('#'))
  .map((l) => l.trim().split(/\s+/).map(Number));

const PLOTS = [
  { hash: 'program=rootstep&args=--trace&input=1.5%202%200.0001', title: 'rootstep: the secant steps',
    legend: (r) => [`|correction| = ${figure(Math.abs(r.at(-1)[3]))} at step ${r.at(-1)[0]}`,
      `|f(iterate)| = ${figure(Math.abs(r.at(-1)[2]))} at step ${r.at(-1)[0]}`] },
  { hash: 'program=eigpair&args=--trace&input=3%0A9%20-8%2010%0A-6%207%20-10%0A-8%208%20-9%0A',
    title: 'eigpair: change of the estimate from one fit to the next',
    legend: (r) => [`|λ(k) − λ(k−1)| = ${figure(Math.hypot(r.at(-1)[4] - r.at(-2)[4], r.at(-1)[5] - r.at(-2)[5]))} ` +
      `at iteration ${r.at(-1)[0]}`] },
  { hash: 'program=quadpanel&args=--trace&input=7%20-1%201', title: 'quadpanel: the integrand at the Gauss nodes',
    legend: (r) => ['4/(t² + 1), the integrand', `f at the nodes: ${2 * r.length} nodes of ${r.length} panels`] },
];

export async function plots(page, check) {
  // A run that fails draws no plot, even with --trace: its trace is not the iteration's.
  for (const hash of ['program=rootstep&args=--trace&input=1.5%202%20x', 'program=rootstep&args=--trace%20--bogus&input=']) {
    await runLinks(page, ['program=rootstep&args=--trace&input=1.5%202%200.0001']);
    const [failed] = await runLinks(page, [hash]);
    await new Promise((resolve) => setTimeout(resolve, 300));
    check(failed.status !== '0' && await hidden(page, 'iteration') && await hidden(page, 'to-plot'),
      `plot after the failed run #${hash} (status ${failed.status}): the iteration's section is shown`);
  }
  for (const p of PLOTS) {
    const [run] = await runLinks(page, [p.hash]);
    await page.waitFor(() => document.getElementById('plot-note').textContent !== '', null, 10000).catch(() => {});
    const shown = await page.evaluate(() => ({
      items: [...document.querySelectorAll('#legend li')].map((item) => item.textContent),
      label: document.getElementById('plot').getAttribute('aria-label'),
      canvas: document.querySelector('#plot canvas') !== null,
      visible: !document.getElementById('iteration').hidden,
    }));
    const expected = p.legend(rows(run.stderr));
    check(shown.canvas && shown.visible && JSON.stringify(shown.items) === JSON.stringify(expected) &&
      shown.label.startsWith(`Plot: ${p.title}.`), `plot of ${p.hash}: ${JSON.stringify(shown)}, expected ${JSON.stringify(expected)}`);
  }
  return PLOTS.length;
}

function inView(page, id) {
  return page.evaluate((i) => {
    const box = document.getElementById(i).getBoundingClientRect();
    return !document.getElementById(i).hidden && box.height > 0 && box.top >= 0 && box.top < innerHeight - 40;
  }, id);
}

// After a --trace run the plot is in view, or one control away; a wide
// table scrolls sideways instead of wrapping, in the terminal and the
// streams' boxes, and the page itself is never wider than the screen.
// Screenshots of both sizes go to `out` for a person to look at.
export async function layout(page, check, { base, out, engine }) {
  const sizes = [['desktop', { width: 1280, height: 800 }], ['phone', { width: 390, height: 844 }]];
  for (const [name, size] of sizes) {
    await page.viewport(size);
    // Every line fits: no line says the terminal is wider than its box.
    await page.goto(`${base}?${name}-narrow#program=rootstep&input=1.5%202%200.0001`);
    await waitForStatus(page);
    await new Promise((resolve) => setTimeout(resolve, 300));
    const fits = await page.evaluate(() => ({ hint: !document.getElementById('wide-hint').hidden,
      wider: document.getElementById('terminal').scrollWidth > document.querySelector('.terminal-frame').clientWidth }));
    check(!fits.hint && !fits.wider, `${name}: with every line fitting, ${JSON.stringify(fits)}`);
    const inner = await page.evaluate(() => [innerWidth, innerHeight]);
    if (inner[0] !== size.width) {
      console.log(`${engine} ${name}: the narrowest window the engine gives is ${inner[0]}x${inner[1]}`);
    }
    // A fresh load at this size (the query makes it a new address), as opening the link does.
    await page.goto(`${base}?${name}#program=eigpair&args=--trace&input=3%0A9%20-8%2010%0A-6%207%20-10%0A-8%208%20-9%0A`);
    await waitForStatus(page);
    await page.waitFor(() => document.querySelector('#plot canvas') !== null, null, 10000).catch(() => {});
    await new Promise((resolve) => setTimeout(resolve, 300));
    if (out) {
      await page.screenshot(path.join(out, `${engine}-${name}.png`));
    }
    const plotShown = await inView(page, 'plot');
    const control = await inView(page, 'to-plot');
    check(plotShown || control, `${name}: after a --trace run neither the plot nor "See the plot" is in view`);
    if (!plotShown && control) {
      await page.click('#to-plot');
      await new Promise((resolve) => setTimeout(resolve, 300));
      check(await inView(page, 'plot'), `${name}: "See the plot" does not bring the plot into view`);
      if (out) {
        await page.screenshot(path.join(out, `${engine}-${name}-plot.png`));
      }
    }
    const widths = await page.evaluate(() => {
      const rowsShown = [...document.querySelectorAll('#terminal .xterm-rows > div')].map((row) => row.textContent.trim());
      const lastRow = document.getElementById('stderr').textContent.split('\n').filter((l) => !l.startsWith('#'))
        .filter(Boolean).at(-1).trim();
      const stderr = document.getElementById('stderr');
      return {
        page: document.documentElement.scrollWidth - innerWidth,
        unwrapped: rowsShown.some((row) => row.replace(/\s+/g, ' ') === lastRow.replace(/\s+/g, ' ')),
        stderrScrolls: getComputedStyle(stderr).overflowX,
        frameScrolls: getComputedStyle(document.querySelector('.terminal-frame')).overflowX,
        // When the terminal is wider than its frame, a line under it says so.
        wideSaid: (document.getElementById('terminal').scrollWidth >
          document.querySelector('.terminal-frame').clientWidth) === !document.getElementById('wide-hint').hidden,
      };
    });
    check(widths.page <= 0, `${name}: the page is ${widths.page} px wider than the screen`);
    check(widths.unwrapped, `${name}: the terminal wraps the trace's last row`);
    check(widths.stderrScrolls === 'auto' && widths.frameScrolls === 'auto' && widths.wideSaid,
      `${name}: a wide table does not scroll sideways: ${JSON.stringify(widths)}`);
  }
  await page.viewport({ width: 1280, height: 800 });
}

// Every program's --help and --version through their buttons.
export async function optionButtons(page, check, { version }) {
  for (const program of PROGRAMS) {
    if (await chosen(page) !== program) {
      await page.click(`input[name="program"][value="${program}"]`);
    }
    for (const [button, file] of [['help', 'option_help.out'], ['version', 'option_version.out']]) {
      await page.click(`#${button}`);
      await waitForStatus(page);
      const got = await streams(page);
      const expected = golden(`${program}/dialogues/${file}`).replaceAll('@PROJECT_VERSION@', version);
      check(got.stdout === expected && got.stderr === '' && got.status === '0',
        `the ${button} button of ${program}: ${JSON.stringify(got).slice(0, 200)}`);
    }
  }
  return 2 * PROGRAMS.length;
}

// The site opened from disk: a browser that runs it shows the program's
// prompt; one that refuses its script says so, and names the one-file page
// in the same folder, which runs.
export async function siteFromDisk(page, check, { site, version }) {
  await page.goto(pathToFileURL(path.join(site, 'index.html')).href);
  await page.waitFor(() => document.querySelector('#terminal .xterm-rows') !== null ||
    !document.getElementById('notice').hidden, null, 10000).catch(() => {});
  const notice = await page.evaluate(() => (document.getElementById('notice').hidden ? null
    : document.getElementById('notice').textContent));
  if (notice === null) {
    check(await screenEndsWith(page, 'please input matrix size n:'),
      async () => `the site from disk shows neither its program nor a notice: ${JSON.stringify(await screen(page))}`);
    return 'runs';
  }
  const named = `numex-${version}.html`;
  check(notice.includes(`open ${named}, the one-file page, from the same folder`),
    `the site from disk says ${JSON.stringify(notice)}`);
  await page.goto(pathToFileURL(path.join(site, named)).href);
  await page.waitFor(() => document.querySelector('#terminal .xterm-rows') !== null, null, 10000).catch(() => {});
  check(await screenEndsWith(page, 'please input matrix size n:'), 'the one-file page that the site names does not run');
  return 'refused, and names the one-file page';
}

// A run whose input no link can carry (past Firefox's 1 MiB, the least of
// the engines' limits): "Copy link" and "Copy embed code" give the program
// waiting at the terminal, say so in words and offer the input as a file
// (the page's policy lets no script read the file back: its size is what
// the page says); a run just under the limit keeps its input in the link.
export async function longLinks(page, check, { base }) {
  const cases = [
    { name: 'over the limit', spaces: 400000, fits: false },
    { name: 'under the limit', spaces: 300000, fits: true },
  ];
  for (const c of cases) {
    await page.goto(`${base}?long-${c.spaces}`);
    await screenEndsWith(page, 'please input matrix size n:');
    const input = `1 2 0.001\n${' '.repeat(c.spaces)}\n`;
    await page.evaluate((program, text) => {
      document.querySelector(`input[name="program"][value="${program}"]`).click();
      document.getElementById('whole').open = true;
      const box = document.getElementById('input');
      box.value = text;
      box.dispatchEvent(new Event('input', { bubbles: true }));
    }, 'rootstep', input);
    await page.click('#run');
    await waitForStatus(page);
    await page.click('#copy-link');
    await page.click('#copy-embed');
    const got = await page.evaluate(() => {
      const offer = document.getElementById('download-input');
      const notice = document.getElementById('notice');
      return {
        link: document.getElementById('link').value,
        embed: document.getElementById('embed').value,
        says: notice.hidden ? '' : notice.textContent,
        offered: offer.hidden ? null : offer.href.slice(0, 5),
        name: offer.download,
      };
    });
    const what = `a run of ${input.length} bytes (${c.name})`;
    if (c.fits) {
      check(got.link.includes('&input=1%202%200.001%0A%20') && got.link.length <= 1048576 && got.says === '' &&
        got.offered === null, `${what}: ${JSON.stringify({ ...got, link: got.link.length, embed: got.embed.length })}`);
    } else {
      check(got.link.endsWith('#program=rootstep') && got.embed.includes('#program=rootstep"') &&
        got.says.includes(`input, ${input.length} bytes, makes a link longer than 1048576 characters`) &&
        got.offered === 'blob:' && got.name === 'rootstep-input.txt',
      `${what}: ${JSON.stringify({ ...got, link: got.link.slice(-60), embed: got.embed.slice(0, 200) })}`);
    }
  }
  await page.goto(base); // the next test starts from a fresh page
  await screenEndsWith(page, 'please input matrix size n:');
  return cases.length;
}

// Pastes `text` into the terminal as a user does (copied from the input
// box with Ctrl+C, pasted with Ctrl+V), then types `after`, if any, at once.
async function pasteAtTerminal(page, text, after = '') {
  await copyToClipboard(page, text);
  await toTerminal(page);
  await page.press('Control+v');
  if (after !== '') {
    await page.type(after);
    await page.press('Enter');
  }
}

// From now on, the characters the page's script puts into the terminal's
// text field are counted in window.numexFieldSet.
const countFieldSets = (page) => page.evaluate(() => {
  const field = document.querySelector('#terminal textarea');
  const value = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value');
  window.numexFieldSet = 0;
  Object.defineProperty(field, 'value', {
    configurable: true,
    get() {
      return value.get.call(this);
    },
    set(text) {
      window.numexFieldSet += String(text).length;
      value.set.call(this, text);
    },
  });
});

// The widest row of the terminal's screen, in characters.
const widestRow = (page) => page.evaluate(() => Math.max(...[...document.querySelectorAll('#terminal .xterm-rows > div')]
  .map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd().length)));

// Pastes of megabytes at the terminal: taken a piece at a time, the pieces
// and the keys typed after them in order, the program's result the native
// one, and what it leaves unread gone with it; a line of a megabyte wraps at 256 columns instead of widening the
// terminal (every row of its scrollback would be as wide).
export async function largePastes(page, check, { base, engine }) {
  // WebKitGTK's driver moves a megabyte through the clipboard and the
  // engine's editor so slowly that a loaded machine has taken minutes for
  // these cases: it gets them at a tenth of the size. What a megabyte costs
  // the page is measured in Chromium and Firefox (bench/page_sizes.mjs).
  const size = engine === 'webkit' ? 0.1 : 1;
  const ROTATION = 'Eigenvalue: 1.000000 + i2.000000\nThe eigenvalue is:\n-0.734601 + i*-1.000000 \n' +
    '-1.000000 + i*0.734601 \n';
  // [[1, -2], [2, 1]] (eigenvalues 1 ± 2i) in the corner of a 330 x 330 zero matrix (1.3 MB; 104 x 104 in WebKit).
  const n = Math.round(330 * Math.sqrt(size));
  const rows = Array.from({ length: n }, (_, i) => Array.from({ length: n }, (_, j) =>
    ({ '0,0': '1.000000000', '0,1': '-2.00000000', '1,0': '2.000000000', '1,1': '1.000000000' }[`${i},${j}`] ??
      '0.000000000')).join(' '));
  const prompts = (count) => Array.from({ length: count }, (_, i) => `Please input the ${i + 1} row\n`).join('');
  const cases = [
    { name: 'a large matrix', program: 'eigpair', text: `${n}\n${rows.join('\n')}\n`,
      stdout: `please input matrix size n:\n${prompts(n)}${ROTATION}${'0.000000 + i*0.000000 \n'.repeat(n - 2)}` },
    { name: 'a large paste ending mid-line, then " 1" and Enter typed at once', program: 'eigpair',
      text: `2\n${`${' '.repeat(999)}\n`.repeat(1200 * size)}1 -2\n2`, after: ' 1',
      stdout: `please input matrix size n:\n${prompts(2)}${ROTATION}` },
    { name: 'a large paste of which the program reads the first line', program: 'rootstep',
      text: `1 2 0.001\n${`${' '.repeat(999)}\n`.repeat(1200 * size)}`,
      stdout: 'input x0 x1 epsi\nthe solution is 1.879385 \nthe steps used are 6 \n', ends: true },
    { name: 'one long line', program: 'rootstep', text: `1 2 0.001 ${'5 '.repeat(500000 * size)}\n`,
      stdout: 'input x0 x1 epsi\nthe solution is 1.879385 \nthe steps used are 6 \n', wraps: true, fieldUnset: true },
    { name: 'one long line without its end, then " 0.001" and Enter typed at once', program: 'rootstep',
      text: `1 2 ${' '.repeat(1200000 * size)}`, after: ' 0.001',
      stdout: 'input x0 x1 epsi\nthe solution is 1.879385 \nthe steps used are 6 \n' },
  ];
  // First (it fails soonest for a slip there): keys that come while a paste
  // is still being taken wait for it, on any
  // machine: the paste and the keys after it are given in one task of the
  // page, so that its pieces cannot all have been taken before the keys
  // come (typed by the driver after the paste, a loaded machine's page had
  // often taken every piece by then, and keys that overtook it went unseen).
  // In Chromium, which lets a page make a paste event that carries its text
  // (Firefox leaves a made event's clipboard empty, and WebKit's editor does
  // not take a made paste as one).
  await page.goto(`${base}?paste-then-keys#program=eigpair`);
  await screenEndsWith(page, 'please input matrix size n:');
  const made = engine === 'chromium' && await page.evaluate((text) => {
    const field = document.querySelector('#terminal textarea');
    field.focus();
    const clipboard = new DataTransfer();
    clipboard.setData('text/plain', text);
    const paste = new ClipboardEvent('paste', { clipboardData: clipboard, bubbles: true, cancelable: true });
    if (paste.clipboardData?.getData('text/plain') !== text) {
      return false;
    }
    field.dispatchEvent(paste);
    field.dispatchEvent(new InputEvent('beforeinput', { inputType: 'insertText', data: ' 1', bubbles: true,
      cancelable: true }));
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', keyCode: 13, bubbles: true,
      cancelable: true }));
    return true;
  }, cases[1].text);
  if (made) {
    // Keys that overtook the paste leave eigpair waiting for more input: the run does not end.
    await waitForStatus(page, 15000).catch(() => {});
    const overtaken = await streams(page);
    check(overtaken.stdout === cases[1].stdout && overtaken.status === '0', `keys given with a paste in one task: ` +
      `${JSON.stringify(overtaken.stdout.slice(-300))}, status ${overtaken.status}`);
  }
  for (const [index, c] of cases.entries()) {
    await page.goto(`${base}?paste-${index}#program=${c.program}`); // a fresh page, whatever the last link was
    await screenEndsWith(page, c.program === 'rootstep' ? 'input x0 x1 epsi' : 'please input matrix size n:');
    await countFieldSets(page);
    await pasteAtTerminal(page, c.text, c.after);
    await waitForStatus(page, 60000);
    const got = await streams(page);
    check(got.stdout === c.stdout && got.status === '0', `${c.name}: ${JSON.stringify(got.stdout.slice(-300))}, ` +
      `status ${got.status}`);
    if (c.ends) {
      // The rest of the paste goes with the run it was pasted into, as a
      // console drops what a program left unread: no run starts with it.
      const ended = '[exit status 0; press Enter to run again]';
      await screenEndsWith(page, ended, 20000);
      await new Promise((resolve) => setTimeout(resolve, 500));
      // Read once, not waited for: on a loaded machine one look at the
      // screen may take longer than a short wait allows.
      const now = (await screen(page)).replace(/\s+/g, '');
      check(now.endsWith(ended.replace(/\s+/g, '')) && (await streams(page)).status === '0', `${c.name}: the rest of the paste started another run: the screen ends ` +
        `${JSON.stringify((await screen(page)).slice(-200))}`);
    }
    if (c.fieldUnset) {
      // Between a paste's pieces the line is the line discipline's alone:
      // put into the text field after each piece, a line of megabytes cost
      // the engine's editor the whole line every time (one line of 4 MB:
      // 17 s and 1.2 GB in Chromium). A line the paste ends never goes there.
      const set = await page.evaluate(() => window.numexFieldSet);
      check(set < 1000, `${c.name}: ${set} characters were put into the terminal's text field while it was pasted`);
      // The widget's own live region (silent: the page announces output
      // itself) once took a copy of the line, set again at every frame,
      // once the widget had drawn it and its accessibility rows (at most a
      // second later) had caught up.
      await screenEndsWith(page, '[exit status 0; press Enter to run again]', 60000);
      await new Promise((resolve) => setTimeout(resolve, 2500));
      const copied = await page.evaluate(() => Object.getOwnPropertyDescriptor(Node.prototype, 'textContent').get
        .call(document.querySelector('#terminal .live-region')).length);
      check(copied < 1000, `${c.name}: the terminal's widget holds ${copied} characters in its live region`);
    }
    if (c.wraps) {
      const widest = await widestRow(page);
      check(widest > 200 && widest <= 256, `${c.name}: the widest row of the terminal is ${widest} characters, ` +
        'not wrapped at 256 columns');
    }
  }
  await page.goto(base); // the next test starts from a fresh page
  await screenEndsWith(page, 'please input matrix size n:');
  return cases.length + (made ? 1 : 0);
}
