// Runs many inputs through the page, for tools/reproducibility.py: reads a
// JSON list of { program, args, input } (args a list, input a file's path)
// from --jobs, runs each through a share link of the page in the engine
// given (the input's bytes exactly), and writes a JSON list of
// { status, stdout, stderr } as the page showed them to --results.
//
//   node batch.mjs --engine chromium|firefox|webkit --site DIR --modules DIR --jobs FILE --results FILE
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { openBrowser } from './engines.mjs';
import { options, serve, linkFor, open, runLinks } from './harness.mjs';

const settings = options();
const jobs = JSON.parse(readFileSync(settings.jobs, 'utf8'));
const server = await serve(path.resolve(settings.site));
const browser = await openBrowser(settings.engine, settings.modules);
const page = await browser.page({ width: 1280, height: 800 });
await open(page, `${server.origin}/index.html`);
const hashes = jobs.map((job) => linkFor('', { program: job.program, args: job.args.join(' '),
  input: readFileSync(job.input) }).slice(1));
const results = (await runLinks(page, hashes)).map((r) => ({ status: Number(r.status), stdout: r.stdout, stderr: r.stderr }));
const problems = [...page.errors];
const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
problems.push(...loaded.filter((url) => !url.startsWith(`${server.origin}/`)).map((url) => `a request to another origin: ${url}`));
await page.close();
await browser.close();
await server.close();
writeFileSync(settings.results, JSON.stringify({ results, problems, engine: browser.version }));
console.log(`page in ${browser.version}: ${results.length} runs, ${problems.length} problems`);
process.exit(problems.length === 0 ? 0 : 1);
