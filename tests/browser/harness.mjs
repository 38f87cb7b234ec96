// What the browser tests share. The site is served by Python's http.server
// on 127.0.0.1, as the README serves it; Chromium from Debian's packages is
// driven by playwright-core from the site's own lockfile; every request a
// page makes is recorded, so that a test can show that none went to another
// origin. Each test is a node script:
//
//   node TEST.mjs --site build/web/site --modules build/web/npm/node_modules --out build/browser
//
// and ends with exit status 0 when everything held, 1 otherwise.
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

export function options() {
  const found = { site: null, modules: null, out: null, chromium: '/usr/bin/chromium' };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    found[argv[i].replace(/^--/, '')] = argv[i + 1];
  }
  if (!found.site || !found.modules) {
    console.error('usage: node TEST.mjs --site DIR --modules DIR [--out DIR] [--chromium PATH]');
    process.exit(2);
  }
  if (found.out) {
    mkdirSync(found.out, { recursive: true });
  }
  return found;
}

// The site served on a free port of 127.0.0.1: { origin, close() }.
export function serve(site) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  return new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const port = said.match(/port (\d+)/);
      if (port) {
        resolve({ origin: `http://127.0.0.1:${port[1]}`, close: () => server.kill() });
      }
    });
    server.on('exit', () => reject(new Error(`http.server ended: ${said}`)));
  });
}

// Chromium as root needs --no-sandbox; the rest keeps it from reaching for
// the network on its own (updates, sync), which a closed network refuses.
export async function launch(settings) {
  const { chromium } = await import(pathToFileURL(path.resolve(settings.modules, 'playwright-core', 'index.mjs')).href);
  return chromium.launch({
    executablePath: settings.chromium,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-default-apps'],
  });
}

// A page that records every request it makes into `requests`, and fails
// the test on any error in the page.
export async function openPage(browser, requests, problems, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage({ viewport });
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => problems.push(`error in the page: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console error: ${message.text()}`);
    }
  });
  return page;
}

// The site served, Chromium started and a page opened at index.html: what
// every test starts with. `stop()` ends them.
export async function start(settings, waitUntil = 'load') {
  const server = await serve(settings.site);
  const browser = await launch(settings);
  const requests = [];
  const problems = [];
  const page = await openPage(browser, requests, problems);
  await page.goto(`${server.origin}/index.html`, { waitUntil });
  return {
    origin: server.origin,
    browser,
    page,
    requests,
    problems,
    async stop() {
      await browser.close();
      server.close();
    },
  };
}

export function waitForStatus(page, timeout = 60000) {
  return page.waitForFunction(() => document.getElementById('status').textContent !== '', null, { timeout });
}

export function streams(page) {
  return page.evaluate(() => ({
    stdout: document.getElementById('stdout').textContent,
    stderr: document.getElementById('stderr').textContent,
    status: document.getElementById('status').textContent,
  }));
}

// One run in "whole input at once" mode, with the input's bytes exactly as
// given (through the page's file input, so that any bytes at all go in).
export async function runWhole(page, { program, args = '', input }) {
  await page.check(`input[name="program"][value="${program}"]`);
  await page.check('input[name="mode"][value="whole"]');
  await page.fill('#args', args);
  await page.setInputFiles('#input-file', { name: 'input.txt', mimeType: 'text/plain', buffer: Buffer.from(input) });
  await page.click('#run');
  await waitForStatus(page);
  return streams(page);
}

// The terminal's screen as text: its rows, without trailing blanks.
export function screen(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('#terminal .xterm-rows > div')]
      .map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd())
      .join('\n')
      .trimEnd(),
  );
}

// Requests that left the site's origin (data: and blob: stay in the page).
export function foreign(requests, origin) {
  return requests.filter((url) => !url.startsWith(`${origin}/`) && !/^(data|blob):/.test(url));
}

export function version(root) {
  return readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8').match(/project\(numex VERSION (\S+)/)[1];
}

// Reports the problems found and exits.
export function finish(name, problems, summary) {
  for (const problem of problems) {
    console.log(`FAIL ${problem}`);
  }
  console.log(problems.length === 0 ? `${name}: ${summary}` : `${name}: ${problems.length} problems`);
  process.exit(problems.length === 0 ? 0 : 1);
}
