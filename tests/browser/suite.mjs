// Every browser test of the page, in one session of one engine:
//
//   node suite.mjs --engine chromium|firefox|webkit --site build/web/site
//        --one-file build/web/numex-X.Y.Z.html --modules build/web/npm/node_modules --out build/browser
//
//   1. every golden dialogue case through the site's share links, byte for byte;
//   2. the same through the one-file page, opened from disk (file://);
//   3. the terminal: each program's dialogue typed key by key, starting on
//      the page as it opens with no click, and each editing key;
//   4. typing through every input path a keyboard has (typing.mjs), and
//      what a screen reader and a phone's keyboard get;
//   5. the page: the first visit, share links, pastes of megabytes at the
//      terminal, the streams, #status, exit
//      statuses, --help and --version, the examples, the plots, the layout
//      at desktop and phone size, and loads that fail;
//   6. where a course puts it: frames of a course page on another origin,
//      the one-file page as an uploaded file, the embed code (frames.mjs);
//   7. hostile and malformed links, in the site and the one-file page
//      (hostile.mjs);
//   8. "Check my program": each report of tests/compare/reports/ as the
//      command line gives it (check.mjs);
//   9. "Exercises for a class": a set for each program, its CSV and XML the
//      native programs', its QR codes its links (exercises.mjs);
//  10. "Check a class's programs": a class of 40 handed in as Moodle's zip
//      and as files by ID, its table the native programs' (classes.mjs).
//
// With --only goldens, just 1 and 2 (a release's unpacked site and page);
// with --only a,b,c just the sections named;
// with --fail-fast 1, the run ends after the first section that fails, and
// says which ("failed in section NAME"); with --first a,b as well, the
// sections named run first (the mutation tool's guess at the one that
// catches a slip), then every other.
// Ends with exit status 0 when everything held, 1 otherwise, after listing
// every problem.
import { pathToFileURL } from 'node:url';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { openBrowser } from './engines.mjs';
import { options, serve, goldenCases, version, open, runLinks, linkFor, problems, finish, Stop } from './harness.mjs';
import { keys } from './keys.mjs';
import * as pageTests from './page.mjs';
import * as typingTests from './typing.mjs';
import { frames } from './frames.mjs';
import { hostileLinks } from './hostile.mjs';
import { checkMyProgram } from './check.mjs';
import { exerciseSets } from './exercises.mjs';
import { classCheck } from './classes.mjs';

const settings = options();
const stamp = version();
// With --fail-fast the first failed check ends the run: what the mutation
// tool needs to know, soonest.
const { found, check } = problems({ stopAtFirst: Boolean(settings['fail-fast']) });
const server = await serve(path.resolve(settings.site));
const base = `${server.origin}/index.html`;
const browser = await openBrowser(settings.engine, settings.modules);
const page = await browser.page({ width: 1280, height: 800 });
const counts = {};
const started = Date.now();

// The golden cases through the share links of the page at `at`.
async function goldens(at) {
  await open(page, at);
  const cases = goldenCases(stamp);
  const hashes = cases.map((c) => linkFor('', c).slice(1));
  const results = await runLinks(page, hashes);
  for (const [index, c] of cases.entries()) {
    for (const stream of ['stdout', 'stderr', 'status']) {
      check(results[index][stream] === c[stream], `${at.startsWith('file:') ? 'one-file page' : 'site'} ${c.name}: ` +
        `${stream} ${JSON.stringify(results[index][stream]).slice(0, 300)}, expected ${JSON.stringify(c[stream]).slice(0, 300)}`);
    }
  }
  return cases.length;
}

// The key of each section whose printed name differs from it.
const sectionKey = { 'one-file goldens': 'goldens', 'first visit': 'firstVisit', 'hostile links': 'hostileLinks' };

async function section(name, run) {
  const began = Date.now();
  try {
    counts[name] = await run();
  } catch (error) {
    if (!(error instanceof Stop)) {
      found.push(`${name}: ${error.stack}`);
    }
  }
  console.log(`${settings.engine} ${name}: ${((Date.now() - began) / 1000).toFixed(1)} s`);
  // With --fail-fast (as the mutation tool runs it), the first section
  // that fails ends the run.
  if (settings['fail-fast'] && found.length > 0) {
    console.log(`failed in section ${sectionKey[name] ?? name}`);
    await browser.close();
    await finish(`browser tests in ${browser.version}`, found, '');
  }
}

async function allGoldens() {
  await section('goldens', () => goldens(base));
  if (settings['one-file']) {
    await section('one-file goldens', () => goldens(pathToFileURL(path.resolve(settings['one-file'])).href));
  }
}

if (settings.only === 'goldens') {
  await allGoldens();
  await page.close();
  await browser.close();
  await server.close();
  await finish(`golden cases in ${browser.version}`, found, `${counts.goldens} through the site's links and ` +
    `${counts['one-file goldens'] ?? 0} through the one-file page, identical`);
}
const counted = JSON.parse(readFileSync(path.join(settings.site, '..', 'first-visit.json'), 'utf8')).files;
const context = { base, server, out: settings.out, engine: settings.engine, version: stamp, counted,
  site: path.resolve(settings.site), oneFile: settings['one-file'] };
