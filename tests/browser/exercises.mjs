// "Exercises for a class" as a teacher uses it: the section opened (its code
// loads then, not before), the form filled, "Make the set". For each
// program, the set of tests/exercises/sets.mjs must give that file's CSV and
// Moodle XML byte for byte (with this page's address in the links): so every
// key is the native program's output for its variant's input, and every
// engine gives the same bytes. The XML must parse; every card's QR code,
// read back from the modules the page drew, must decode to its row's link;
// the link must open the program waiting at the terminal with the numbers
// shown; IDs with markup stay text; bad settings get words.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { open, screenEndsWith } from './harness.mjs';
import { BASE, CLASS, FORMS, HERE, SET_NAME } from '../exercises/sets.mjs';
import { ORDERS, SEPARATIONS, makeVariant } from '../../web/src/exercises.js';
import { readSettings } from '../../web/src/sheets.js';

const FIELDS = { order: 'set-order', separation: 'set-separation', panels: 'set-panels', interval: 'set-interval',
  roots: 'set-root', tolerances: 'set-tolerances' };

// Opens the page with the section unfolded, its code loaded, and the
// Blobs of its downloads and its prints kept where the test can read them.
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
    window.printed = 0;
    window.print = () => {
      window.printed += 1;
    };
    document.getElementById('exercises').open = true;
  });
  await page.waitFor(() => document.getElementById('set-make') !== null, null, 20000);
}

// Sets the fields (id -> value) as a teacher's typing or choosing does.
function fill(page, values) {
  return page.evaluate((v) => {
    for (const [id, value] of Object.entries(v)) {
      const field = document.getElementById(id);
      field.value = value;
      field.dispatchEvent(new Event(field.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));
    }
  }, values);
}

async function make(page) {
  await page.evaluate(() => {
    document.getElementById('set-status').textContent = '';
  });
  await page.click('#set-make');
  await page.waitFor(() => /variants|not made/.test(document.getElementById('set-status').textContent), null, 60000);
  return page.evaluate(() => ({
    status: document.getElementById('set-status').textContent,
    problems: [...document.querySelectorAll('#set-problems p')].map((item) => item.textContent),
  }));
}

// A download's text, byte order mark and all.
const download = (page, id) => page.evaluate(async (i) => new TextDecoder('utf-8', { ignoreBOM: true })
  .decode(await window.blobs.get(document.getElementById(i).href).arrayBuffer()), id);

// The modules a QR code's path draws, as the image a reader sees: four
// pixels a module, black on white.
function pixels(svg) {
  const size = Number(svg.viewBox.split(' ')[2]);
  const scale = 4;
  const width = size * scale;
  const data = new Uint8ClampedArray(width * width * 4).fill(255);
  for (const [, x, y] of svg.d.matchAll(/M(\d+) (\d+)h1v1h-1z/g)) {
    for (let dy = 0; dy < scale; dy++) {
      for (let dx = 0; dx < scale; dx++) {
        const at = ((Number(y) * scale + dy) * width + Number(x) * scale + dx) * 4;
        data.fill(0, at, at + 3);
      }
    }
  }
  return { data, width };
}

