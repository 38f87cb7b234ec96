// Builds the browser page twice with esbuild, from the same sources: the
// hosted site, and the one-file page that works opened from disk.
//
//   node web/build.mjs --web web --programs DIR --modules DIR/node_modules
//        --manual DIR --examples examples --version X.Y.Z --out DIR
//        [--budget 307200]
//
// writes, in --out:
//
//   site/index.html            the page, with its Content-Security-Policy
//   site/numex.js, numex.css   the page's script and styles, bundled and
//                              minified, xterm.js among them
//   site/chunks/*.js           what loads only when first used: the plot library
//   site/programs/NAME.wasm    each program's WebAssembly, fetched when first run;
//                              NAME-check.wasm, its build with the comparison of
//                              --compare, fetched when a student first checks
//   site/man/NAME.html         the manual pages
//   site/examples/NAME.in      the inputs of examples/
//   site/licences.txt          the licences of the libraries in the page
//   site/numex-X.Y.Z.html      the one-file page, also as numex-X.Y.Z.html in --out
//   first-visit.json           the files a first visit loads, for the browser test
//
// The one-file page holds everything in one HTML file: the script (with the
// programs' WebAssembly in base64, the examples and the manual pages) in one
// inline module, and the styles inline. It carries each program once, in
// the build that also checks (NAME-check), for runs and checks alike. Its Content-Security-Policy allows
// that script by its hash, and nothing else: no eval, no fetch.
//
// Every file's size is printed as it is and gzip-compressed; the files a
// first visit to the site loads are added up, and the build fails when they
// come to more than the budget.
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { gzipSync } from 'node:zlib';

const PROGRAMS = ['eigpair', 'quadpanel', 'rootstep'];
const DEFAULT_PROGRAM = 'eigpair';
// The libraries the page bundles, and where their licences are.
const LICENCES = [
  ['xterm.js', '@xterm/xterm/LICENSE'],
  ['xterm.js fit addon', '@xterm/addon-fit/LICENSE'],
  ['uPlot', 'uplot/LICENSE'],
  ['qrcode-generator', 'qrcode-generator/dist/qrcode.mjs'],
];
function options() {
  const found = { budget: String(300 * 1024) };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    found[argv[i].replace(/^--/, '')] = argv[i + 1];
  }
  for (const name of ['web', 'programs', 'modules', 'manual', 'examples', 'version', 'out']) {
    if (!found[name]) {
      console.error(`build.mjs: --${name} is missing`);
      process.exit(2);
    }
  }
  return found;
}

const settings = options();
const esbuild = createRequire(path.resolve(settings.modules, 'x.js'))('esbuild');
const site = path.join(settings.out, 'site');
const oneFileName = `numex-${settings.version}.html`;
const read = (file) => readFileSync(file, 'utf8');

// This one classic script in the head of both pages runs before anything is
// drawn, so that nothing moves when the page's own script starts: in a
// frame of another page it sets the page's compact layout (html.framed);
// opened at the teachers' section (index.html#exercises), it has the
// section keep its form's room (html.opening-exercises) until the page's
// script has opened it and its form has come.
const HEAD_SCRIPT = "{ const root = document.documentElement; " +
  "try { if (self !== top) root.classList.add('framed'); } catch { root.classList.add('framed'); } " +
  "if (location.hash === '#exercises') root.classList.add('opening-exercises'); }";

// And this one, right after the teachers' section in both pages, opens the
// section at its bookmark as the section is read, so that the first paint
// shows it open, with what it is for, not a moment later when the page's
// own script has come.
const SECTION_SCRIPT = "if (location.hash === '#exercises') document.getElementById('exercises').open = true;";

