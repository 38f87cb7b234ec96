// Where a course puts the page: a course page on a second origin (another
// port of 127.0.0.1) that frames the site and the one-file page as teachers
// and course platforms do, and the one-file page served as a platform serves
// an uploaded file (Content-Security-Policy: sandbox allow-scripts).
//
//   plain              the site in a plain frame, running its link's input
//   sandboxed site     the site in a frame with sandbox="allow-scripts": it
//                      runs, or says that the frame is restricted, and what
//                      works there (never "from disk" or "offline"): the
//                      one-file page, which its link opens in the frame
//   sandboxed one-file the one-file page in such a frame, running
//   compact, small     #program=rootstep in frames of 640×480 and 360×400:
//                      the prompt in view without scrolling, no run ended;
//                      the first also takes a typed dialogue
//   pasted             the code "Copy embed code" gave, pasted into the page
//
// The course page keeps its scroll position and its keyboard focus while
// the frames start. Results are compared with the native programs' output.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { linkFor, streams, waitForStatus } from './harness.mjs';

const ROOTSTEP = { program: 'rootstep', input: '1.5 2 0.0001',
  stdout: 'input x0 x1 epsi\nthe solution is 1.879385 \nthe steps used are 5 \n' };
const TYPED = { line: '1 2 0.001', stdout: 'input x0 x1 epsi\nthe solution is 1.879385 \nthe steps used are 6 \n' };
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The course page: text, a notes field that has the keyboard, the page
// scrolled to 240 px (both set by the page's own script before any frame
// loads, with text enough below to scroll that far, and the field in view
// there, which WebKit would otherwise scroll to), then the frames.
function coursePage(site, oneFile) {
  const run = linkFor('', ROOTSTEP);
  const frame = (id, src, attributes = '') =>
    `<iframe id="${id}" src="${src}" width="640" height="480" title="${id}" ${attributes}></iframe>`;
  return `<!doctype html><html lang="en"><head><meta charset="utf-8"><link rel="icon" href="data:,"><title>Week 4: the secant method</title></head>
<body style="font-family: sans-serif">
<h1>Week 4: the secant method</h1>
<div style="height: 400px">Read section 4.2 first.</div>
<p><label>Notes <input id="notes"></label></p>
<div style="height: 1600px"></div>
<script>document.getElementById('notes').focus({ preventScroll: true }); scrollTo(0, 240);</script>
${frame('plain', `${site}/index.html${run}`)}
${frame('sandboxed-site', `${site}/index.html${run}`, 'sandbox="allow-scripts"')}
${frame('sandboxed-one-file', `${site}/${oneFile}${run}`, 'sandbox="allow-scripts"')}
${frame('compact', `${site}/index.html#program=rootstep`)}
<iframe id="small" src="${site}/index.html#program=rootstep" width="360" height="400" title="small"></iframe>
<div id="pasted"></div>
<div style="height: 1500px"></div>
<script>
window.framesLoaded = 0;
for (const frame of document.querySelectorAll('iframe')) {
  frame.addEventListener('load', () => { window.framesLoaded += 1; });
}
</script>
</body></html>`;
}

// The course platform: the course page, and the one-file page as an uploaded
// file, served in a sandbox of its own.
function coursePlatform(site, oneFilePath) {
  const oneFile = path.basename(oneFilePath);
  const server = createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname;
    if (name === '/course.html') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(coursePage(site, oneFile));
    } else if (name === '/upload/numex.html') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8',
        'Content-Security-Policy': 'sandbox allow-scripts' });
      response.end(readFileSync(oneFilePath));
    } else {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ origin: `http://127.0.0.1:${server.address().port}`,
      close: () => new Promise((done) => {
        server.close(done);
        server.closeAllConnections(); // a browser keeps its connections open for a while
      }) }));
  });
}

// What a frame shows: its streams and status, its notice, where its prompt
// is, whether it scrolled, and its compact bar.
function shown() {
  const text = (id) => document.getElementById(id)?.textContent ?? null;
  const notice = document.getElementById('notice');
  const rows = [...document.querySelectorAll('#terminal .xterm-rows > div')];
  const prompt = rows.find((row) => row.textContent.includes('input x0 x1 epsi'));
  return {
    status: text('status'),
    stdout: text('stdout'),
    stderr: text('stderr'),
    notice: notice && !notice.hidden ? notice.textContent : '',
    prompt: prompt ? Math.round(prompt.getBoundingClientRect().bottom) : null,
    height: innerHeight,
    scrolled: scrollY,
    framed: document.documentElement.classList.contains('framed'),
    program: text('frame-program'),
    full: document.getElementById('frame-full')?.getAttribute('href') ?? null,
  };
}

// Polls the frame until `done(what it shows)`, or gives the last it showed.
async function frameUntil(page, frame, done, timeout = 20000) {
  const t0 = Date.now(); try { return await frameUntil0(page, frame, done, timeout); } finally { if (process.env.DEBUG_FRAMES) console.log(frame, Date.now() - t0); }
}
async function frameUntil0(page, frame, done, timeout) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await page.inFrame(frame, shown).catch((error) => ({ error: error.message }));
    if (!last.error && done(last)) {
      return last;
    }
    await pause(100);
  }
  return last;
}

const ran = (s) => s.status === '0' && s.stdout === ROOTSTEP.stdout;
const restricted = (s) => s.notice.includes('restricted frame') && s.notice.includes('one-file page') &&
  !/from disk|offline/.test(s.notice);

