'use strict';
// The order loop the paced clients of the bench share (the SDK worker and
// the plain JavaScript client): each order timed on its own, a timer of
// `gapUs` after each (0: back to back), and the process's CPU time and the
// wall time over the counted orders and their pauses.

// Runs `lead` orders uncounted, then `count` counted. `timed()` is the part
// that is timed (a value, or a promise of one); `check(result)` runs after
// the time is taken. Back to back, the event loop gets a turn every
// `turnEvery` orders when given. Resolves to {samples (µs), cpuUs, wallUs}.
async function pacedRun({ count, gapUs = 0, lead = 0, turnEvery = 0 }, timed, check = () => {}) {
  const gapMs = gapUs / 1000;
  const samples = new Float64Array(count);
  let cpu0 = null;
  let wall0 = 0n;
  for (let i = -lead; i < count; i++) {
    if (i === 0) {
      cpu0 = process.cpuUsage();
      wall0 = process.hrtime.bigint();
    }
    const started = process.hrtime.bigint();
    let result = timed();
    if (result instanceof Promise) result = await result;
    const ended = process.hrtime.bigint();
    check(result);
    if (i >= 0) samples[i] = Number(ended - started) / 1e3;
    if (gapMs > 0) await new Promise((resolve) => setTimeout(resolve, gapMs));
    else if (turnEvery > 0 && i % turnEvery === turnEvery - 1) await new Promise((resolve) => setImmediate(resolve));
  }
  const cpu = process.cpuUsage(cpu0);
  return { samples: Array.from(samples), cpuUs: cpu.user + cpu.system,
    wallUs: Number(process.hrtime.bigint() - wall0) / 1e3 };
}

module.exports = { pacedRun };