// The site's page starts its script only once it has painted its text, so
// that a slow connection shows the page before it downloads the terminal and
// the programs (or after 1.5 s, should the browser not say when it painted).
// When the script cannot be loaded the page says why, told apart by what it
// can see, and what works instead: opened from disk (some browsers refuse
// it there), the one-file page; in a frame that may not load it (a sandbox
// without the site's own origin, or a request the frame's page blocks), a
// link that opens the one-file page in the frame, and one that opens this
// page in a new tab; offline, a reload when connected.
// This one inline module is allowed by its hash.
function boot(oneFile) {
  let started = false;
  const link = (href, text, newTab) => {
    const anchor = document.createElement('a');
    anchor.href = href;
    anchor.textContent = text;
    if (newTab) {
      anchor.target = '_blank';
      anchor.rel = 'noopener';
    }
    return anchor;
  };
  const say = (...parts) => {
    const notice = document.getElementById('notice');
    notice.replaceChildren(...parts);
    notice.hidden = false;
  };
  const start = () => {
    if (started) {
      return;
    }
    started = true;
    import('./numex.js').catch((error) => {
      let framed = true;
      try {
        framed = self !== top;
      } catch {}
      if (location.protocol === 'file:') {
        say(`The script of this page could not be loaded. Opened from disk, this site needs a web server: open ${oneFile}, ` +
          'the one-file page, from the same folder instead.');
      } else if (framed || self.origin === 'null') {
        // The one-file page beside this one needs nothing loaded: opened in
        // the frame itself, with this page's link, it runs there.
        say('This page is in a restricted frame (a sandbox, or a page that blocks what the frame loads), where it cannot ' +
          'load its script. The one-file page works in such a frame: ', link(`${oneFile}${location.hash}`,
          `open ${oneFile} here`), '; or ', link(location.href, 'open this page in a new tab', true), '.');
      } else if (navigator.onLine === false) {
        say(`The script of this page could not be loaded: this device is offline. Reload the page when you are connected ` +
          `again, or use the one-file page ${oneFile}, which works offline.`);
      } else {
        say(`The script of this page could not be loaded (${error.message}). Reload the page; the one-file page ` +
          `${oneFile} needs no server.`);
      }
    });
  };
  try {
    new PerformanceObserver((list) => list.getEntriesByName('first-contentful-paint').length && start())
      .observe({ type: 'paint', buffered: true });
  } catch {}
  setTimeout(start, 1500);
}
const SITE_BOOT = `(${boot})(${JSON.stringify(oneFileName)});`;
const sha256 = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
const SITE_POLICY = `default-src 'none'; script-src 'self' ${sha256(HEAD_SCRIPT)} ${sha256(SECTION_SCRIPT)} ${sha256(SITE_BOOT)} ` +
  "'wasm-unsafe-eval'; " +
  "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; connect-src 'self'; base-uri 'none'; " +
  "form-action 'none'";


// The libraries' licences, one after another.
// Each library's licence: its LICENSE file, or where it has none (the QR
// code encoder), the comment block at the head of its source that states it.
function licences() {
  const licence = (file) => {
    const text = read(path.join(settings.modules, file));
    return file.endsWith('.mjs') ? text.slice(0, text.search(/^[^/]/m)).trim() : text.trim();
  };
  return LICENCES.map(([name, file]) => `${name}:\n\n${licence(file)}`).join('\n\n');
}

// The manual page's body, without groff's own title block, for the dialog
// of the one-file page.
function manualBody(program) {
  const html = read(path.join(settings.manual, `${program}.html`));
  return html.slice(html.indexOf('<body>') + 6, html.lastIndexOf('</body>'));
}

// uPlot formats numbers in the browser's language when it is loaded, and a
// language it does not know (a WebKit browser started with LANG=C reports
// "C") makes loading it throw. The page writes every number itself, so
// uPlot gets a fixed one: the one place its source is changed, checked here.
function uPlotWithoutLanguage(source) {
  const pattern = 'new Intl.NumberFormat(domEnv ? nav.language : \'en-US\')';
  if (source.split(pattern).length !== 2) {
    throw new Error('uPlot no longer reads the browser\'s language as this build expects: look at uPlotWithoutLanguage');
  }
  return source.replace(pattern, 'new Intl.NumberFormat(\'en-US\')');
}

