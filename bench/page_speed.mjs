// eigpair in the page against the native program, side by side: the same
// matrices (n x n of 17-digit numbers, the same for every run), each run
// timed whole (the native process from start to exit; the page from the
// click on "Run with this input" to the exit status, the input already
// read from a file), native and page alternating, and the median of each
// reported with their ratio. Reported, never asserted.
//
//   node bench/page_speed.mjs --site build/web/site --modules build/web/npm/node_modules \
//        --native build/default/eigpair [--engine chromium] [--sizes 300,1000] [--pairs 3]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { openBrowser } from '../tests/browser/engines.mjs';
import { open, serve, streams } from '../tests/browser/harness.mjs';

const settings = { engine: 'chromium', sizes: '300,1000', pairs: '3' };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  settings[argv[i].replace(/^--/, '')] = argv[i + 1];
}
const sizes = settings.sizes.split(',').map(Number);
const pairs = Number(settings.pairs);

// A matrix with a dominant complex pair, written with 17 significant digits.
function matrix(n) {
  let seed = 20261212;
  const next = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648 - 0.5;
  };
  const rows = [`${n}\n`];
  for (let i = 0; i < n; i++) {
    const row = [];
    for (let j = 0; j < n; j++) {
      const rotation = i === j - 1 ? -3 : i === j + 1 ? 3 : 0;
      row.push((next() * 0.1 + rotation + (i === j ? 1 : 0)).toPrecision(17));
    }
    rows.push(`${row.join(' ')}\n`);
  }
  return Buffer.from(rows.join(''));
}

function native(input) {
  const started = process.hrtime.bigint();
  const done = spawnSync(settings.native, [], { input, maxBuffer: 1 << 30 });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  return { seconds, stdout: done.stdout.toString() };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serve(path.resolve(settings.site));
const browser = await openBrowser(settings.engine, settings.modules);
const page = await browser.page({ width: 1280, height: 800 });
await open(page, `${server.origin}/index.html`);
await page.click('#whole summary');
const scratch = mkdtempSync(path.join(tmpdir(), 'numex-page-speed-'));

async function inPage(file) {
  await page.upload('#input-file', file);
  await page.waitFor(() => document.getElementById('input').value !== '');
  // From the click to the exit status, timed in the page itself.
  const seconds = await page.evaluate(() => new Promise((resolve) => {
    const status = document.getElementById('status');
    let started = 0;
    const watch = new MutationObserver(() => {
      if (status.textContent !== '' && started > 0) {
        watch.disconnect();
        resolve((performance.now() - started) / 1000);
      }
    });
    watch.observe(status, { childList: true, characterData: true, subtree: true });
    started = performance.now();
    document.getElementById('run').click();
  }));
  const got = await streams(page);
  await page.evaluate(() => {
    document.getElementById('input').value = '';
    document.getElementById('input-file').value = ''; // so that the same file counts as chosen again
  });
  return { seconds, stdout: got.stdout };
}

for (const n of sizes) {
  const input = matrix(n);
  const file = path.join(scratch, `matrix-${n}.txt`);
  writeFileSync(file, input);
  const times = { native: [], page: [] };
  for (let pair = 0; pair < pairs; pair++) {
    const a = native(input);
    const b = await inPage(file);
    if (a.stdout !== b.stdout) {
      console.log(`n = ${n}: the page printed other digits than the native program`);
      process.exitCode = 1;
    }
    times.native.push(a.seconds);
    times.page.push(b.seconds);
  }
  const ratio = median(times.page) / median(times.native);
  console.log(`eigpair ${n}x${n} (${(input.length / 1e6).toFixed(1)} MB of input) in ${browser.version}: native ` +
    `${median(times.native).toFixed(3)} s, page ${median(times.page).toFixed(3)} s, ratio ${ratio.toFixed(2)} ` +
    `(median of ${pairs} alternating pairs)`);
}
await page.close();
await browser.close();
await server.close();
