// What large input costs the page, beside the same steps on a small input:
// the browser's memory (the resident size of all its processes, at its
// peak during a step, above what it was before the step) and the page's
// longest task (the longest time its main thread did not get back to a
// timer, measured in the page by a heartbeat). Reported, never asserted.
//
//   node bench/page_sizes.mjs --site build/web/site --modules build/web/npm/node_modules
//        [--engine chromium] [--file-mb 100] [--paste-mb 10] [--line-mb 1]
//
//   file    eigpair on a file of FILE-MB (a matrix of 11-character numbers),
//           then Copy link, Copy embed code, Full page and Run again
//   paste   a PASTE-MB matrix pasted into the terminal (Ctrl+C, Ctrl+V)
//   line    one line of LINE-MB pasted at rootstep's prompt
//
// Each against a baseline of 1/100 of the size, in the same page.
import { readdirSync, readFileSync, mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openBrowser } from '../tests/browser/engines.mjs';
import { copyToClipboard, open, serve, streams, toTerminal, waitForStatus } from '../tests/browser/harness.mjs';

const settings = { engine: 'chromium', 'file-mb': '100', 'paste-mb': '10', 'line-mb': '1' };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  settings[argv[i].replace(/^--/, '')] = argv[i + 1];
}
const MB = 1e6;

// The resident size of every process started from this one (the browser,
// its helpers, a driver), in bytes.
function browserMemory() {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) {
      continue;
    }
    try {
      const parent = Number(readFileSync(`/proc/${entry}/stat`, 'utf8').replace(/^.*\) /, '').split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // the process has gone
    }
  }
  let total = 0;
  const visit = (pid) => {
    for (const child of children.get(pid) ?? []) {
      try {
        total += Number(readFileSync(`/proc/${child}/statm`, 'utf8').split(' ')[1]) * 4096;
      } catch {
        // the process has gone
      }
      visit(child);
    }
  };
  visit(process.pid);
  return total;
}

// A square matrix of about `bytes` bytes of text: 11-character numbers.
function matrix(bytes) {
  const n = Math.max(2, Math.round(Math.sqrt(bytes / 11)));
  const rows = [`${n}\n`];
  let seed = 7;
  for (let i = 0; i < n; i++) {
    const row = [];
    for (let j = 0; j < n; j++) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      row.push((seed / 2147483648 - 0.5 + (i === j ? 1 : 0) + (j === i + 1 ? -3 : j === i - 1 ? 3 : 0)).toFixed(7));
    }
    rows.push(`${row.join(' ')}\n`);
  }
  return rows.join('');
}

const server = await serve(path.resolve(settings.site));
const browser = await openBrowser(settings.engine, settings.modules);
const page = await browser.page({ width: 1280, height: 800 });
await open(page, `${server.origin}/index.html`);
const scratch = mkdtempSync(path.join(tmpdir(), 'numex-page-sizes-'));

// The page's longest task and the browser's peak memory while `act` runs.
async function measured(act) {
  await page.evaluate(() => {
    const beat = { longest: 0, last: performance.now(), calm: performance.now(), on: true };
    window.numexBeat = beat;
    const tick = () => {
      const now = performance.now();
      beat.longest = Math.max(beat.longest, now - beat.last);
      if (now - beat.last > 50) {
        beat.calm = now; // the last time the page was held
      }
      beat.last = now;
      if (beat.on) {
        setTimeout(tick, 0);
      }
    };
    setTimeout(tick, 0);
  });
  const before = browserMemory();
  let peak = before;
  const sampler = setInterval(() => {
    peak = Math.max(peak, browserMemory());
  }, 100);
  const started = Date.now();
  const result = await act();
  const seconds = (Date.now() - started) / 1000;
  // The step is done when the page has kept to its timers for a second:
  // the terminal's widget may still be drawing what the step wrote after
  // the result is shown, and that work is the step's too.
  const longest = await page.evaluate(() => new Promise((resolve) => {
    const settled = () => {
      const beat = window.numexBeat;
      const now = performance.now();
      if (now - beat.last > 50) { // a hold that the heartbeat has not yet seen end
        beat.longest = Math.max(beat.longest, now - beat.last);
        beat.calm = now;
      }
      if (now - beat.calm > 1000) {
        beat.on = false;
        resolve(beat.longest);
      } else {
        setTimeout(settled, 100);
      }
    };
    setTimeout(settled, 0);
  }));
  clearInterval(sampler);
  peak = Math.max(peak, browserMemory());
  return { seconds, longest, memory: peak - before, result };
}