// The modules the build provides (numex:...), for the site or the one-file page.
function numexModules(oneFile) {
  const programs = path.resolve(settings.programs);
  const virtual = {
    'numex:wasm-data': () => `export default ${JSON.stringify(Object.fromEntries(PROGRAMS.map((p) =>
      [p, readFileSync(path.join(programs, `${p}-check.wasm`)).toString('base64')])))};`,
    'numex:examples': () => `export default ${JSON.stringify(Object.fromEntries(PROGRAMS.map((p) =>
      [p, read(path.join(settings.examples, `${p}.in`))])))};`,
    'numex:manuals': () => `export default ${oneFile ? JSON.stringify(Object.fromEntries(PROGRAMS.map((p) =>
      [p, manualBody(p)]))) : 'null'};`,
    'numex:build': () => `export const ONE_FILE_PAGE = ${oneFile ? 'null' : JSON.stringify(oneFileName)};`,
  };
  return {
    name: 'numex',
    setup(build) {
      build.onResolve({ filter: /^numex:program\// }, (args) => {
        const name = args.path.slice('numex:program/'.length);
        return { path: path.join(programs, `${oneFile ? name.replace(/(-check)?$/, '-check') : name}.js`) };
      });
      build.onResolve({ filter: /^numex:wasm$/ }, () => ({
        path: path.resolve(settings.web, 'src', oneFile ? 'wasm-inline.js' : 'wasm-site.js'),
      }));
      build.onResolve({ filter: /^numex:/ }, (args) => ({ path: args.path, namespace: 'numex' }));
      build.onLoad({ filter: /.*/, namespace: 'numex' }, (args) => ({ contents: virtual[args.path](), loader: 'js' }));
      build.onLoad({ filter: /uplot[\\/]dist[\\/]uPlot\.esm\.js$/ }, (args) => ({
        contents: uPlotWithoutLanguage(read(args.path)),
        loader: 'js',
      }));
    },
  };
}

const common = {
  bundle: true,
  minify: true,
  target: ['es2020'],
  nodePaths: [path.resolve(settings.modules)],
  legalComments: 'none',
  logLevel: 'warning',
};

async function buildSite() {
  const script = await esbuild.build({
    ...common,
    entryPoints: { numex: path.join(settings.web, 'src', 'page.js') },
    outdir: site,
    format: 'esm',
    splitting: true,
    chunkNames: 'chunks/[name]-[hash]',
    metafile: true,
    plugins: [numexModules(false)],
  });
  await esbuild.build({
    ...common,
    entryPoints: { numex: path.join(settings.web, 'style.css') },
    outdir: site,
  });
  // A first visit loads the page's script and what it imports statically,
  // not the chunks it imports when first used.
  const outputs = script.metafile.outputs;
  const entry = Object.keys(outputs).find((file) => outputs[file].entryPoint);
  const needed = new Set();
  const visit = (file) => {
    if (!needed.has(file)) {
      needed.add(file);
      for (const imported of outputs[file].imports) {
        if (imported.kind === 'import-statement') {
          visit(imported.path);
        }
      }
    }
  };
  visit(entry);
  return [...needed].map((file) => path.relative(site, file).split(path.sep).join('/'));
}

// The page of web/index.html with its parts filled in (by functions, so
// that no '$' in a script is taken for a replacement pattern).
function page(policy, head, footer, bodyEnd) {
  return read(path.join(settings.web, 'index.html'))
    .replaceAll('@PROJECT_VERSION@', () => settings.version)
    .replace('@CONTENT_SECURITY_POLICY@', () => policy)
    .replace('@HEAD@', () => head)
    .replace('@SECTION_SCRIPT@', () => `<script>${SECTION_SCRIPT}</script>`)
    .replace('@FOOTER@', () => footer)
    .replace('@BODY_END@', () => bodyEnd);
}