export async function exerciseSets(page, check, { base, settings, oneFile }) {
  const require = createRequire(path.join(path.resolve(settings.modules), 'x.js'));
  const jsQR = require('jsqr');
  const { unzipSync } = require('fflate');
  let count = 0;
  // Every program's set from the site; eigpair's from the one-file page too,
  // which carries the section's code inside.
  const runs = Object.keys(FORMS).map((program) => [program, base]);
  if (oneFile) {
    runs.push(['eigpair', pathToFileURL(path.resolve(oneFile)).href]);
  }
  for (const [program, at] of runs) {
    const pageBase = at.replace(/[#?].*$/, '');
    const where = pageBase.startsWith('file:') ? `${program} in the one-file page` : program;
    await openSection(page, at);
    const note = await page.evaluate(() => !document.getElementById('set-file-note').hidden);
    check(note === pageBase.startsWith('file:'), `exercises, ${where}: the note on links to a file is ${note ? '' : 'not '}shown`);
    const before = await page.evaluate(() => performance.getEntriesByType('resource').length);
    await fill(page, { 'set-name': SET_NAME, 'set-program': program, 'set-class': CLASS, 'set-count': '' });
    await fill(page, Object.fromEntries(Object.entries(FORMS[program]).map(([key, value]) => [FIELDS[key], value])));
    const made = await make(page);
    check(made.status === `30 variants of ${program}, each run here for its key`,
      `exercises, ${where}: ${JSON.stringify(made)}`);
    for (const kind of ['csv', 'xml']) {
      const got = (await download(page, `set-${kind}`)).replaceAll(pageBase, BASE);
      const wanted = readFileSync(path.join(HERE, `${program}.${kind}`), 'utf8');
      check(got === wanted, `exercises, ${where}: the ${kind.toUpperCase()} is not the native programs' ` +
        `(tests/exercises/${program}.${kind}); it begins ${JSON.stringify(got.slice(0, 300))}`);
    }
    // Each student's input as a file of its own, for the command line's check of a class.
    const inputs = unzipSync(Uint8Array.from(await page.evaluate(async () => [...new Uint8Array(
      await window.blobs.get(document.getElementById('set-inputs').href).arrayBuffer())])));
    const { settings: formSettings } = readSettings(program, FORMS[program], ORDERS, SEPARATIONS);
    const wrong = CLASS.split('\n').filter((id) => new TextDecoder().decode(inputs[`${id.replace(/[/\\:*?"<>|]/g, '_')}.in`] ??
      new Uint8Array()) !== makeVariant(program, formSettings, SET_NAME, id).input);
    check(Object.keys(inputs).length === 30 && wrong.length === 0, `exercises, ${where}: the inputs' zip holds ` +
      `${Object.keys(inputs).length} files; wrong or missing: ${JSON.stringify(wrong)}`);
    const parsed = await page.evaluate(async () => {
      const xml = await window.blobs.get(document.getElementById('set-xml').href).text();
      const doc = new DOMParser().parseFromString(xml, 'application/xml');
      return { error: doc.getElementsByTagName('parsererror').length,
        questions: [...doc.querySelectorAll('question')].map((q) => q.getAttribute('type')) };
    });
    check(parsed.error === 0 && parsed.questions.length === 31 && parsed.questions[0] === 'category' &&
      parsed.questions.slice(1).every((type) => type === 'cloze'), `exercises, ${where}: the XML as parsed: ` +
      JSON.stringify(parsed));
    // The cards: one a student, each QR code its row's link.
    await page.click('#set-print-sheet');
    const cards = await page.evaluate(() => ({
      printed: window.printed,
      links: [...document.querySelectorAll('#set-table tbody a')].map((a) => a.href),
      codes: [...document.querySelectorAll('#print-area .card svg.qr')].map((svg) => ({
        viewBox: svg.getAttribute('viewBox'), d: svg.querySelector('path').getAttribute('d') })),
      ids: [...document.querySelectorAll('#print-area .card h2')].map((h) => h.textContent),
    }));
    check(cards.printed === 1 && cards.codes.length === 30 && cards.links.length === 30,
      `exercises, ${where}: ${cards.codes.length} cards, ${cards.links.length} links, printed ${cards.printed}`);
    for (const [k, code] of cards.codes.entries()) {
      // A reader needs a quiet zone of four light modules around the code.
      const size = Number(code.viewBox.split(' ')[2]);
      const inside = [...code.d.matchAll(/M(\d+) (\d+)/g)].every(([, x, y]) => [x, y].every((v) => v >= 4 && v < size - 4));
      check(inside, `exercises, ${where}: card ${k + 1}'s QR code has no quiet zone of four modules`);
      const { data, width } = pixels(code);
      const read = jsQR(data, width, width);
      check(read?.data === cards.links[k], `exercises, ${where}: card ${k + 1}'s QR code reads ` +
        `${JSON.stringify(read?.data)}, not ${cards.links[k]}`);
    }
    check(JSON.stringify(cards.ids) === JSON.stringify(CLASS.split('\n')), `exercises, ${where}: the cards' IDs ` +
      JSON.stringify(cards.ids));
    await page.click('#set-print-key');
    const key = await page.evaluate(() => document.querySelectorAll('#print-area table.key tr').length);
    check(key === 31, `exercises, ${where}: the key has ${key} rows`);
    // Markup in an ID is text, in the table and the cards.
    const markup = await page.evaluate(() => ({
      elements: document.querySelectorAll('#set-table b, #print-area b').length,
      shown: [...document.querySelectorAll('#set-table tbody th')].map((th) => th.textContent).includes('<b>Ann</b>'),
    }));
    check(markup.elements === 0 && markup.shown, `exercises, ${where}: an ID with markup: ${JSON.stringify(markup)}`);
    // The section's code, and nothing from another origin, loaded on opening.
    const loadedNow = await page.evaluate((n) => performance.getEntriesByType('resource').slice(n).map((e) => e.name),
      before);
    check(loadedNow.every((url) => url.startsWith(pageBase.startsWith('file:') ? 'file:' : new URL(base).origin)),
      `exercises: loaded ${loadedNow}`);
    // A student's link: the program waits at the terminal; the numbers are shown, and typed there.
    const link = cards.links[0];
    const numbers = decodeURIComponent(new URL(link).hash.match(/numbers=([^&]*)/)[1]);
    await page.goto('about:blank');
    await open(page, link);
    // The page follows its link once the terminal is set up.
    await page.waitFor(() => !document.getElementById('task').hidden, null, 10000).catch(() => {});
    const task = await page.evaluate(() => ({ hidden: document.getElementById('task').hidden,
      numbers: document.getElementById('task-numbers').textContent,
      program: document.querySelector('input[name=program]:checked').value }));
    check(!task.hidden && task.numbers === numbers && task.program === program,
      `exercises, ${where}: the student's link shows ${JSON.stringify(task)}`);
    check(await screenEndsWith(page, { eigpair: 'please input matrix size n:', quadpanel: `$ quadpanel`,
      rootstep: 'input x0 x1 epsi' }[program]), `exercises, ${where}: the student's link does not wait at the terminal`);
    count += 30; // the one-file page's set counts too: its variants ran there
  }
  // Bad settings get words, and no set; a set made before is withdrawn, not left on show as if it were the new one.
  await openSection(page, base);
  await fill(page, { 'set-name': 'Sheet 1', 'set-program': 'rootstep', 'set-class': 'Ann\nBen', 'set-count': '' });
  const good = await make(page);
  const shown = await page.evaluate(() => !document.getElementById('set-result').hidden &&
    document.getElementById('set-csv').href.startsWith('blob:'));
  check(good.status === '2 variants of rootstep, each run here for its key' && shown,
    `exercises, a set to remake: ${JSON.stringify(good)}, shown ${shown}`);
  await fill(page, { 'set-tolerances': '0.001 1e-8' });
  const remade = await make(page);
  const withdrawn = await page.evaluate(() => ({ hidden: document.getElementById('set-result').hidden,
    rows: document.querySelectorAll('#set-table tbody tr').length,
    links: ['set-csv', 'set-xml'].map((id) => document.getElementById(id).getAttribute('href')) }));
  check(remade.status === 'not made' && JSON.stringify(remade.problems) === JSON.stringify(['A tolerance finer than ' +
    '1e-7 is not reachable in single precision near these roots (rootstep then ends in nan): not 1e-8. Give ' +
    'tolerances from 1e-7 to 0.1.']) && withdrawn.hidden && withdrawn.rows === 0 &&
    withdrawn.links.every((href) => href === null),
  `exercises, a failed remake: ${JSON.stringify(remade)}, the set before: ${JSON.stringify(withdrawn)}`);
  await fill(page, { 'set-tolerances': '0.001' });
  const cases = [
    [{ 'set-class': 'Ann\nBen', 'set-count': '3' }, ['Give the class as a list of names or IDs, or as a count, not ' +
      'both: the list has 2 names and the count is 3. Empty one of them.']],
    [{ 'set-class': 'Zo\u00eb \u00dcnal\nZoe\u0308 U\u0308nal', 'set-count': '' }, ['"Zoë Ünal" is given twice (once ' +
      'in another Unicode form, as a Mac writes names): each student needs an ID of their own.']],
    [{ 'set-class': 'Ann', 'set-program': 'quadpanel', 'set-interval': '904.5' }, ['The interval starts must be whole ' +
      'or half numbers from -80 to 80, such as 1, -2 to 2, or an interval such as [-1, 1]: farther out, the sum is so ' +
      'small that quadpanel prints it with fewer than four significant digits.']],
    [{ 'set-interval': '-2 to 2', 'set-program': 'rootstep' }, []],
    [{ 'set-class': '', 'set-count': '' }, ['The class is empty: give one name or ID a line, or a count.']],
    [{ 'set-class': 'a\nb\na' }, ['"a" is given twice: each student needs an ID of their own.']],
    [{ 'set-class': '', 'set-count': '301' }, ['The count must be a whole number from 1 to 300.']],
    [{ 'set-count': '3', 'set-program': 'quadpanel', 'set-interval': '[0, 3]' },
      ['The interval [0, 3] is 3 wide: quadpanel\'s panels fill an interval 2 wide, [a, a + 2].']],
    [{ 'set-program': 'eigpair', 'set-name': ' ' }, ['The set needs a name: with each ID, it chooses the numbers.']],
  ];
  for (const [values, problems] of cases) {
    await fill(page, values);
    const made = await make(page);
    check((made.status === 'not made') === (problems.length > 0) &&
      JSON.stringify(made.problems) === JSON.stringify(problems),
    `exercises, bad settings ${JSON.stringify(values)}: ${JSON.stringify(made)}`);
  }
  // An order out of range, as a changed page could send it.
  await page.evaluate(() => {
    const option = document.createElement('option');
    option.textContent = '9';
    document.getElementById('set-order').append(option);
  });
  await fill(page, { 'set-name': 'x', 'set-order': '9' });
  const made = await make(page);
  check(JSON.stringify(made.problems) === JSON.stringify(['The order n must be one of 2, 3, 4, 5, 6.']),
    `exercises, n = 9: ${JSON.stringify(made)}`);
  await bookmark(page, check, base);
  return count;
}

// A teacher's bookmark, index.html#exercises, at a phone's width: the section
// opens with its form, and what is below it does not jump down on the way
// (where the engine measures layout shifts: Chromium). Opening it once the
// terminal was set up, and drawing the form when its code came, moved the
// page's second column by 0.53 of the screen.
async function bookmark(page, check, base) {
  await page.viewport({ width: 412, height: 823 });
  await page.goto('about:blank');
  await open(page, `${base}#exercises`);
  await page.waitFor(() => document.getElementById('set-make') !== null, null, 20000);
  await page.waitFor(() => document.querySelector('#terminal .xterm-rows') !== null, null, 20000);
  const seen = await page.evaluate(() => new Promise((resolve) => {
    const open = document.getElementById('exercises').open;
    const kept = document.documentElement.classList.contains('opening-exercises');
    if (!PerformanceObserver.supportedEntryTypes.includes('layout-shift')) {
      resolve({ open, kept, shift: null });
      return;
    }
    // The entries so far, buffered, come in the observer's first call.
    new PerformanceObserver((list, observer) => {
      observer.disconnect();
      const shift = list.getEntries().filter((e) => !e.hadRecentInput).reduce((sum, e) => sum + e.value, 0);
      resolve({ open, kept, shift });
    }).observe({ type: 'layout-shift', buffered: true });
    setTimeout(() => resolve({ open, kept, shift: 0 }), 1000); // no shift at all
  }));
  await page.viewport({ width: 1280, height: 800 });
  check(seen.open, 'exercises: index.html#exercises did not open the section');
  // Else a teacher who closes the section keeps an empty room under its title.
  check(!seen.kept, 'exercises: the room kept for the form stays after the form came');
  check(seen.shift === null || seen.shift < 0.05,
    `exercises: opened at index.html#exercises, the page's layout shifted by ${seen.shift?.toFixed(3)}`);
}