const reports = [];
function report(step, size, { seconds, longest, memory }) {
  reports.push({ step, size, seconds, longest, memory });
  console.log(`${browser.version}: ${step}, ${(size / MB).toFixed(2)} MB: ${seconds.toFixed(2)} s, longest task ` +
    `${longest.toFixed(0)} ms, memory +${(memory / MB).toFixed(0)} MB`);
}

// Clicks `selector` and waits for `done` in the page.
async function step(name, size, selector, done) {
  report(name, size, await measured(async () => {
    await page.click(selector);
    await page.waitFor(done, null, 60000);
  }));
}

async function fileSteps(bytes) {
  const file = path.join(scratch, 'matrix.txt');
  const text = matrix(bytes);
  writeFileSync(file, text);
  const size = text.length;
  await page.evaluate(() => {
    document.getElementById('whole').open = true;
    document.querySelector('input[value="eigpair"]').click();
    document.getElementById('input').value = ''; // so that the file's text is seen to arrive
    document.getElementById('input-file').value = '';
  });
  report('file: read and run', size, await measured(async () => {
    await page.upload('#input-file', file);
    await page.waitFor(() => document.getElementById('input').value !== '', null, 60000);
    await page.click('#run');
    await waitForStatus(page, 600000);
  }));
  const { status, stdout } = await streams(page);
  const rows = (stdout.match(/ row\n/g) ?? []).length;
  if (status !== '0' || rows !== Number(text.slice(0, text.indexOf('\n')))) {
    console.log(`the run of the file ended with status ${status} after ${rows} rows`);
    process.exitCode = 1;
  }
  await page.evaluate(() => {
    document.getElementById('link').value = '';
    document.getElementById('embed').value = '';
  });
  await step('file: Copy link', size, '#copy-link', () => document.getElementById('link').value !== '');
  await step('file: Copy embed code', size, '#copy-embed', () => document.getElementById('embed').value !== '');
  report('file: Full page', size, await measured(() => page.evaluate(() => {
    const full = document.getElementById('frame-full');
    full.dispatchEvent(new Event('focus'));
    return full.href;
  })));
  await step('file: Run again', size, '#again', () => document.getElementById('status').textContent === '');
  rmSync(file);
}

// Pastes `text` into the terminal, as a user does: copied from a box of the
// page with Ctrl+C, pasted with Ctrl+V.
async function paste(text) {
  await copyToClipboard(page, text);
  await toTerminal(page);
  return measured(async () => {
    await page.press('Control+v');
    await waitForStatus(page, 600000);
  });
}

async function startAt(program) {
  await page.evaluate((name) => {
    const choice = document.querySelector(`input[value="${name}"]`);
    // The program chosen already starts again with "Run again".
    (choice.checked ? document.getElementById('again') : choice).click();
  }, program);
  await page.waitFor(() => document.getElementById('status').textContent === '');
}

async function pasteSteps(bytes) {
  await startAt('eigpair');
  const text = matrix(bytes);
  report('paste: a matrix into the terminal', text.length, await paste(text));
}

async function lineSteps(bytes) {
  await startAt('rootstep');
  const line = `1 2 0.001 ${'5 '.repeat(Math.round(bytes / 2))}\n`;
  report('line: one line at the prompt', line.length, await paste(line));
}

try {
  for (const [steps, mb] of [[fileSteps, settings['file-mb']], [pasteSteps, settings['paste-mb']],
    [lineSteps, settings['line-mb']]]) {
    await steps(Number(mb) * MB / 100);
    await steps(Number(mb) * MB);
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
  await page.close();
  await browser.close();
  await server.close();
}
