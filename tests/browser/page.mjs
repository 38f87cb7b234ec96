// The page as a whole: a first visit loads exactly the files the build
// counted (and nothing from another origin); a share link fills in and runs
// its program once, and "copy link" makes the same link again; every example
// runs with one click; --trace draws its plot and the trace can be
// downloaded as the program wrote it; every control has a name for screen
// readers and the terminal can be left with Tab; and screenshots at desktop
// and phone size are saved in --out for a person to look at.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { options, start, openPage, streams, waitForStatus, foreign, finish } from './harness.mjs';

const settings = options();
// A first visit: what it loads, against the build's list.
const session = await start(settings, 'networkidle');
const { origin, browser, requests, problems } = session;
let { page } = session;
const loaded = new Set(requests.map((url) => new URL(url).pathname.slice(1)).filter((name) => name !== ''));
const counted = JSON.parse(readFileSync(path.join(settings.site, '..', 'first-visit.json'), 'utf8'));
const listed = new Set(counted.files);
for (const name of loaded) {
  if (!listed.has(name)) {
    problems.push(`a first visit loads ${name}, which the build does not count`);
  }
}
for (const name of listed) {
  if (!loaded.has(name)) {
    problems.push(`the build counts ${name}, which a first visit does not load`);
  }
}
if ((await page.textContent('#status')) !== '') {
  problems.push('#status is not empty before the first run');
}

// Every control has a name that a screen reader can say.
const unnamed = await page.evaluate(() =>
  [...document.querySelectorAll('button, input, textarea, a, [role="region"], pre')]
    .filter((element) => {
      const labelled = element.labels?.length > 0 || element.getAttribute('aria-label') || element.getAttribute('aria-labelledby');
      return !labelled && element.textContent.trim() === '' && !element.closest('.xterm');
    })
    .map((element) => element.outerHTML.slice(0, 80)),
);
for (const element of unnamed) {
  problems.push(`no accessible name: ${element}`);
}

// With the keyboard alone: into the terminal and out again with Tab.
await page.focus('#start');
await page.keyboard.press('Enter');
await page.waitForTimeout(200);
const inTerminal = await page.evaluate(() => document.activeElement.closest('#terminal') !== null);
await page.keyboard.press('Tab');
const leftTerminal = await page.evaluate(() => document.activeElement.closest('#terminal') === null);
if (!inTerminal || !leftTerminal) {
  problems.push(`keyboard: the terminal took the focus ${inTerminal}, Tab left it ${leftTerminal}`);
}

// A share link: filled in and run once.
const link = `${origin}/index.html#program=rootstep&args=--trace&input=1.5%202%200.0001`;
const root = path.resolve(settings.site, '..', '..', '..');
const golden = (name) => readFileSync(path.join(root, 'tests', 'rootstep', 'dialogues', name), 'utf8');
async function expectLinkRun(where) {
  await waitForStatus(page);
  const got = await streams(page);
  if (got.stdout !== golden('largest_root.out') || got.stderr !== golden('option_trace.err') || got.status !== '0') {
    problems.push(`${where}: ${JSON.stringify(got)}`);
  }
  if ((await page.inputValue('#args')) !== '--trace' || (await page.inputValue('#input')) !== '1.5 2 0.0001') {
    problems.push(`${where}: the link did not fill in the arguments and the input`);
  }
  await page.waitForSelector('#plot canvas', { timeout: 10000 }).catch(() => problems.push(`${where}: no plot drawn`));
}
await page.close();
page = await openPage(browser, requests, problems);
await page.goto(link);
await expectLinkRun('share link');
const runs = await page.evaluate(() => document.querySelectorAll('#terminal .xterm-rows > div').length > 0);
if (!runs) {
  problems.push('share link: the terminal shows nothing');
}

// The trace, downloaded, is standard error as the program wrote it.
const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-trace')]);
const saved = readFileSync(await download.path(), 'utf8');
if (saved !== golden('option_trace.err') || download.suggestedFilename() !== 'rootstep-trace.txt') {
  problems.push(`the downloaded trace ${download.suggestedFilename()} differs from standard error`);
}

// "Copy link" makes the link again, and it runs the same.
await page.click('#copy-link');
const copied = await page.inputValue('#link');
if (copied !== link) {
  problems.push(`copy link gave ${copied}, not ${link}`);
}

// Screenshots of a run with its plot, at desktop and at phone size.
for (const [name, viewport] of [['desktop', { width: 1280, height: 800 }], ['phone', { width: 390, height: 844 }]]) {
  const shot = await openPage(browser, requests, problems, viewport);
  await shot.goto(link);
  await waitForStatus(shot);
  await shot.waitForSelector('#plot canvas');
  await shot.waitForTimeout(300);
  await shot.screenshot({ path: path.join(settings.out ?? '.', `page-${name}.png`), fullPage: true });
  const wide = await shot.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  if (wide > 0) {
    problems.push(`${name}: the page is ${wide} px wider than the screen`);
  }
  await shot.close();
}

// Every example runs with one click.
let examples = 0;
for (const program of ['eigpair', 'quadpanel', 'rootstep']) {
  await page.check(`input[name="program"][value="${program}"]`);
  const buttons = await page.$$('#examples button');
  for (let i = 0; i < buttons.length; i++) {
    const button = (await page.$$('#examples button'))[i];
    const title = await button.textContent();
    await button.click();
    await waitForStatus(page);
    if (title === 'Panel count sweep') {
      await page.waitForFunction(() => document.querySelector('#plot-note').textContent.startsWith('Each point'));
    }
    const got = await streams(page);
    if (got.status !== '0' || got.stdout === '') {
      problems.push(`example ${program} "${title}": ${JSON.stringify(got)}`);
    }
    examples += 1;
  }
}

for (const url of foreign(requests, origin)) {
  problems.push(`a request to another origin: ${url}`);
}
await session.stop();
finish('browser page', problems, `first visit ${counted.compressed_bytes} bytes compressed in ${listed.size} files as counted; ` +
  `share link, copy link, download, keyboard and labels right; ${examples} examples ran; screenshots in ${settings.out}`);
