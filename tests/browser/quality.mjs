// The page's accessibility and weight, measured in Chromium:
//
//   axe-core      no violations, and nothing left for review in the page's
//                 own markup, in eight states: as it opens, after a --trace
//                 run, with "Exercises for a class" open and a set made,
//                 and with a class's programs checked and a report shown,
//                 each at 1280x800 and at 390x844. What axe
//                 cannot decide inside the terminal widget's own rows
//                 (xterm.js draws text over a canvas-like grid) is counted
//                 and reported, not failed;
//   Lighthouse    the mobile audit, as the page opens and opened at
//                 #exercises (the teachers' section open): accessibility,
//                 best practices and SEO must score 100; performance is
//                 reported (its simulated timings move with the machine).
//
//   node quality.mjs --engine chromium --site build/web/site --modules build/web/npm/node_modules [--out DIR]
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { EXECUTABLES } from './engines.mjs';
import { options, serve, problems, finish } from './harness.mjs';

const settings = options();
const { found, check } = problems();
// Served gzipped, as any static host serves the site: Lighthouse's timings
// follow the bytes that cross its simulated phone network.
const server = await serve(path.resolve(settings.site), { compress: true });
const base = `${server.origin}/index.html`;
const require = createRequire(path.resolve(settings.modules, 'x.js'));
const FLAGS = ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-default-apps'];
const TRACE = '#program=rootstep&args=--trace&input=1.5%202%200.0001';

// axe in the eight states.
const { default: puppeteer } = await import(path.resolve(settings.modules, 'puppeteer-core', 'lib', 'esm', 'puppeteer',
  'puppeteer-core.js'));
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const browser = await puppeteer.launch({ executablePath: EXECUTABLES.chromium, headless: true, args: FLAGS.slice(1) });
const page = await browser.newPage();
const report = [];
// A student's output for "Check a class's programs".
const handedIn = path.join(mkdtempSync(path.join(tmpdir(), 'numex-quality-')), 'Ann.txt');
writeFileSync(handedIn, 'please input matrix size n:\n');
for (const [state, hash] of [['fresh', ''], ['after a --trace run', TRACE], ['with a set made', '#exercises'],
  ['with a class checked', '#exercises']]) {
  for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
    await page.setViewport(viewport);
    await page.goto(`${base}${hash}`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.querySelector('#terminal .xterm-rows') !== null);
    if (hash === TRACE) {
      await page.waitForFunction(() => document.querySelector('#plot canvas') !== null, { timeout: 20000 });
    }
    if (hash === '#exercises') {
      await page.waitForFunction(() => document.getElementById('set-make') !== null, { timeout: 20000 });
      await page.evaluate(() => {
        document.getElementById('set-class').value = 'Ann\n007\n<b>x</b>';
        document.getElementById('set-make').click();
      });
      await page.waitForFunction(() => /variants/.test(document.getElementById('set-status').textContent),
        { timeout: 20000 });
    }
    if (state === 'with a class checked') {
      await page.evaluate(() => {
        document.getElementById('class-check').open = true;
      });
      await (await page.$('#class-files')).uploadFile(handedIn);
      await page.evaluate(() => document.getElementById('class-run').click());
      await page.waitForFunction(() => /checked with/.test(document.getElementById('class-status').textContent),
        { timeout: 20000 });
      await page.evaluate(() => {
        document.querySelector('#class-table details').open = true; // a report behind its click, shown
      });
    }
    await page.evaluate(axeSource); // through the debugger, which the page's policy does not govern
    const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations', 'incomplete'] }));
    const where = `${state} at ${viewport.width}x${viewport.height}`;
    for (const violation of result.violations) {
      check(false, `axe ${where}: ${violation.id}: ${violation.help} (${violation.nodes.map((n) => n.target.join(' ')).join(', ')})`);
    }
    let terminalItems = 0;
    for (const item of result.incomplete) {
      for (const node of item.nodes) {
        const inTerminal = await page.evaluate((selector) => document.querySelector(selector)?.closest('.xterm') != null,
          node.target[0]);
        if (inTerminal) {
          terminalItems += 1;
        } else {
          check(false, `axe ${where}: left for review: ${item.id}: ${item.help} (${node.target.join(' ')}: ` +
            `${node.any.map((reason) => reason.message).join('; ')})`);
        }
      }
    }
    report.push(`${where}: ${result.violations.length} violations, ${terminalItems} items for review inside the terminal widget`);
  }
}
await browser.close();

// Lighthouse, mobile, as its command line runs it by default.
// Both are ES modules, which Node.js 18 cannot require().
const { launch } = await import(pathToFileURL(require.resolve('chrome-launcher')).href);
const lighthouse = (await import(pathToFileURL(require.resolve('lighthouse')).href)).default;
const chrome = await launch({ chromePath: EXECUTABLES.chromium, chromeFlags: FLAGS });
const audit = (url) => lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error',
  onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'] });
const run = await audit(base);
const opened = await audit(`${base}#exercises`);
await chrome.kill();
await server.close();
const scoresOf = ({ lhr }) => Object.fromEntries(Object.entries(lhr.categories).map(([id, c]) => [id, Math.round(c.score * 100)]));
const scores = scoresOf(run);
for (const [where, { lhr }] of [['', run], [' with the teachers\' section open', opened]]) {
  for (const id of ['accessibility', 'best-practices', 'seo']) {
    const failing = lhr.categories[id].auditRefs
      .map((ref) => lhr.audits[ref.id])
      .filter((audit) => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode !== 'informative')
      .map((audit) => `${audit.id}: ${audit.title}`);
    const score = Math.round(lhr.categories[id].score * 100);
    check(score === 100, `Lighthouse${where}: ${id} scores ${score}, not 100: ${failing.join('; ')}`);
  }
}
const metricsOf = ({ lhr }) => ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
  'cumulative-layout-shift', 'speed-index'].map((id) => `${id} ${lhr.audits[id].displayValue}`);
const metrics = metricsOf(run);
if (settings.out) {
  writeFileSync(path.join(settings.out, 'lighthouse.json'), run.report);
}
for (const line of report) {
  console.log(`axe ${line}`);
}
console.log(`Lighthouse ${run.lhr.lighthouseVersion} (mobile) in ${run.lhr.environment.hostUserAgent.match(/Chrome\/\S+/)[0]}: ` +
  `performance ${scores.performance}, accessibility ${scores.accessibility}, best practices ${scores['best-practices']}, ` +
  `SEO ${scores.seo}; ${metrics.join(', ')}`);
const open = scoresOf(opened);
console.log(`Lighthouse with the teachers' section open: performance ${open.performance}, accessibility ` +
  `${open.accessibility}, best practices ${open['best-practices']}, SEO ${open.seo}; ${metricsOf(opened).join(', ')}`);
await finish('page quality', found, 'axe finds nothing in the page\'s own markup in eight states; Lighthouse ' +
  'accessibility, best practices and SEO 100, with the teachers\' section closed and open');
