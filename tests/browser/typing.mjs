// What a student types reaches the program exactly, whatever the keyboard:
// a table of input paths × one dialogue of each program, each run compared
// with the native program's output for the numbers typed.
//
// The paths:
//   keys        the engine's own key events, through its driver
//   paste       the dialogue copied from a text box and pasted with Ctrl+V
//   commit      a phone's keyboard committing a character at a time: key code
//               229 around each commit, Enter as a key
//   compose     a phone's keyboard composing each word (predictive text), then
//               committing it, a space committed between words
//   dictation   each line committed whole with no key event, then Enter
// In Chromium the last three go through the DevTools Input domain
// (Input.dispatchKeyEvent with key code 229 around Input.imeSetComposition
// and Input.insertText), as Chrome for Android sends them, under a desktop
// and an Android phone profile. Firefox's and WebKit's drivers have no input
// method, so there the same sequences of events are dispatched in the page,
// the field edited as the browser would. Each runs at 0, 15 and 40 ms
// between steps: races are what break.
//
// Then corrections in mid-line (a soft keyboard's Backspace, an autocorrect
// replacement, the caret moved back and a digit inserted), the accessibility
// tree after a typed dialogue, a phone's keyboard settings and the line kept
// above its soft keyboard, and links written by hand.
import path from 'node:path';
import { copyToClipboard, screen, screenEndsWith, streams, waitForStatus } from './harness.mjs';
import { startAtTerminal } from './keys.mjs';

const EIGPAIR_OUT = 'please input matrix size n:\nPlease input the 1 row\nPlease input the 2 row\n' +
  'Eigenvalue: 1.000000 + i2.000000\nThe eigenvalue is:\n-0.734601 + i*-1.000000 \n-1.000000 + i*0.734601 \n';

// The native programs' output for these lines. Independently: [[1, -2], [2, 1]]
// has the eigenvalues 1 ± 2i; the root of x³ − 3x − 1 above 1 is 2 cos 20° =
// 1.8793852; two-point Gauss on four panels of [−1, 1] gives 2π + 3.5e-5.
export const DIALOGUES = [
  { program: 'eigpair', lines: ['2', '1 -2', '2 1'], stdout: EIGPAIR_OUT },
  { program: 'rootstep', lines: ['1 2 0.001'],
    stdout: 'input x0 x1 epsi\nthe solution is 1.879385 \nthe steps used are 6 \n' },
  { program: 'quadpanel', lines: ['4', '-1 1'], stdout: '6.283220' },
];

const TIMINGS = [0, 15, 40];
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The steps a keyboard takes to type `lines`, by path: ['commit', text],
// ['compose', text], ['commitComposition', text], ['dictate', text], ['enter'].
export function stepsFor(kind, lines) {
  const steps = [];
  for (const line of lines) {
    if (kind === 'commit') {
      steps.push(...[...line].map((character) => ['commit', character]));
    } else if (kind === 'compose') {
      line.split(' ').forEach((word, index) => {
        if (index > 0) {
          steps.push(['commit', ' ']);
        }
        for (let i = 1; i <= word.length; i++) {
          steps.push(['compose', word.slice(0, i)]);
        }
        steps.push(['commitComposition', word]);
      });
    } else {
      steps.push(['dictate', line]);
    }
    steps.push(['enter']);
  }
  return steps;
}

