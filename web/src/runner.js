// runner: the three programs, compiled to WebAssembly by emscripten from the
// same sources and with the same floating-point options as everywhere else,
// run the way a shell runs them: a fresh instance for every run, so that
// nothing carries over from the last one; the arguments; standard input
// handed over by the caller a block at a time; standard output and standard
// error passed on as they are written; the exit status at the end.
//
// Each program's JavaScript is part of the page's script; where its
// WebAssembly comes from is the build's business (numex:wasm): the site
// fetches it from the server when the program is first run, the one-file
// page carries it inside. Either way it is compiled once per page, and a
// load that failed is tried again at the next run. The program reads
// through a hook that returns a promise (ASYNCIFY): it is suspended until
// the caller's read(count) resolves, which is how it waits for a line typed
// at the terminal without threads, and so without the HTTP headers that
// shared memory would need. A read whose bytes are at hand returns them at
// once, without suspending the program: a suspension unwinds and rewinds
// its stack, which a large input read a line at a time would pay per line.
// Except that a program that has held the page for TURN_MS (reading
// megabytes at hand) is suspended at its next read for one turn of the
// page's other tasks, so that the page goes on answering (Stop among them).
//
// Each program has two builds: PROGRAM, for runs, and PROGRAM-check, which
// also holds the comparison of a checked run (--compare, --compare-trace).
// A run whose arguments ask for a check gets the second, loaded then: a
// visit that never checks loads none of it. Both run the same dialogue
// from the same sources with the same options.
import createEigpair from 'numex:program/eigpair';
import createQuadpanel from 'numex:program/quadpanel';
import createRootstep from 'numex:program/rootstep';
import { webAssembly } from 'numex:wasm';
import { pacedReads } from './pace.js';

const FACTORIES = { eigpair: createEigpair, quadpanel: createQuadpanel, rootstep: createRootstep };
const CHECKING = {
  eigpair: () => import('numex:program/eigpair-check'),
  quadpanel: () => import('numex:program/quadpanel-check'),
  rootstep: () => import('numex:program/rootstep-check'),
};
export const PROGRAMS = Object.keys(FACTORIES);

// Whether `args` ask for a checked run: any word that starts as the
// options of one does (the build that checks runs every other run alike).
export const checks = (args) => args.some((word) => word.startsWith('--compare'));

// The program could not be loaded; `message` says why in the user's terms.
export class LoadError extends Error {}

const loaded = new Map();
const encoder = new TextEncoder();

// The program's module factory and its compiled WebAssembly, loaded once;
// with `checking`, those of its build that checks.
export function load(program, checking = false) {
  if (!PROGRAMS.includes(program)) {
    return Promise.reject(new LoadError(`there is no program ${program}`));
  }
  const build = checking ? `${program}-check` : program;
  if (!loaded.has(build)) {
    const factory = checking ? CHECKING[program]().then((module) => module.default) : FACTORIES[program];
    const both = Promise.all([factory, webAssembly(build)]).catch((error) => {
      loaded.delete(build); // a failed load is tried again at the next run
      throw new LoadError(`${program} could not be loaded (${error.message})`);
    });
    loaded.set(build, both);
  }
  return loaded.get(build);
}

// Runs `program` with `args` (strings). `read(count)` gives at most `count`
// bytes of standard input (a Uint8Array), or null at its end, or a promise
// of them when they are not at hand yet; `write(fd, bytes)` receives
// standard output (1) and standard error (2). `files` maps the names of the
// files the program may open (--compare FILE) to their bytes; it can open no
// others. Resolves to the exit status; rejects with a LoadError when the program
// cannot be loaded.
export async function run(program, args, { read, write, files = {} }) {
  const [create, module] = await load(program, checks(args));
  let failure = null;
  const reads = pacedReads(read);
  const instance = await create({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((made) => receive(made, module));
      return {};
    },
    numexReadNow: reads.now,
    numexRead: reads.later,
    numexWrite: write,
    numexFile: (name) => (Object.hasOwn(files, name) ? files[name] : null),
    print: () => {},
    printErr: (text) => {
      failure = text;
    },
    onAbort: (what) => {
      failure = String(what);
    },
  });
  // argv, as the C runtime lays it out: the words, NUL-terminated, and a
  // null-terminated array of pointers to them.
  const words = [program, ...args].map((word) => encoder.encode(`${word}\0`));
  const pointers = words.map((word) => {
    const at = instance._malloc(word.length);
    instance.HEAPU8.set(word, at);
    return at;
  });
  const argv = instance._malloc(4 * (words.length + 1));
  new Uint32Array(instance.HEAPU8.buffer, argv, words.length + 1).set([...pointers, 0]);
  try {
    return await instance.ccall('main', 'number', ['number', 'number'], [words.length, argv], { async: true });
  } catch (error) {
    throw new Error(`${program} stopped: ${failure ?? error.message}`);
  }
}
