// pace: the page's long jobs (a program reading megabytes, a paste of
// megabytes) give the browser its turn between pieces of work, so that the
// page never stops answering for long.
//
// A turn is a task of its own, posted on a message channel: a timer would do
// too, but browsers hold back timers set from timers (4 ms each after a few),
// which a run that takes thousands of turns would pay.

// How long a job may hold the page before it gives a turn, in milliseconds.
export const TURN_MS = 100;

const channel = new MessageChannel();
const waiting = [];
channel.port1.onmessage = () => {
  waiting.shift()();
  if (waiting.length === 0) {
    channel.port1.unref?.(); // under node (the tables), an idle channel keeps no process alive
  }
};
channel.port1.unref?.();

// A promise kept in a task of its own, after whatever else waits for its turn.
export function nextTask() {
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel.port1.ref?.();
    channel.port2.postMessage(null);
  });
}

// A program's reads of standard input, paced: `now(count)` gives what
// `read(count)` gives when it is at hand (bytes, or null at the end), and
// undefined when the program must be suspended, either because the bytes
// are not at hand or because it has held the page for TURN_MS; then
// `later(count)` is a promise of them, kept after the page's turn.
export function pacedReads(read, clock = () => performance.now()) {
  let waiting = null; // the promise of a read that was not answered at once
  let since = clock(); // when the program last gave the page a turn
  return {
    now(count) {
      if (clock() - since > TURN_MS) {
        waiting = nextTask().then(() => read(count));
        return undefined;
      }
      const got = read(count);
      if (got instanceof Promise) {
        waiting = got;
        return undefined;
      }
      return got;
    },
    later(count) {
      const got = waiting ?? read(count);
      waiting = null;
      return Promise.resolve(got).then((bytes) => {
        since = clock();
        return bytes;
      });
    },
  };
}