async function buildOneFile() {
  const [script] = (await esbuild.build({
    ...common,
    entryPoints: [path.join(settings.web, 'src', 'page.js')],
    format: 'esm',
    write: false,
    plugins: [numexModules(true)],
  })).outputFiles;
  const [style] = (await esbuild.build({ ...common, entryPoints: [path.join(settings.web, 'style.css')], write: false }))
    .outputFiles;
  const code = script.text;
  const css = style.text;
  // Inline, the script and styles must not end their own element early.
  for (const [what, text, closing] of [['script', code, /<\/script|<!--/i], ['style', css, /<\/style/i]]) {
    if (closing.test(text)) {
      throw new Error(`the one-file page's ${what} holds ${text.match(closing)[0]}, which would end it early`);
    }
  }
  const policy = `default-src 'none'; script-src ${sha256(HEAD_SCRIPT)} ${sha256(SECTION_SCRIPT)} ${sha256(code)} ` +
    "'wasm-unsafe-eval'; " +
    "style-src 'unsafe-inline'; " +
    "img-src data: blob:; base-uri 'none'; form-action 'none'";
  const html = page(policy, `<script>${HEAD_SCRIPT}</script>\n<style>${css}</style>`,
    'This is the one-file page: it works opened from disk, offline. Manual pages: the link beside the arguments.',
    `<script type="module">${code}</script>\n<!--\nThe libraries in this page, and their licences:\n\n` +
    `${licences().replaceAll('--', '- -')}\n-->`);
  writeFileSync(path.join(settings.out, oneFileName), html);
  copyFileSync(path.join(settings.out, oneFileName), path.join(site, oneFileName));
}

function sizes() {
  const found = {};
  const walk = (directory) => {
    for (const name of readdirSync(directory)) {
      const file = path.join(directory, name);
      if (statSync(file).isDirectory()) {
        walk(file);
      } else {
        const raw = readFileSync(file);
        found[path.relative(site, file).split(path.sep).join('/')] = [raw.length, gzipSync(raw, { level: 9 }).length];
      }
    }
  };
  walk(site);
  return found;
}

rmSync(site, { recursive: true, force: true });
mkdirSync(path.join(site, 'programs'), { recursive: true });
const scripts = await buildSite();
const manualLinks = PROGRAMS.map((p) => `<a href="man/${p}.html">${p}</a>`).join(', ');
writeFileSync(path.join(site, 'index.html'), page(SITE_POLICY,
  `<script>${HEAD_SCRIPT}</script>\n<link rel="stylesheet" href="numex.css">\n<script type="module">${SITE_BOOT}</script>`,
  `Manual pages: ${manualLinks}. <a href="${oneFileName}" download>The whole page as one file</a> ` +
  `(${oneFileName}), which works opened from disk, offline.`, ''));
for (const program of PROGRAMS) {
  for (const build of [program, `${program}-check`]) {
    copyFileSync(path.join(settings.programs, `${build}.wasm`), path.join(site, 'programs', `${build}.wasm`));
  }
  mkdirSync(path.join(site, 'man'), { recursive: true });
  copyFileSync(path.join(settings.manual, `${program}.html`), path.join(site, 'man', `${program}.html`));
  mkdirSync(path.join(site, 'examples'), { recursive: true });
  copyFileSync(path.join(settings.examples, `${program}.in`), path.join(site, 'examples', `${program}.in`));
}
writeFileSync(path.join(site, 'licences.txt'), `${licences()}\n`);
await buildOneFile();

const first = ['index.html', 'numex.css', ...scripts, `programs/${DEFAULT_PROGRAM}.wasm`];
const measured = sizes();
const missing = first.filter((name) => !(name in measured));
if (missing.length > 0) {
  console.log(`site: a first visit needs files the site lacks: ${missing.join(', ')}`);
  process.exit(1);
}
console.log(`${'site file'.padEnd(34)} ${'bytes'.padStart(10)} ${'gzip -9'.padStart(10)}`);
for (const name of Object.keys(measured).sort()) {
  const [raw, packed] = measured[name];
  console.log(`${name.padEnd(34)} ${String(raw).padStart(10)} ${String(packed).padStart(10)}${first.includes(name) ? '  first visit' : ''}`);
}
const total = first.reduce((sum, name) => sum + measured[name][1], 0);
console.log(`site: a first visit loads ${first.length} files, ${total} bytes compressed (${(total / 1024).toFixed(1)} KiB; ` +
  `budget ${(Number(settings.budget) / 1024).toFixed(0)} KiB); the one-file page is ${measured[oneFileName][0]} bytes ` +
  `(${measured[oneFileName][1]} compressed)`);
writeFileSync(path.join(settings.out, 'first-visit.json'), JSON.stringify({ files: first, compressed_bytes: total }, null, 1));
if (total > Number(settings.budget)) {
  console.log('site: a first visit is over the budget');
  process.exit(1);
}