// Edits in the page, as the browser makes them: the field's text changed at
// the caret (or the composition, or a range), between the beforeinput and
// input events a keyboard's edit brings. Runs in the page; with `ms` below
// 0 every step is made at once, with no pause between them.
export function inPage(steps, ms) {
  const field = document.querySelector('#terminal textarea');
  field.focus();
  // A composition goes on from one call to the next, as it does in the field.
  const state = field.testState ?? (field.testState = { composition: null });
  const fire = (type, init) => {
    const options = { bubbles: true, cancelable: type !== 'input' && type !== 'keyup', composed: true, ...init };
    const Kind = type.startsWith('key') ? KeyboardEvent : type.startsWith('composition') ? CompositionEvent : InputEvent;
    return field.dispatchEvent(new Kind(type, options));
  };
  const edit = (start, end, text, inputType, isComposing = false) => {
    if (!fire('beforeinput', { inputType, data: text, isComposing }) && !isComposing) {
      return;
    }
    field.value = field.value.slice(0, start) + text + field.value.slice(end);
    field.setSelectionRange(start + text.length, start + text.length);
    fire('input', { inputType, data: text, isComposing });
  };
  const soft = (act) => {
    fire('keydown', { key: 'Unidentified', keyCode: 229 });
    act();
    fire('keyup', { key: 'Unidentified', keyCode: 229 });
  };
  const actions = {
    commit: (text) => soft(() => edit(field.selectionStart, field.selectionEnd, text, 'insertText')),
    dictate: (text) => edit(field.selectionStart, field.selectionEnd, text, 'insertText'),
    compose: (text) => soft(() => {
      if (state.composition === null) {
        state.composition = [field.selectionStart, field.selectionEnd];
        fire('compositionstart', { data: '' });
      }
      fire('compositionupdate', { data: text });
      edit(state.composition[0], state.composition[1], text, 'insertCompositionText', true);
      state.composition[1] = state.composition[0] + text.length;
    }),
    commitComposition: (text) => soft(() => {
      edit(state.composition[0], state.composition[1], text, 'insertCompositionText', true);
      state.composition = null;
      fire('compositionend', { data: text });
    }),
    enter: () => {
      if (fire('keydown', { key: 'Enter', code: 'Enter', keyCode: 13 })) {
        edit(field.selectionStart, field.selectionEnd, '\n', 'insertLineBreak');
      }
      fire('keyup', { key: 'Enter', code: 'Enter', keyCode: 13 });
    },
    // A phone's Enter while a word is still composed (key code 229 and a
    // line break, insertLineBreak or insertParagraph), as Gboard sends it;
    // the composition ends afterwards (endComposition).
    enterComposing: (inputType = 'insertLineBreak') => soft(() => {
      edit(field.selectionStart, field.selectionEnd, '\n', inputType, true);
    }),
    // A deletion that no key event announces, as some soft keyboards make.
    silentDelete: () => edit(field.selectionStart - 1, field.selectionStart, '', 'deleteContentBackward'),
    // A composition re-opened on a word already in the field (after a
    // Backspace into it), which the next compose steps replace.
    recompose: ([start, end]) => {
      state.composition = [start, end];
      fire('compositionstart', { data: field.value.slice(start, end) });
    },
    endComposition: () => {
      const text = state.composition === null ? '' : field.value.slice(state.composition[0], state.composition[1]);
      state.composition = null;
      fire('compositionend', { data: text });
    },
    key: (key) => fire('keydown', { key }) && fire('keyup', { key }),
    caret: (at) => field.setSelectionRange(at, at),
    softBackspace: () => soft(() => edit(field.selectionStart - 1, field.selectionStart, '', 'deleteContentBackward')),
    replace: ([start, end, text]) => edit(start, end, text, 'insertReplacementText'),
  };
  if (ms < 0) {
    steps.forEach(([kind, argument]) => actions[kind](argument));
    return null;
  }
  return (async () => {
    for (const [kind, argument] of steps) {
      actions[kind](argument);
      await new Promise((resolve) => setTimeout(resolve, ms));
    }
  })();
}

// The steps through Chromium's DevTools Input domain, as Chrome for Android
// sends them; the edits that no keyboard event makes (a caret moved by a
// touch, an autocorrect replacement) are the page's own, as above.
async function throughDevTools(page, steps, ms) {
  const key229 = (type) => page.cdp('Input.dispatchKeyEvent', { type, key: 'Unidentified',
    windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229 });
  const soft = async (act) => {
    await key229('rawKeyDown');
    await act();
    await key229('keyUp');
  };
  for (const step of steps) {
    const [kind, argument] = step;
    if (kind === 'commit' || kind === 'commitComposition') {
      await soft(() => page.cdp('Input.insertText', { text: argument }));
    } else if (kind === 'compose') {
      await soft(() => page.cdp('Input.imeSetComposition', { text: argument, selectionStart: argument.length,
        selectionEnd: argument.length }));
    } else if (kind === 'dictate') {
      await page.cdp('Input.insertText', { text: argument });
    } else if (kind === 'enter') {
      const enter = { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, nativeVirtualKeyCode: 13 };
      await page.cdp('Input.dispatchKeyEvent', { type: 'keyDown', text: '\r', unmodifiedText: '\r', ...enter });
      await page.cdp('Input.dispatchKeyEvent', { type: 'keyUp', ...enter });
    } else if (kind === 'softBackspace') {
      // The deletion an input method asks of the field, as its Backspace
      // does: announced by beforeinput, then made by the browser's own
      // editing, which fires input (execCommand fires no beforeinput itself).
      await soft(() => page.evaluate(() => {
        const field = document.querySelector('#terminal textarea');
        field.dispatchEvent(new InputEvent('beforeinput', { inputType: 'deleteContentBackward', bubbles: true,
          cancelable: true }));
        document.execCommand('delete');
      }));
    } else {
      await page.evaluate(inPage, [step], 0);
    }
    await pause(ms);
  }
}

