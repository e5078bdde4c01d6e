'use strict';
// The verdict rows of `npm run bench` (bench/run.js): the shapes a trader's
// program has, each run by three clients side by side in interleaved rounds:
//   cpp  the minimal C++ client (bench/floor/floor_client.cpp), which sleeps
//        between orders and in its blocking read;
//   js   a plain JavaScript client on the `ws` package (bench/js_client.js),
//        a timer between orders;
//   sdk  Stock.placeOrder after dmaLogin (bench/sdk_worker.js), a timer
//        between orders.
// All three send the SDK's own unsigned order request (the two clients with
// a fresh request identifier each time) over wss to the bench gateway with
// no awake window: it sleeps in poll() whenever it waits, as a gateway does
// when orders come milliseconds apart. Shapes: back to back, 1 per 1 ms and
// 1 per 10 ms (the pause after each reply). Each client's CPU time per order
// is its whole process's user and system time over the counted orders and
// the pauses after them, divided by their number. Then a fill stream: one
// fill per millisecond from the sandbox (asleep on a timer between fills)
// to a fresh logged-in session that does nothing else, with that session's
// share of a core and the fills' latency from the end of the sandbox's
// write to the callback; then, for reference, the same stream to a plain
// JavaScript client on `ws` (bench/js_client.js), in its own process.
// Also for reference, without a verdict: calls that send nothing, at 1 per
// 1 ms in the SDK's worker (an empty call, an object literal, the getter
// `sdk.stock`, placeOrder refused by the SDK's checks), the cost of starting
// on cold caches that every paced order pays before its own work.
// A pass runs all of it on the cores given: the bench's own process and the
// sandbox are put on them first (taskset), so that every process the pass
// starts inherits them.
// Environment knobs: BENCH_PACED_ROUNDS (rounds per shape, 5),
// BENCH_PACED_ORDERS (orders per client and round at 1 per 1 ms, 1000; back
// to back twice as many, 1 per 10 ms a fifth), BENCH_STREAM_FILLS (5000).
const { startFloor, loginTexts, splitRequest } = require('./floor');
const { startBenchGateway } = require('./gateway');
const { startJsClient, startJsFillReader } = require('./js_client');
const cores = require('./cores');
const { CLIENTS, stats, shapeFigures, streamFigures, pacedVerdicts } = require('./figures');

const ROUNDS = Number(process.env.BENCH_PACED_ROUNDS || 5);
const ORDERS = Number(process.env.BENCH_PACED_ORDERS || 1000);
const STREAM_FILLS = Number(process.env.BENCH_STREAM_FILLS || 5000);
const STREAM_WARMUP = Math.min(500, Math.ceil(STREAM_FILLS / 10));
// Orders each client sends back to back before the first round.
const WARMUP = Math.min(1000, 2 * ORDERS);

// `lead`: orders at the pace at the start of each round, not counted (the
// client has been idle while the others ran).
const SHAPES = [
  { key: 'backToBack', label: 'back to back', gapUs: 0, orders: 2 * ORDERS, lead: 50 },
  { key: 'every1ms', label: '1 per 1 ms', gapUs: 1000, orders: ORDERS, lead: 20 },
  { key: 'every10ms', label: '1 per 10 ms', gapUs: 10000, orders: Math.max(10, Math.round(ORDERS / 5)), lead: 5 },
];