const sections = {
  goldens: allGoldens,
  firstVisit: () => section('first visit', () => pageTests.firstVisit(page, check, context)),
  keys: () => section('keys', () => keys(page, check, context)),
  // Loads that fail on purpose: what the browser logs of them is expected.
  loadFailures: () => expectingFailedLoads('loadFailures'),
  siteFromDisk: () => expectingFailedLoads('siteFromDisk'),
};
async function expectingFailedLoads(name, test = () => pageTests[name](page, check, context)) {
  const before = page.errors.length;
  await section(name, test);
  page.errors.splice(before, page.errors.length - before, ...page.errors.slice(before).filter((e) =>
    !/Failed to load resource|ERR_EMPTY_RESPONSE|ERR_FAILED|NetworkError|Failed to fetch|blocked by CORS|Cross-Origin Request Blocked/
      .test(e)));
}
for (const name of ['links', 'longLinks', 'largePastes', 'streamsShown', 'statusTiming', 'exitStatuses', 'optionButtons', 'examples', 'plots',
  'layout']) {
  sections[name] = () => section(name, () => pageTests[name](page, check, context));
}
sections.hostileLinks = () => section('hostile links', () => hostileLinks(page, check, context));
sections.checkMyProgram = () => section('checkMyProgram', () => checkMyProgram(page, check, context));
sections.exerciseSets = () => section('exerciseSets', () => exerciseSets(page, check, { ...context, settings }));
sections.classCheck = () => section('classCheck', () => classCheck(page, check, { ...context, settings }));
for (const name of ['handWrittenLinks', 'typing', 'corrections', 'screenReader', 'phone', 'composing']) {
  sections[name] = () => section(name, () => typingTests[name](page, check, context));
}
// The sandboxed site's frame may be refused its script (CORS), as expected.
sections.frames = () => expectingFailedLoads('frames', () => frames(page, check, { ...context, settings }));
// With --fail-fast (as the mutation tool runs it) the sections that are
// quickest to fail for a slip in the page's own code come first, and the
// slowest (hostile links, typing, the golden cases) last.
// With --only a,b the sections named, in that order.
const failFastOrder = ['links', 'handWrittenLinks', 'longLinks', 'streamsShown', 'statusTiming', 'exitStatuses',
  'optionButtons', 'examples', 'plots', 'layout', 'loadFailures', 'siteFromDisk', 'firstVisit', 'keys', 'screenReader',
  'corrections', 'phone', 'composing', 'checkMyProgram', 'exerciseSets', 'classCheck', 'largePastes', 'frames',
  'hostileLinks', 'typing', 'goldens'];
const first = settings.first ? settings.first.split(',') : [];
for (const name of first.filter((n) => !(n in sections))) {
  console.error(`no section named ${name}`);
  process.exit(2);
}
const order = settings.only ? settings.only.split(',') : settings['fail-fast']
  ? [...first, ...failFastOrder.filter((n) => !first.includes(n))]
  : ['goldens', 'firstVisit', 'keys', 'handWrittenLinks', 'hostileLinks', 'typing', 'corrections', 'composing',
    'screenReader', 'phone', 'links', 'longLinks', 'largePastes',
    'streamsShown', 'statusTiming', 'exitStatuses', 'optionButtons', 'examples', 'plots', 'layout', 'loadFailures',
    'siteFromDisk', 'frames', 'checkMyProgram', 'exerciseSets', 'classCheck'];
await open(page, base);
for (const name of order) {
  await sections[name]();
}
for (const error of page.errors) {
  found.push(error);
}
const origins = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
for (const url of origins.filter((u) => !u.startsWith(`${server.origin}/`) && !/^(data|blob):/.test(u))) {
  found.push(`a request to another origin: ${url}`);
}
const engineVersion = browser.version;
await page.close();
await browser.close();
await server.close();
if (settings.only) {
  await finish(`browser tests in ${engineVersion}`, found, `${order.join(', ')}: held`);
}
await finish(`browser tests in ${engineVersion}`, found,
  `${counts.goldens} golden cases through the site's links and ${counts['one-file goldens'] ?? 0} through the ` +
  `one-file page, identical; ${counts.keys} typed dialogues and editing keys; ${counts.typing} dialogues typed ` +
  `through every input path and ${counts.corrections} corrections in mid-line, each as the native program gives it; ` +
  `the screen reader's view (${counts.screenReader}); links written by hand; links, streams, status, exit ` +
  `statuses, ${counts.examples} examples, ${counts.plots} plots, layout and failed loads as a user sees them; ` +
  `the site opened from disk ${counts.siteFromDisk}; a course page's frames, the uploaded one-file page and the ` +
  `embed code; ${counts['hostile links']} hostile and malformed links; ${counts.checkMyProgram} checks of a ` +
  `student's program, each the command line's report; ${counts.exerciseSets} students' variants in exercise sets, ` +
  'their CSV and XML the native programs\' and their QR codes their links; ' +
  `${counts.classCheck} students' programs checked as a class, the table the native programs'; ` +
  `in ${((Date.now() - started) / 1000).toFixed(0)} s`);
