// wasm-inline: the programs' WebAssembly for the one-file page, carried in
// the page itself as base64 (numex:wasm-data, written by the build), so that
// it runs opened from disk, where a page may fetch nothing. The page carries
// each program once, in the build that also checks: PROGRAM-check is PROGRAM.
import ENCODED from 'numex:wasm-data';

export async function webAssembly(program) {
  const text = atob(ENCODED[program.replace(/-check$/, '')]);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    bytes[i] = text.charCodeAt(i);
  }
  return WebAssembly.compile(bytes);
}
