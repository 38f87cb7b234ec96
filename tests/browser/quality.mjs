// The page's accessibility and weight, measured in Chromium:
//
//   axe-core      no violations, and nothing left for review in the page's
//                 own markup, in four states: as it opens and after a
//                 --trace run, each at 1280x800 and at 390x844. What axe
//                 cannot decide inside the terminal widget's own rows
//                 (xterm.js draws text over a canvas-like grid) is counted
//                 and reported, not failed;
//   Lighthouse    the mobile audit: accessibility, best practices and SEO
//                 must score 100; performance is reported (its simulated
//                 timings move with the machine).
//
//   node quality.mjs --engine chromium --site build/web/site --modules build/web/npm/node_modules [--out DIR]
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { EXECUTABLES } from './engines.mjs';
import { options, serve, problems, finish } from './harness.mjs';

const settings = options();
const { found, check } = problems();
const server = await serve(path.resolve(settings.site));
const base = `${server.origin}/index.html`;
const require = createRequire(path.resolve(settings.modules, 'x.js'));
const FLAGS = ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-default-apps'];
const TRACE = '#program=rootstep&args=--trace&input=1.5%202%200.0001';

// axe in the four states.
const { default: puppeteer } = await import(path.resolve(settings.modules, 'puppeteer-core', 'lib', 'esm', 'puppeteer',
  'puppeteer-core.js'));
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const browser = await puppeteer.launch({ executablePath: EXECUTABLES.chromium, headless: true, args: FLAGS.slice(1) });
const page = await browser.newPage();
const report = [];
for (const [state, hash] of [['fresh', ''], ['after a --trace run', TRACE]]) {
  for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
    await page.setViewport(viewport);
    await page.goto(`${base}${hash}`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.querySelector('#terminal .xterm-rows') !== null);
    if (hash) {
      await page.waitForFunction(() => document.querySelector('#plot canvas') !== null, { timeout: 20000 });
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
          check(false, `axe ${where}: left for review: ${item.id}: ${item.help} (${node.target.join(' ')})`);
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
const run = await lighthouse(base, { port: chrome.port, output: 'json', logLevel: 'error',
  onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'] });
await chrome.kill();
await server.close();
const scores = Object.fromEntries(Object.entries(run.lhr.categories).map(([id, c]) => [id, Math.round(c.score * 100)]));
for (const id of ['accessibility', 'best-practices', 'seo']) {
  const failing = run.lhr.categories[id].auditRefs
    .map((ref) => run.lhr.audits[ref.id])
    .filter((audit) => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode !== 'informative')
    .map((audit) => `${audit.id}: ${audit.title}`);
  check(scores[id] === 100, `Lighthouse ${id} scores ${scores[id]}, not 100: ${failing.join('; ')}`);
}
const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift',
  'speed-index'].map((id) => `${id} ${run.lhr.audits[id].displayValue}`);
if (settings.out) {
  writeFileSync(path.join(settings.out, 'lighthouse.json'), run.report);
}
for (const line of report) {
  console.log(`axe ${line}`);
}
console.log(`Lighthouse ${run.lhr.lighthouseVersion} (mobile) in ${run.lhr.environment.hostUserAgent.match(/Chrome\/\S+/)[0]}: ` +
  `performance ${scores.performance}, accessibility ${scores.accessibility}, best practices ${scores['best-practices']}, ` +
  `SEO ${scores.seo}; ${metrics.join(', ')}`);
await finish('page quality', found, 'axe finds nothing in the page\'s own markup in four states; Lighthouse ' +
  'accessibility, best practices and SEO 100');
