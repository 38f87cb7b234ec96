// Every golden dialogue case through the page, with the whole input at once:
// standard output, standard error and exit status as the page shows them in
// #stdout, #stderr and #status must be the golden files exactly. (Cases with
// an address-space limit are a matter for the native builds.) No request
// may go to another origin.
import { readFileSync, existsSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { options, start, runWhole, foreign, version, finish } from './harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const settings = options();
const stamp = version(root);
const { origin, page, requests, problems, stop } = await start(settings);

const read = (file, otherwise = '') =>
  existsSync(file) ? readFileSync(file, 'utf8').replaceAll('@PROJECT_VERSION@', stamp) : otherwise;
let count = 0;
const started = Date.now();
for (const program of ['eigpair', 'quadpanel', 'rootstep']) {
  const directory = path.join(root, 'tests', program, 'dialogues');
  for (const name of readdirSync(directory).filter((file) => file.endsWith('.in')).sort()) {
    const base = path.join(directory, name.slice(0, -3));
    if (existsSync(`${base}.ulimit`)) {
      continue;
    }
    const args = read(`${base}.args`).split('\n').filter((word) => word !== '').join(' ');
    const got = await runWhole(page, { program, args, input: readFileSync(`${base}.in`) });
    const expected = { stdout: read(`${base}.out`), stderr: read(`${base}.err`), status: read(`${base}.status`, '0').trim() };
    for (const stream of ['stdout', 'stderr', 'status']) {
      if (got[stream] !== expected[stream]) {
        problems.push(`${program}/${name}: ${stream} ${JSON.stringify(got[stream]).slice(0, 400)}, expected ${JSON.stringify(expected[stream]).slice(0, 400)}`);
      }
    }
    count += 1;
  }
}
for (const url of foreign(requests, origin)) {
  problems.push(`a request to another origin: ${url}`);
}
await stop();
finish('browser goldens', problems, `${count} golden cases identical through the page in ${((Date.now() - started) / 1000).toFixed(1)} s, no request to another origin`);