export async function frames(page, check, { base, engine, out, settings }) {
  const site = new URL(base).origin;
  const platform = await coursePlatform(site, path.resolve(settings['one-file']));
  try {
    await page.viewport({ width: 1280, height: 800 });
    await page.goto(`${platform.origin}/course.html`);
    // The course page keeps its place and its keyboard while its frames
    // start their programs. (Checked before a driver steps into a frame:
    // WebKit's scrolls the page to it.)
    await page.waitFor(() => window.framesLoaded === 5, null, 20000).catch(() => {});
    await pause(2500);
    const course = await page.evaluate(() => ({ scrolled: scrollY, focus: document.activeElement?.id ?? null }));
    check(course.scrolled === 240 && course.focus === 'notes',
      `frames, ${engine}: the course page ${JSON.stringify(course)} after its frames started (was at 240, notes)`);
    const plain = await frameUntil(page, '#plain', ran);
    check(ran(plain) && plain.framed, `frames, ${engine}: the plain frame shows ${JSON.stringify(plain)}`);
    const sandboxed = await frameUntil(page, '#sandboxed-site', (s) => ran(s) || s.notice !== '');
    check(ran(sandboxed) || restricted(sandboxed),
      `frames, ${engine}: the sandboxed site neither runs nor says its frame is restricted: ${JSON.stringify(sandboxed)}`);
    const oneFile = await frameUntil(page, '#sandboxed-one-file', ran);
    check(ran(oneFile), `frames, ${engine}: the sandboxed one-file page shows ${JSON.stringify(oneFile)}`);
    for (const frame of ['#compact', '#small']) {
      await frameUntil(page, frame, (s) => s.program === 'rootstep');
    }
    const focus = await page.evaluate(() => document.activeElement?.id ?? null);
    check(focus === 'notes', `frames, ${engine}: the keyboard left the course page's notes for ${focus}`);
    // Scrolled to, each compact frame shows rootstep's prompt, with no run
    // ended and nothing scrolled inside it. (A frame out of view is not drawn.)
    for (const frame of ['#compact', '#small']) {
      await page.evaluate((f) => document.querySelector(f).scrollIntoView(), frame);
      const waiting = await frameUntil(page, frame, (s) => s.prompt !== null);
      await pause(300);
      const still = await page.inFrame(frame, shown);
      check(still.status === '' && still.prompt !== null && still.prompt <= still.height && still.scrolled === 0 &&
        still.program === 'rootstep' && still.full.endsWith('#program=rootstep'),
      `frames, ${engine}: ${frame} of #program=rootstep shows ${JSON.stringify(waiting)}, then ${JSON.stringify(still)}`);
    }
    if (!ran(sandboxed)) {
      // What it names works there: its link opens the one-file page in the frame, with the same run.
      await page.inFrame('#sandboxed-site', () => document.querySelector('#notice a').click());
      const followed = await frameUntil(page, '#sandboxed-site', ran);
      check(ran(followed), `frames, ${engine}: the one-file page opened from the restricted frame's notice shows ` +
        JSON.stringify(followed));
    }
    if (out) {
      await page.evaluate(() => document.getElementById('compact').scrollIntoView());
      await pause(200);
      await page.screenshot(path.join(out, `${engine}-frame-compact.png`));
      await page.evaluate(() => document.getElementById('small').scrollIntoView());
      await pause(200);
      await page.screenshot(path.join(out, `${engine}-frame-small.png`));
      await page.evaluate(() => document.getElementById('compact').scrollIntoView());
    }
    // A student clicks into the compact frame and types.
    await page.clickInFrame('#compact', '#terminal');
    await page.type(TYPED.line);
    await page.press('Enter');
    await frameUntil(page, '#compact', (s) => s.status !== '');
    // "Full page" has the run's link once the student reaches for it.
    await page.inFrame('#compact', () => document.getElementById('frame-full').focus());
    const typed = await page.inFrame('#compact', shown);
    check(typed.status === '0' && typed.stdout === TYPED.stdout && !typed.full.endsWith('#program=rootstep'),
      `frames, ${engine}: ${TYPED.line} typed in the compact frame gave ${JSON.stringify(typed)}`);

    // The one-file page as an uploaded file, in the sandbox its platform gives it.
    await page.goto(`${platform.origin}/upload/numex.html${linkFor('', ROOTSTEP)}`);
    await waitForStatus(page).catch(() => {});
    const uploaded = await streams(page);
    check(uploaded.status === '0' && uploaded.stdout === ROOTSTEP.stdout,
      `frames, ${engine}: the uploaded one-file page shows ${JSON.stringify(uploaded)}`);

    // "Copy embed code", pasted into the course page.
    await page.goto(`${base}${linkFor('', ROOTSTEP)}`);
    await waitForStatus(page);
    await page.click('#copy-embed');
    const code = await page.evaluate(() => document.getElementById('embed').value);
    check(/^<iframe src="[^"]*#program=rootstep&amp;input=1\.5%202%200\.0001" title="rootstep[^"]*" width="640" height="480"/
      .test(code) && code.includes('allow="clipboard-write"'), `frames, ${engine}: "Copy embed code" gave ${code}`);
    await page.goto(`${platform.origin}/course.html`);
    await page.evaluate((html) => {
      document.getElementById('pasted').innerHTML = html;
      document.querySelector('#pasted iframe').id = 'embedded';
    }, code);
    const embedded = await frameUntil(page, '#embedded', ran);
    check(ran(embedded), `frames, ${engine}: the pasted embed code shows ${JSON.stringify(embedded)}`);
    await page.goto(base); // the tests after these are the site's own
  } finally {
    await platform.close();
  }
  return 6;
}
