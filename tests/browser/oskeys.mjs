// Typing through the operating system's own keyboard: the X server's test
// keyboard (XTEST, driven by xdotool) types into a real window of the
// engine on an X display, so that every key takes the way a keyboard's
// takes, through the X server, the toolkit and the engine's own editor,
// which the drivers' synthetic keys pass by. That is where WebKit's editor
// once turned a space before Enter into a no-break space, and lost a space
// that Backspace left at the end of the line.
//
//   xvfb-run node oskeys.mjs --engine chromium|firefox|webkit --site build/web/site
//        --modules build/web/npm/node_modules [--out build/browser] [--fail-fast 1]
//
// With --fail-fast (as the mutation tool runs it) the run ends at the first
// case that fails.
//
// Each dialogue is typed at the program's prompt as the page opens (the
// terminal has the keyboard then) and its run compared with the native
// program's streams and status for the keys typed.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { openBrowser } from './engines.mjs';
import { options, serve, problems, finish, screen, screenEndsWith, streams, waitForStatus, Stop } from './harness.mjs';
import { DIALOGUES } from './typing.mjs';

const [EIGPAIR, ROOTSTEP, QUADPANEL] = DIALOGUES;

// Steps: text typed key by key, or a key by its X name (Return, BackSpace,
// ctrl+u). `shows`: rows the screen must hold, as typed.
const CASES = [
  { name: 'eigpair', program: 'eigpair', steps: ['2', '{Return}', '1 -2', '{Return}', '2 1', '{Return}'],
    stdout: EIGPAIR.stdout, shows: EIGPAIR.lines },
  { name: 'rootstep', program: 'rootstep', steps: ['1 2 0.001', '{Return}'], stdout: ROOTSTEP.stdout,
    shows: ROOTSTEP.lines },
  { name: 'quadpanel, a space before each Enter', program: 'quadpanel', steps: ['4 ', '{Return}', '-1 1 ', '{Return}'],
    stdout: QUADPANEL.stdout, shows: QUADPANEL.lines },
  { name: 'rootstep, a space that Backspace leaves at the end of the line', program: 'rootstep',
    steps: ['1 3', '{BackSpace}', '2 0.001', '{Return}'], stdout: ROOTSTEP.stdout, shows: ROOTSTEP.lines },
  { name: 'rootstep, two spaces between numbers', program: 'rootstep', steps: ['1  2  0.001', '{Return}'],
    stdout: ROOTSTEP.stdout, shows: ['1  2  0.001'] },
  { name: 'rootstep, Ctrl-U and the line typed again', program: 'rootstep',
    steps: ['9 9 9', '{ctrl+u}', '1 2 0.001', '{Return}'], stdout: ROOTSTEP.stdout, shows: ROOTSTEP.lines },
  // A character that no key of the keyboard has (see spareKeys). Chromium
  // still drops it now and then (in 2 of 7 runs), so only the other two
  // engines type it.
  { name: 'quadpanel, a Unicode minus typed', program: 'quadpanel', steps: ['4', '{Return}', '\u22121 1', '{Return}'],
    engines: ['firefox', 'webkit'],
    stdout: '', status: '1', shows: ['4', '\u22121 1'],
    stderr: 'quadpanel: the interval end a must be a number, not "<U+2212>1"; U+2212 is a Unicode minus or dash: ' +
      'type the ASCII \'-\'\n' },
];

const settings = options();
const { found, check } = problems({ stopAtFirst: Boolean(settings['fail-fast']) });
const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Left to itself, xdotool types a character that no key has by binding it
// to a spare key for a moment: a change of the keyboard map that an engine
// may read only after the key has come, and then types the key's old
// meaning or nothing (WebKit did, now and then). So each such
// character of the cases gets a spare key of its own before the engine
// starts, as a keyboard layout would give it, and xdotool finds it there.
// Chromium drops a character that comes from a key it takes for a language
// switch or for no known key (X key codes 93, 97 and 248 under Xvfb), so the
// spare keys are ones that type characters where they are on a keyboard:
// the Yen key (132), then keys for which no engine has a meaning of its own.
const SPARE_KEYS = ['132', '149', '154', '120'];

function spareKeys(texts) {
  const unbound = execFileSync('xmodmap', ['-pke'], { encoding: 'utf8' }).split('\n')
    .map((line) => line.match(/^keycode\s+(\d+)\s*=\s*$/)).filter(Boolean).map((m) => m[1]);
  const free = SPARE_KEYS.filter((key) => unbound.includes(key));
  const unusual = [...new Set([...texts.join('')].filter((ch) => ch.codePointAt(0) > 0x7e))];
  if (unusual.length > free.length) {
    throw new Error(`the keyboard has ${free.length} spare keys for ${unusual.length} characters`);
  }
  for (const [i, ch] of unusual.entries()) {
    execFileSync('xmodmap', ['-e', `keycode ${free[i]} = U${ch.codePointAt(0).toString(16).toUpperCase()}`]);
  }
}

const cases = CASES.filter((c) => !c.engines || c.engines.includes(settings.engine));
spareKeys(cases.flatMap((c) => c.steps));
const server = await serve(path.resolve(settings.site));
const browser = await openBrowser(settings.engine, settings.modules, { headful: true });
const page = await browser.page({ width: 1280, height: 800 });

async function typeOnKeyboard(steps) {
  // The browser's window has the X server's keyboard focus.
  const window = xdotool('search', '--onlyvisible', '--name', 'numex in the browser').split('\n').at(-1);
  xdotool('windowfocus', '--sync', window);
  for (const step of steps) {
    const key = step.match(/^\{(.+)\}$/);
    if (key) {
      xdotool('key', '--delay', '30', key[1]);
    } else {
      xdotool('type', '--delay', '30', '--', step);
    }
    await pause(60);
  }
}

async function typeCase(index, c) {
  await page.goto(`${server.origin}/index.html?os${index}#program=${c.program}`);
  await screenEndsWith(page, `$ ${c.program}`);
  await pause(300);
  await typeOnKeyboard(c.steps);
  await waitForStatus(page, 10000).catch(() => {});
  const got = await streams(page);
  const wanted = { stdout: c.stdout, stderr: c.stderr ?? '', status: c.status ?? '0' };
  check(got.stdout === wanted.stdout && got.stderr === wanted.stderr && got.status === wanted.status,
    `${settings.engine}, ${c.name}: the run gave ${JSON.stringify(got)}, the native program ${JSON.stringify(wanted)}`);
  // The terminal draws on the engine's next frames, which a loaded machine
  // may hold back for a while after the run has ended.
  let rows = [];
  for (const waited = Date.now(); Date.now() - waited < 5000; await pause(100)) {
    rows = (await screen(page)).split('\n');
    if (c.shows.every((line) => rows.includes(line))) {
      break;
    }
  }
  for (const line of c.shows) {
    check(rows.includes(line), `${settings.engine}, ${c.name}: the screen has no row ${JSON.stringify(line)}: ` +
      `${JSON.stringify(rows.slice(-8))}`);
  }
}

try {
  for (const [index, c] of cases.entries()) {
    await typeCase(index, c);
  }
} catch (error) {
  if (!(error instanceof Stop)) {
    throw error;
  }
}
const version = browser.version;
await page.close();
await browser.close();
await server.close();
await finish(`typing through the X server's keyboard in ${version}`, found,
  `${cases.length} dialogues gave the native program's result`);
