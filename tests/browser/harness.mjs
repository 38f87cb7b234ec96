// What the browser tests share: their options, a static server for the
// site, the page's own ways of being used (a share link, the whole input,
// the terminal's screen), and the report of what failed.
//
// The site is served on 127.0.0.1 by a small server here, which can also
// stop answering, as a site does when the connection is lost. What the page
// loads is read from the browser's own record of it (Resource Timing), the
// same in every engine.
import { createReadStream, existsSync, mkdirSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createGzip } from 'node:zlib';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const PROGRAMS = ['eigpair', 'quadpanel', 'rootstep'];

export function options() {
  const found = { out: null };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    found[argv[i].replace(/^--/, '')] = argv[i + 1];
  }
  if (!found.engine || !found.site || !found.modules) {
    console.error('usage: node TEST.mjs --engine chromium|firefox|webkit --site DIR --modules DIR [--one-file FILE] ' +
      '[--out DIR]');
    process.exit(2);
  }
  if (found.out) {
    mkdirSync(found.out, { recursive: true });
  }
  return found;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.in': 'text/plain; charset=utf-8',
};

// The site on a free port of 127.0.0.1: { origin, refuse(pattern),
// missing(pattern), close() }. While `refuse` holds a pattern, a request for
// a path that matches it is cut off without an answer, as when the
// connection to the site is lost; while `missing` does, it is answered 404
// Not Found, as by a site that lacks the file. With `compress`, the files
// go gzipped to a browser that accepts it, as a static host sends them.
export function serve(site, { compress = false } = {}) {
  let refused = null;
  let lacking = null;
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    if (refused && refused.test(name)) {
      request.socket.destroy();
      return;
    }
    const file = path.join(site, name);
    if (!file.startsWith(site) || !existsSync(file) || statSync(file).isDirectory() || lacking?.test(name)) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    const type = TYPES[path.extname(file)] ?? 'application/octet-stream';
    if (compress && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      response.writeHead(200, { 'Content-Type': type, 'Content-Encoding': 'gzip', Vary: 'Accept-Encoding' });
      createReadStream(file).pipe(createGzip()).pipe(response);
      return;
    }
    response.writeHead(200, { 'Content-Type': type });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        origin: `http://127.0.0.1:${server.address().port}`,
        refuse(pattern) {
          refused = pattern;
        },
        missing(pattern) {
          lacking = pattern;
        },
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// The encoding of a share link: every byte percent-encoded but those that
// encodeURIComponent leaves alone.
export function linkFor(base, { program, args = '', input }) {
  const encode = (bytes) => [...bytes].map((b) => (/[A-Za-z0-9\-_.!~*'()]/.test(String.fromCharCode(b)) && b < 128
    ? String.fromCharCode(b) : `%${b.toString(16).toUpperCase().padStart(2, '0')}`)).join('');
  const fields = [`program=${encode(Buffer.from(program))}`];
  if (args !== '') {
    fields.push(`args=${encode(Buffer.from(args))}`);
  }
  fields.push(`input=${encode(Buffer.from(input))}`); // even empty: a run, not the program waiting
  return `${base}#${fields.join('&')}`;
}

// Opens each link's fragment in the tab that shows the page, as following
// a link to the same page does, and collects what the page shows once the
// run has ended: [{ status, stdout, stderr }]. The loop runs in the page,
// so that a thousand runs take no thousand round trips.
export async function runLinks(page, hashes) {
  const results = [];
  for (let start = 0; start < hashes.length; start += 40) {
    const batch = await page.evaluate(async (hashes40) => {
      const text = (id) => document.getElementById(id).textContent;
      const changed = () => new Promise((resolve) => window.addEventListener('hashchange', resolve, { once: true }));
      const done = [];
      for (const hash of hashes40) {
        if (location.hash !== '') {
          const cleared = changed();
          location.hash = '';
          await cleared;
        }
        const followed = changed();
        location.hash = hash;
        await followed;
        const began = Date.now();
        while (text('status') === '') {
          if (Date.now() - began > 15000) {
            return { done, stuck: hash };
          }
          await new Promise((resolve) => setTimeout(resolve, 5));
        }
        done.push({ status: text('status'), stdout: text('stdout'), stderr: text('stderr') });
      }
      return { done };
    }, hashes.slice(start, start + 40));
    results.push(...batch.done);
    if (batch.stuck) {
      throw new Error(`the run of the link #${batch.stuck.slice(0, 100)} did not end within 15 s`);
    }
  }
  return results;
}

// Opens `url` and waits until the page is ready: its script has started the
// terminal (so that it follows links from then on).
export async function open(page, url) {
  await page.goto(url);
  await page.waitFor(() => document.querySelector('#terminal .xterm-rows') !== null);
}

// Copies `text` to the clipboard as a user does: typed into the input box
// (which is opened), selected, Ctrl+C. The box keeps the text.
export async function copyToClipboard(page, text) {
  await page.evaluate((t) => {
    document.getElementById('whole').open = true;
    const box = document.getElementById('input');
    box.value = t;
    box.focus();
    box.select();
  }, text);
  await page.press('Control+c');
}

// Empties the input box and gives the terminal the keyboard, for a paste.
export function toTerminal(page) {
  return page.evaluate(() => {
    document.getElementById('input').value = '';
    document.querySelector('#terminal textarea').focus();
  });
}

export function streams(page) {
  return page.evaluate(() => ({
    stdout: document.getElementById('stdout').textContent,
    stderr: document.getElementById('stderr').textContent,
    status: document.getElementById('status').textContent,
  }));
}

export function waitForStatus(page, timeout = 30000) {
  return page.waitFor(() => document.getElementById('status').textContent !== '', null, timeout);
}

// The terminal's screen as text: its rows, without trailing blanks.
export function screen(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('#terminal .xterm-rows > div')]
      .map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd())
      .join('\n')
      .trimEnd());
}