// Pastes `text` as a user does: copied from a text box of the page, then
// pasted with Ctrl+V into the terminal, which has the keyboard.
async function paste(page, text) {
  await copyToClipboard(page, text);
  await page.evaluate(() => document.querySelector('#terminal textarea').focus());
  await page.press('Control+v');
}

async function typeDialogue(page, kind, dialogue, ms) {
  if (kind === 'keys') {
    for (const line of dialogue.lines) {
      await page.type(line);
      await page.press('Enter');
    }
  } else if (kind === 'paste') {
    await paste(page, dialogue.lines.map((line) => `${line}\n`).join(''));
  } else if (page.cdp) {
    await throughDevTools(page, stepsFor(kind, dialogue.lines), ms);
  } else {
    await page.evaluate(inPage, stepsFor(kind, dialogue.lines), ms);
  }
}

// Starts the program at the terminal, types, and says what went wrong, if
// anything: the streams and status differ from the native program's, or
// a typed line is not on the screen as typed.
async function runTyped(page, program, type, expected) {
  await startAtTerminal(page, program);
  await type();
  await waitForStatus(page, 15000).catch(() => {});
  const got = await streams(page);
  const problems = [];
  if (got.status !== '0' || got.stdout !== expected.stdout || got.stderr !== '') {
    problems.push(`gave ${JSON.stringify(got).slice(0, 300)}`);
  }
  // The terminal draws when the browser next paints: its last lines are this run's.
  await screenEndsWith(page, `${expected.stdout.trimEnd().split('\n').at(-1)}[exit status 0; press Enter to run again]`,
    3000);
  const rows = (await screen(page)).split('\n').map((row) => row.trim());
  for (const line of expected.lines) {
    if (!rows.includes(line)) {
      problems.push(`the screen has no row ${JSON.stringify(line)}: ${JSON.stringify(rows.slice(-12))}`);
    }
  }
  return problems;
}

