// Runs many inputs through the page, for tools/reproducibility.py: reads a
// JSON list of { program, args, input } (args a list, input a file's path)
// from --jobs, runs each with the whole input at once, and writes a JSON
// list of { status, stdout, stderr } as the page showed them to --results.
import { readFileSync, writeFileSync } from 'node:fs';
import { options, start, runWhole, foreign } from './harness.mjs';

const settings = options();
const jobs = JSON.parse(readFileSync(settings.jobs, 'utf8'));
const { origin, page, requests, problems, stop } = await start(settings);
const results = [];
for (const job of jobs) {
  const got = await runWhole(page, { program: job.program, args: job.args.join(' '), input: readFileSync(job.input) });
  results.push({ status: Number(got.status), stdout: got.stdout, stderr: got.stderr });
}
await stop();
problems.push(...foreign(requests, origin).map((url) => `a request to another origin: ${url}`));
writeFileSync(settings.results, JSON.stringify({ results, problems }));
console.log(`page: ${results.length} runs, ${problems.length} problems`);
process.exit(problems.length === 0 ? 0 : 1);