// Waits until the terminal's screen, its white space left out (rows wrap),
// ends with `text`; false, with the screen, when it does not in time.
export async function screenEndsWith(page, text, timeout = 10000) {
  const wanted = text.replace(/\s+/g, '');
  try {
    await page.waitFor((w) => [...document.querySelectorAll('#terminal .xterm-rows > div')]
      .map((row) => row.textContent).join('').replace(/\s+/g, '').endsWith(w), wanted, timeout);
    return true;
  } catch {
    return false;
  }
}

// Every file the page has loaded, as paths relative to `origin`, or whole
// addresses when from elsewhere.
export function loaded(page) {
  return page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));
}

// A golden dialogue case: its program, input bytes, arguments and the
// expected streams; cases with an address-space limit are a native matter.
export function goldenCases(version) {
  const cases = [];
  const read = (file, otherwise = '') =>
    existsSync(file) ? readFileSync(file, 'utf8').replaceAll('@PROJECT_VERSION@', version) : otherwise;
  for (const program of PROGRAMS) {
    const directory = path.join(ROOT, 'tests', program, 'dialogues');
    for (const name of readdirSync(directory).filter((file) => file.endsWith('.in')).sort()) {
      const base = path.join(directory, name.slice(0, -3));
      if (existsSync(`${base}.ulimit`)) {
        continue;
      }
      cases.push({
        name: `${program}/${name.slice(0, -3)}`,
        program,
        args: read(`${base}.args`).split('\n').filter((word) => word !== '').join(' '),
        input: readFileSync(`${base}.in`),
        stdout: read(`${base}.out`),
        stderr: read(`${base}.err`),
        status: read(`${base}.status`, '0').trim(),
      });
    }
  }
  return cases;
}

export function version() {
  return readFileSync(path.join(ROOT, 'CMakeLists.txt'), 'utf8').match(/project\(numex VERSION (\S+)/)[1];
}

// Collects the problems of a run of tests: `check(ok, what)` records `what`
// (text, or a function that makes it, perhaps asynchronously) when `ok` is
// false, and returns `ok`. With `stopAtFirst`, a failed check also throws a
// Stop, which ends the test that made it.
export class Stop extends Error {}

export function problems({ stopAtFirst = false } = {}) {
  const found = [];
  return {
    found,
    check(ok, what) {
      if (!ok) {
        found.push(typeof what === 'function' ? Promise.resolve(what()) : what);
        if (stopAtFirst) {
          throw new Stop();
        }
      }
      return ok;
    },
  };
}

// Reports the problems found and exits.
export async function finish(name, found, summary) {
  const said = await Promise.all(found);
  for (const problem of said) {
    console.log(`FAIL ${problem}`);
  }
  console.log(said.length === 0 ? `${name}: ${summary}` : `${name}: ${said.length} problems`);
  process.exit(said.length === 0 ? 0 : 1);
}