const ANDROID = {
  metrics: { width: 412, height: 915, deviceScaleFactor: 2.625, mobile: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/156.0.0.0 Mobile Safari/537.36',
};

async function profile(page, name, base) {
  if (name === 'android') {
    await page.cdp('Emulation.setDeviceMetricsOverride', ANDROID.metrics);
    await page.cdp('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await page.cdp('Emulation.setUserAgentOverride', { userAgent: ANDROID.userAgent, platform: 'Android' });
  } else if (page.cdp) {
    // Back to the desktop as it was: no touch, the browser's own user agent,
    // no device metrics but the window's.
    const { userAgent } = await page.cdp('Browser.getVersion');
    await page.cdp('Emulation.setTouchEmulationEnabled', { enabled: false });
    await page.cdp('Emulation.setUserAgentOverride', { userAgent });
    await page.cdp('Emulation.clearDeviceMetricsOverride');
    await page.viewport({ width: 1280, height: 800 });
  }
  await page.goto(base);
  await screenEndsWith(page, 'please input matrix size n:');
}

// The table: every path × every dialogue, at every timing where timing is
// the test's; in Chromium under both profiles.
export async function typing(page, check, { base, engine }) {
  const results = [];
  const profiles = page.cdp ? ['desktop', 'android'] : ['desktop'];
  for (const profileName of profiles) {
    await profile(page, profileName, base);
    const paths = profileName === 'desktop' ? ['keys', 'paste', 'commit', 'compose', 'dictation']
      : ['commit', 'compose', 'dictation'];
    for (const kind of paths) {
      for (const ms of kind === 'keys' || kind === 'paste' ? [0] : TIMINGS) {
        for (const dialogue of DIALOGUES) {
          const problems = await runTyped(page, dialogue.program, () => typeDialogue(page, kind, dialogue, ms),
            dialogue);
          const row = `${engine} ${profileName} ${kind} ${ms} ms ${dialogue.program}`;
          results.push({ row, ok: problems.length === 0 });
          check(problems.length === 0, `typing: ${row}: ${problems.join('; ')}`);
        }
      }
    }
  }
  if (page.cdp) {
    await profile(page, 'desktop', base);
  }
  const passed = results.filter((r) => r.ok).length;
  console.log(`${engine} typing: ${passed} of ${results.length} typed dialogues gave the native result`);
  return results.length;
}

// Corrections in mid-line, each ending as rootstep's dialogue "1 2 0.001".
const ROOTSTEP = DIALOGUES[1];
const commits = (text) => [...text].map((character) => ['commit', character]);
export const CORRECTIONS = [
  { name: 'a soft keyboard\'s Backspace', steps: [...commits('1 23'), ['softBackspace'], ...commits(' 0.001'),
    ['enter']] },
  { name: 'an autocorrect replacement', steps: [...commits('1 2 O.OO1'), ['replace', [4, 9, '0.001']], ['enter']] },
  { name: 'the caret moved back and a digit inserted', steps: [...commits('1 0.001'), ['caret', 2],
    ...commits('2 '), ['enter']] },
];

export async function corrections(page, check, { base }) {
  const profiles = page.cdp ? ['desktop', 'android'] : ['desktop'];
  for (const profileName of profiles) {
    await profile(page, profileName, base);
    for (const c of CORRECTIONS) {
      const problems = await runTyped(page, 'rootstep', () => (page.cdp ? throughDevTools(page, c.steps, 15)
        : page.evaluate(inPage, c.steps, 15)), ROOTSTEP);
      check(problems.length === 0, `corrections, ${profileName}: ${c.name}: ${problems.join('; ')}`);
    }
  }
  if (page.cdp) {
    await profile(page, 'desktop', base);
  }
  return CORRECTIONS.length * profiles.length;
}

// A screen reader's view: after a typed dialogue, the accessibility tree
// holds the prompts, the typed lines and the results in order (Chromium's
// Accessibility.getFullAXTree); the line being typed is the value of the
// terminal's text field, which a screen reader reads back; new output is
// in a live region.
export async function screenReader(page, check) {
  await startAtTerminal(page, 'eigpair');
  await screenEndsWith(page, 'please input matrix size n:');
  await page.type('2');
  await page.press('Enter');
  await screenEndsWith(page, 'Please input the 1 row');
  await page.type('1 -');
  const field = await page.evaluate(() => document.querySelector('#terminal textarea').value);
  check(field === '1 -', `screen reader: the terminal's text field holds ${JSON.stringify(field)} while "1 -" is typed`);
  if (page.cdp) {
    const { nodes } = await page.cdp('Accessibility.getFullAXTree');
    const input = nodes.find((node) => node.role?.value === 'textbox' && node.name?.value === 'Terminal input');
    check(input?.value?.value === '1 -', `screen reader: the terminal's input reads ${JSON.stringify(input?.value)} ` +
      'while "1 -" is typed');
  }
  await page.type('2');
  await page.press('Enter');
  await page.type('2 1');
  await page.press('Enter');
  await waitForStatus(page);
  // Tab leaves the terminal, as it leaves any other field of the page.
  await page.press('Tab');
  const after = await page.evaluate(() => ({ inTerminal: document.activeElement?.closest('#terminal') !== null,
    field: document.querySelector('#terminal textarea').value }));
  check(!after.inTerminal && after.field === '', `screen reader: Tab did not leave the terminal: ${JSON.stringify(after)}`);
  const live = await page.evaluate(() => [...document.querySelectorAll('[aria-live]')]
    .filter((region) => region.closest('.xterm') === null && region.parentElement.closest('.terminal-frame'))
    .map((region) => region.textContent).join(''));
  check(live.includes('Eigenvalue: 1.000000 + i2.000000'),
    `screen reader: the result is not in the terminal's live region: ${JSON.stringify(live)}`);
  if (!page.cdp) {
    return 'field and live region';
  }
  // The widget writes its rows for assistive technology at most once a
  // second or so, as they change.
  await page.waitFor(() => [...document.querySelectorAll('.xterm-accessibility-tree > div')]
    .some((row) => row.textContent.includes('i*0.734601')), null, 5000).catch(() => {});
  const { nodes } = await page.cdp('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const textOf = (node) => (node.role?.value === 'StaticText' ? node.name?.value ?? ''
    : (node.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).map(textOf).join(''));
  const texts = nodes.filter((node) => !node.ignored && node.role?.value === 'listitem')
    .map((node) => textOf(node).replace(/\u00a0/g, ' ').trim()).filter((text) => text !== '');
  const wanted = ['please input matrix size n:', '2', 'Please input the 1 row', '1 -2', 'Please input the 2 row', '2 1',
    'Eigenvalue: 1.000000 + i2.000000', 'The eigenvalue is:', '-0.734601 + i*-1.000000', '-1.000000 + i*0.734601'];
  let at = 0;
  for (const text of texts) {
    if (at < wanted.length && text === wanted[at]) {
      at += 1;
    }
  }
  check(at === wanted.length, `screen reader: the accessibility tree's rows ${JSON.stringify(texts.slice(-16))} ` +
    `do not hold ${JSON.stringify(wanted[at])} in its place`);
  return 'field, live region and accessibility tree';
}

// What an input method does around Enter and corrections, in the page in
// every engine: Enter while a word is composed, then the composition's end
// (each line sent once, nothing left to start another run); a word shown on
// the terminal while it is composed, before it is committed; Backspace over
// a character outside the BMP.
const EIGPAIR = DIALOGUES[0];
const QUADPANEL = DIALOGUES[2];
function composedLines(lines, inputType) {
  const steps = [];
  for (const line of lines) {
    const words = line.split(' ');
    words.forEach((word, index) => {
      for (let i = 1; i <= word.length; i++) {
        steps.push(['compose', word.slice(0, i)]);
      }
      if (index < words.length - 1) {
        steps.push(['commitComposition', word], ['commit', ' ']);
      }
    });
    steps.push(['enterComposing', inputType], ['endComposition']);
  }
  return steps;
}

export async function composing(page, check, { base }) {
  let count = 0;
  for (const inputType of ['insertLineBreak', 'insertParagraph']) {
    for (const dialogue of [EIGPAIR, QUADPANEL]) {
      const problems = await runTyped(page, dialogue.program,
        () => page.evaluate(inPage, composedLines(dialogue.lines, inputType), 15), dialogue);
      check(problems.length === 0, `composing: Enter (${inputType}) before the composition's end, ` +
        `${dialogue.program}: ${problems.join('; ')}`);
      // The composition ended after the run did: nothing started another.
      await pause(300);
      const after = await page.evaluate(() => ({ status: document.getElementById('status').textContent,
        field: document.querySelector('#terminal textarea').value }));
      const last = (await screen(page)).split('\n').at(-1);
      check(after.status === '0' && after.field === '' && last === '[exit status 0; press Enter to run again]',
        `composing: after ${dialogue.program}'s last line, the composition's end left ${JSON.stringify(after)} and ` +
        `the screen ends ${JSON.stringify(last)}`);
      count += 1;
    }
  }
  // Corrections as phone keyboards make them around a composition: a
  // deletion with no key event, a composition re-opened on a word already
  // typed and recomposed, Enter inside it; each ends as rootstep's
  // "1 2 0.001".
  const reopened = [
    ['a deletion with no key event, and the word before it recomposed', [...commits('1 3 '), ['silentDelete'],
      ['recompose', [2, 3]], ['compose', '2'], ['commitComposition', '2'], ...commits(' 0.001'), ['enter']]],
    ['Backspace into a word, the composition re-opened on it, Enter inside it', [...commits('1 23'),
      ['softBackspace'], ['recompose', [2, 3]], ['compose', '2'], ['commitComposition', '2'], ...commits(' 0.00'),
      ['recompose', [4, 8]], ['compose', '0.001'], ['enterComposing'], ['endComposition']]],
  ];
  for (const [name, steps] of reopened) {
    const problems = await runTyped(page, 'rootstep', () => page.evaluate(inPage, steps, 15), ROOTSTEP);
    check(problems.length === 0, `composing: ${name}: ${problems.join('; ')}`);
    count += 1;
  }
  // A word being composed is on the terminal before it is committed.
  await startAtTerminal(page, 'rootstep');
  await screenEndsWith(page, 'input x0 x1 epsi');
  await page.evaluate(inPage, [['compose', '1'], ['compose', '1.5']], 0);
  const composed = await screenEndsWith(page, 'input x0 x1 epsi1.5', 3000);
  check(composed, async () => `composing: "1.5" being composed is not on the terminal: ${(await screen(page)).slice(-80)}`);
  await page.evaluate(inPage, [['commitComposition', '1'], ['commit', ' '], ...commits('2 0.001'), ['enter']], 0);
  await waitForStatus(page);
  const got = await streams(page);
  check(got.stdout === ROOTSTEP.stdout, `composing: "1.5" recomposed as "1" gave ${JSON.stringify(got)}`);
  // Backspace over a character outside the BMP erases all of it.
  await startAtTerminal(page, 'rootstep');
  await screenEndsWith(page, 'input x0 x1 epsi');
  await page.evaluate(inPage, commits('1 \u{1D465}'), 0);
  await page.press('Backspace');
  await page.type('2 0.001');
  await page.press('Enter');
  await waitForStatus(page);
  const astral = await streams(page);
  check(astral.stdout === ROOTSTEP.stdout && astral.stderr === '',
    `composing: Backspace over U+1D465 left ${JSON.stringify(astral)}`);
  await page.goto(base); // the next test starts from a fresh page
  await screenEndsWith(page, 'please input matrix size n:');
  return count + 2;
}

// A phone's keyboard: no capitals, corrections or spelling marks in the
// terminal's field and the arguments; an Enter key hint; and the line being
// typed stays above the soft keyboard, portrait (390×450 of 390×844 left by
// the keyboard) and landscape.
export async function phone(page, check, context) {
  try {
    await phoneSizes(page, check, context);
  } finally {
    await page.viewport({ width: 1280, height: 800 });
    await page.goto(context.base); // the next test starts from a fresh page at desktop size
    await screenEndsWith(page, 'please input matrix size n:');
  }
}

async function phoneSizes(page, check, { base, out, engine }) {
  const settings = await page.evaluate(() => [document.querySelector('#terminal textarea'),
    document.getElementById('args')].map((field) => ['autocapitalize', 'autocorrect', 'autocomplete', 'spellcheck',
    'enterkeyhint'].map((name) => field.getAttribute(name)).join(' ')));
  check(settings[0] === 'off off off false send' && settings[1] === 'off off off false go',
    `phone: the fields' keyboard settings are ${JSON.stringify(settings)}`);
  // A keypad of digits has no space key (and on an iPhone no minus): the
  // terminal asks for the keyboard of text.
  const keypad = await page.evaluate(() => document.querySelector('#terminal textarea').inputMode);
  check(keypad === 'text', `phone: the terminal asks for the keyboard "${keypad}"`);
  for (const [name, size] of [['portrait', { width: 390, height: 450 }], ['landscape', { width: 844, height: 390 }]]) {
    await page.viewport({ width: size.width, height: 844 });
    // The terminal takes the keyboard without scrolling the page to its
    // field, which lies below the fold with the keyboard up: the header and
    // the program's name stay on the screen, as the page opens and as a
    // program is chosen.
    await page.viewport(size);
    await page.goto(`${base}?${name}-top#program=eigpair`);
    await page.waitFor(() => !document.getElementById('stop').hidden); // the program runs (off screen: not drawn)
    await pause(300);
    const header = () => page.evaluate(() => ({ scrolled: scrollY,
      top: document.querySelector('h1').getBoundingClientRect().top,
      focused: document.activeElement === document.querySelector('#terminal textarea') }));
    const opened = await header();
    await page.click('input[name="program"][value="quadpanel"]');
    await pause(200);
    const chosen = await header();
    for (const [when, seen] of [['as the page opens', opened], ['as a program is chosen', chosen]]) {
      check(seen.scrolled === 0 && seen.top >= 0 && seen.focused,
        `phone, ${name}: ${when}, the page scrolled to the terminal: ${JSON.stringify(seen)}`);
    }
    await page.viewport({ width: size.width, height: 844 });
    await page.goto(`${base}?${name}#program=eigpair`);
    await screenEndsWith(page, 'please input matrix size n:');
    await page.evaluate(() => document.querySelector('#terminal textarea').focus());
    await page.type('3');
    await page.press('Enter');
    await page.type('1 2 3');
    await page.press('Enter');
    await screenEndsWith(page, 'Please input the 2 row');
    // The keyboard comes up: the window is left its upper part.
    await page.viewport(size);
    await page.type('4 5');
    await pause(200);
    const where = await page.evaluate(() => {
      const rows = [...document.querySelectorAll('#terminal .xterm-rows > div')];
      const row = rows.find((r) => r.textContent.trim() === '4 5');
      const box = row?.getBoundingClientRect();
      const top = window.visualViewport ? visualViewport.offsetTop : 0;
      const height = window.visualViewport ? visualViewport.height : innerHeight;
      return box ? { top: box.top - top, bottom: box.bottom - top, height } : null;
    });
    if (out) {
      await page.screenshot(path.join(out, `${engine}-phone-${name}.png`));
    }
    check(where !== null && where.top >= 0 && where.bottom <= where.height,
      `phone, ${name}: the line being typed is not in view above the keyboard: ${JSON.stringify(where)}`);
    await page.type(' 6');
    await page.press('Enter');
    await page.type('7 8 9');
    await page.press('Enter');
    await waitForStatus(page);
    const got = await streams(page);
    check(got.status === '0' && got.stdout.includes('Please input the 3 row\nEigenvalue:'),
      `phone, ${name}: the dialogue gave ${JSON.stringify(got).slice(0, 200)}`);
  }
}

// Links as a teacher writes them: a program alone (and its arguments)
// opens it waiting at its prompt, no run ended; typing there gives the
// native result. An input field, even empty, still runs.
export async function handWrittenLinks(page, check, { base }) {
  const cases = [
    { hash: 'program=rootstep', program: 'rootstep', args: '', prompt: '$ rootstep\ninput x0 x1 epsi' },
    { hash: 'program=quadpanel&args=--trace', program: 'quadpanel', args: '--trace', prompt: '$ quadpanel --trace' },
  ];
  for (const c of cases) {
    await page.goto(`${base}?hand#${c.hash}`);
    const waiting = await screenEndsWith(page, c.prompt);
    await pause(300);
    const shown = await page.evaluate(() => ({ status: document.getElementById('status').textContent,
      program: document.querySelector('input[name="program"]:checked').value, args: document.getElementById('args').value,
      notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent }));
    check(waiting && shown.status === '' && shown.program === c.program && shown.args === c.args && shown.notice === '',
      async () => `the link #${c.hash}: ${JSON.stringify(shown)}; the screen ${JSON.stringify((await screen(page)).slice(-200))}`);
  }
  // At rootstep's prompt from its link, the student types.
  await page.goto(`${base}?typed#program=rootstep`);
  await screenEndsWith(page, 'input x0 x1 epsi');
  await page.evaluate(() => document.querySelector('#terminal textarea').focus());
  await page.type('1 2 0.001');
  await page.press('Enter');
  await waitForStatus(page);
  const got = await streams(page);
  check(got.stdout === ROOTSTEP.stdout && got.status === '0',
    `the link #program=rootstep, then 1 2 0.001 typed: ${JSON.stringify(got)}`);
  // An empty input field runs on empty input.
  await page.goto(`${base}?empty#program=rootstep&input=`);
  await waitForStatus(page);
  const empty = await streams(page);
  check(empty.status === '1' && empty.stderr.startsWith('rootstep: expected three numbers'),
    `the link #program=rootstep&input=: ${JSON.stringify(empty)}`);
  await page.goto(base); // the next test starts from a fresh page, with no message on the screen
  await screenEndsWith(page, 'please input matrix size n:');
  return cases.length + 2;
}
