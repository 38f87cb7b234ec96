// wasm-site: the programs' WebAssembly for the hosted site, fetched from
// programs/NAME.wasm beside the page when a program first runs.
export async function webAssembly(program) {
  const response = await fetch(new URL(`programs/${program}.wasm`, document.baseURI));
  if (!response.ok) {
    throw new Error(`the server answered ${response.status} for programs/${program}.wasm`);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}