// One pass: {key, label, cpuList, shapes, stream, streamJs, affinity,
// verdicts}. `startWorker(options)`: bench/run.js's SDK worker;
// `sandboxUrl`: the sandbox's gateway (wss); `cpuList`: the cores
// of the pass (null: all of them, `allCores`, which every pinned process
// gets back at the end).
async function runPass({ sandbox, sandboxUrl, startWorker, key, label, cpuList = null, allCores = null, log = () => {} }) {
  const pass = { key, label, cpuList, rounds: ROUNDS, shapes: {}, affinity: {} };
  const stops = [];
  const pinned = [];
  try {
    if (cpuList) {
      for (const pid of [process.pid, sandbox.pid]) {
        cores.pinProcess(pid, cpuList);
        pinned.push(pid);
      }
    }
    const fast = await startBenchGateway(sandbox, { awakeMicroseconds: 0 });
    stops.push(() => fast.stop());
    const sdk = startWorker({ login: 'dma', url: fast.wssUrl });
    stops.push(() => sdk.end());
    await sdk.ready;
    // The SDK's warm-up; its last order and its login are the texts the two
    // clients send.
    await sdk.run('paced-orders', { count: WARMUP });
    const orderText = await fast.lastOrder();
    const loginText = (await sandbox.command({ cmd: 'gateway_last_request', oprn: 'AthPWDAUTHN' })).text;
    if (!orderText || !loginText) throw new Error('the gateways kept no request of the SDK');
    const logins = loginTexts('dma', { dmaLoginText: loginText });
    const cpp = await startFloor({ url: fast.wssUrl, caFile: sandbox.caFile, orderText, logins });
    stops.push(() => cpp.stop());
    const js = await startJsClient({ url: fast.wssUrl, caFile: sandbox.caFile, loginText: logins[0].text,
      loginId: logins[0].id, order: splitRequest(orderText) });
    stops.push(() => js.stop());
    await cpp.paced(WARMUP);
    await js.paced(WARMUP);
    const send = {
      cpp: (count, pace) => cpp.paced(count, pace),
      js: (count, pace) => js.paced(count, pace),
      sdk: (count, pace) => sdk.run('paced-orders', { count, ...pace }),
    };
    for (const [name, pid] of [['bench', process.pid], ['sandbox', sandbox.pid], ['gateway', fast.pid],
      ['cpp', cpp.pid], ['js', js.pid], ['sdk', sdk.pid]]) {
      pass.affinity[name] = cores.allowedList(pid);
    }

    for (const shape of SHAPES) {
      log(`  ${shape.label}: ${ROUNDS} rounds of ${shape.orders} orders per client...\n`);
      const rounds = [];
      for (let i = 0; i < ROUNDS; i++) {
        // Each client goes first in turn.
        const round = {};
        for (let j = 0; j < CLIENTS.length; j++) {
          const name = CLIENTS[(i + j) % CLIENTS.length];
          round[name] = await send[name](shape.orders, { gapUs: shape.gapUs, lead: shape.lead });
        }
        rounds.push(round);
      }
      pass.shapes[shape.key] = { label: shape.label, gapUs: shape.gapUs, orders: shape.orders,
        figures: shapeFigures(rounds) };
    }

    // For reference: what a native call costs at this pace before it does
    // anything (see the worker's `cold-calls`).
    log('  calls that send nothing, 1 per 1 ms...\n');
    const cold = await sdk.run('cold-calls', { count: ORDERS, gapUs: 1000 });
    pass.coldCalls = Object.fromEntries(Object.entries(cold).map(([name, x]) => [name, stats(x.samples)]));

    log(`  fill stream: ${STREAM_FILLS} fills, 1 per ms...\n`);
    const session = startWorker({ login: 'dma' });
    stops.push(() => session.end());
    await session.ready;
    pass.affinity.session = cores.allowedList(session.pid);
    const f = await session.run('paced-fills', { count: STREAM_FILLS, warmup: STREAM_WARMUP, intervalUs: 1000,
      sleeping: true });
    pass.stream = { ...streamFigures({ cpuUs: f.cpuUs, wallUs: f.wallUs, latencyUs: f.latencyUs, sent: f.sent,
      delivered: f.delivered }), warmup: STREAM_WARMUP, errors: f.errors, strays: f.strays };

    // For reference, no verdict: the same stream to a plain JavaScript
    // client on `ws`, connected straight to the sandbox.
    log('  the same fill stream to a plain JS ws client...\n');
    const reader = await startJsFillReader({ url: sandboxUrl, caFile: sandbox.caFile, sandbox });
    stops.push(() => reader.stop());
    pass.affinity.jsStream = cores.allowedList(reader.pid);
    const j = await reader.pacedFills({ count: STREAM_FILLS, warmup: STREAM_WARMUP, intervalUs: 1000 });
    pass.streamJs = { ...streamFigures(j), warmup: STREAM_WARMUP, errors: j.errors, strays: j.strays };
  } finally {
    for (const stop of stops.reverse()) await Promise.resolve().then(stop).catch(() => {});
    for (const pid of pinned) {
      try {
        cores.pinProcess(pid, allCores);
      } catch (e) {
        // gone meanwhile
      }
    }
  }
  pass.verdicts = pacedVerdicts(pass);
  return pass;
}

// Both passes: on all cores, then every process on 3 cores (skipped, and
// said so, on a machine with fewer than 4). {passes, narrow}.
async function run({ sandbox, sandboxUrl, startWorker, log, step }) {
  const out = { passes: [], narrow: cores.narrowPlan(3) };
  const all = out.narrow.all || null;
  log('the verdict rows on all cores...\n');
  const wide = await step('verdict rows, all cores', () => runPass({ sandbox, sandboxUrl, startWorker, key: 'all', label: 'all cores',
    allCores: all, log }));
  if (wide) out.passes.push(wide);
  if (out.narrow.skipped) {
    log(`the 3-core pass is skipped: ${out.narrow.skipped}\n`);
  } else {
    log(`the verdict rows on 3 cores (${out.narrow.list})...\n`);
    const narrow = await step('verdict rows, 3 cores', () => runPass({ sandbox, sandboxUrl, startWorker, key: 'three',
      label: '3 cores', cpuList: out.narrow.list, allCores: all, log }));
    if (narrow) out.passes.push(narrow);
  }
  return out;
}

module.exports = { run, runPass, SHAPES };
