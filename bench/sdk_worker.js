'use strict';
// The CoreSdk half of the benchmark, run by bench/run.js in its own process
// (forked with an IPC channel and --expose-gc) so that its CPU time and memory
// are the SDK's alone. Settings come in the environment:
//   BENCH_LOGIN    "dma" (dmaLogin: unsigned orders) or "certificate" (login:
//                  signed orders)
//   BENCH_ADDON    an addon file to load instead of the package's (the stages
//                  pass loads the test build, which has the stage hooks)
//   BENCH_STAGES   "1": record the stage times of every order and fill
// and the gateway's address and the test user in ZELAN_*. Sandbox commands go
// through the parent. After logging in the worker sends {type: "ready",
// conn, stages}; then it runs the parent's jobs one at a time:
//   {type: "run", id, what, args} -> {type: "done", id, ok, result | error}
// with `what` one of idle, paced-fills, pushed-fills, orders, paced-orders,
// memory, end.
const fs = require('fs');
const path = require('path');
const v8 = require('v8');
const { pacedRun } = require('./paced_loop');
const { PerformanceObserver, performance } = require('perf_hooks');

const env = process.env;

let nextAsk = 1;
const asked = new Map();

// One sandbox command, through the parent.
function sandbox(cmd) {
  const id = nextAsk++;
  return new Promise((resolve, reject) => {
    asked.set(id, { resolve, reject });
    process.send({ type: 'ask', id, cmd });
  });
}

// The parent's messages: answers to sandbox commands, and jobs, run one at a
// time in the order asked once `runJobs` has given the jobs.
let jobs = null;
let queue = Promise.resolve();
const waitingJobs = [];
function runJob(msg) {
  queue = queue.then(async () => {
    const job = jobs[msg.what];
    try {
      if (!job) throw new Error(`unknown job ${msg.what}`);
      const result = await job(msg.args || {});
      process.send({ type: 'done', id: msg.id, ok: true, result });
    } catch (e) {
      process.send({ type: 'done', id: msg.id, ok: false, error: e.message });
    }
    if (msg.what === 'end') process.exit(0);
  });
}
function runJobs(given) {
  jobs = given;
  for (const msg of waitingJobs.splice(0)) runJob(msg);
}
process.on('message', (msg) => {
  if (!msg) return;
  if (msg.type === 'answer' && asked.has(msg.id)) {
    const { resolve, reject } = asked.get(msg.id);
    asked.delete(msg.id);
    if (msg.ok) resolve(msg.result);
    else reject(new Error(msg.error));
  } else if (msg.type === 'run') {
    if (jobs) runJob(msg);
    else waitingJobs.push(msg);
  }
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The stage hooks of the test build: {stageTimes(on), takeStageTimes()}, or
// null (the shipped addon, or a test build without them).
function stageHooks(zelan) {
  const testing = zelan[Symbol.for('zelan_js.testing')];
  if (!testing || typeof testing.stageTimes !== 'function' || typeof testing.takeStageTimes !== 'function') {
    return null;
  }
  return testing;
}

// The stage times taken since the last take, as Numbers (they cross to the
// parent as JSON).
function takeStages(hooks) {
  const out = {};
  for (const [name, t] of Object.entries(hooks.takeStageTimes() || {})) out[name] = Number(t);
  return out;
}

// The resident set after a full collection, and its anonymous part where the
// system tells it (Linux: RssAnon). The anonymous part is the process's own
// heap and stacks; the rest is mostly code pages of node and the addon, which
// come in as the JIT first runs new paths and are no growth of what the
// program holds. It first lets the process settle for a second, so that the
// SDK's background work (the log writer above all) has caught up: what is
// measured is what the program keeps, not what is in flight.
// With it, the part of the anonymous memory that is V8's young generation
// (`young`): empty after a full collection, but its pages stay, and V8 grows
// it in a step (here from 16 to 32 MiB) some thousand orders in; its size is
// set by the node flags, not by what the program holds.
// Runs the young generation through its full size once (short-lived garbage
// of several times its largest size), so that V8 has grown it and its pages
// are in before the first reading, not some thousand orders later.
function fillYoungGeneration() {
  let keep = null;
  for (let i = 0; i < 4000000; i++) keep = { i, next: keep && i % 64 !== 0 ? keep : null };
  return keep === null;
}

async function memoryAfterGc() {
  await sleep(1000);
  if (global.gc) global.gc();
  const { rss, heapTotal, heapUsed, external } = process.memoryUsage();
  const young = v8.getHeapSpaceStatistics()
    .filter((space) => space.space_name === 'new_space' || space.space_name === 'new_large_object_space')
    .reduce((sum, space) => sum + space.physical_space_size, 0);
  let anon = null;
  try {
    const m = /^RssAnon:\s+(\d+) kB/m.exec(fs.readFileSync('/proc/self/status', 'utf8'));
    if (m) anon = Number(m[1]) * 1024;
  } catch (_) {
    // not Linux: RSS alone
  }
  return { rss, anon, young, heapTotal, heapUsed, external };
}

// Waits until `done()` holds; gives up after `quietMs` without progress
// (`progress()` unchanged).
async function settle(done, progress, quietMs = 3000) {
  let seen = progress();
  let changed = Date.now();
  while (!done()) {
    await sleep(20);
    const now = progress();
    if (now !== seen) {
      seen = now;
      changed = Date.now();
    } else if (Date.now() - changed > quietMs) {
      return;
    }
  }
}

// The number of a fill of the sandbox's series ("B00000012" -> 12), or 0.
const fillNumber = (fill) => (fill && typeof fill.filledNo === 'string' ? Number(fill.filledNo.slice(1)) || 0 : 0);

async function main() {
  if (env.BENCH_LOGIN === 'dma') fs.writeFileSync(path.join(process.cwd(), 'dma_setting.json'), '{}');
  const zelan = env.BENCH_ADDON ? require(env.BENCH_ADDON) : require('..');
  const { CoreSdk } = zelan;
  if (typeof CoreSdk !== 'function') throw new Error('the addon has no CoreSdk class yet');
  const hooks = env.BENCH_STAGES === '1' ? stageHooks(zelan) : null;

  const sdk = new CoreSdk('bench', undefined, undefined, env.ZELAN_GATEWAY_URL);
  // The fill callback hands each fill to the measurement in progress.
  let onFill = null;
  sdk.innerSetOnEvent(() => {});
  sdk.setOnFilled((err, fill) => {
    const now = process.hrtime.bigint();
    if (onFill) onFill(err, fill, now);
  });

  const login = env.BENCH_LOGIN === 'dma'
    ? sdk.dmaLogin(env.ZELAN_PERSONAL_ID, env.ZELAN_PASSWORD)
    : sdk.login(env.ZELAN_PERSONAL_ID, env.ZELAN_PASSWORD, env.ZELAN_CERT_PATH, env.ZELAN_CERT_PASS);
  if (!login.isSuccess) throw new Error(`${env.BENCH_LOGIN} login failed: ${login.message}`);
  const account = login.data.find((a) => a.accountType === 'stock');
  if (!account) throw new Error('the login gave no stock account');
  // This session's connection: the newest one, as the parent starts one
  // worker at a time.
  const { latest: conn } = await sandbox({ cmd: 'connections' });
  const order = {
    buySell: 'Buy', symbol: '2330', price: '580', quantity: 1000,
    marketType: 'Common', priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
  };

  let placedSoFar = 0;
  const memory = {};

  const given = {
    // CPU time of the logged-in session over `ms` idle milliseconds.
    async idle({ ms }) {
      await sleep(500);
      const cpu0 = process.cpuUsage();
      const t0 = process.hrtime.bigint();
      await sleep(ms);
      const cpu = process.cpuUsage(cpu0);
      return { ms: Number(process.hrtime.bigint() - t0) / 1e6, userUs: cpu.user, systemUs: cpu.system };
    },

    // One fill every `intervalUs`: the latency of each, from the moment the
    // sandbox's write of it returned (the fill is then in this process's
    // socket) to the callback's first statement (the same monotonic clock
    // in both processes), in µs by fill number (`latencyUs`); beside it, the
    // same from the sandbox's call to write (`fromCallUs`), and that write's
    // own time (`writeUs`); with the stage times of each fill when
    // recording. The first `warmup` fills of the series come before the
    // measured `count` and are only checked for arrival.
    // `alsoConn`: a connection that gets the same fills at the same moments
    // (the floor client's); their times come back as `alsoSentNs` and
    // `alsoWrittenNs`.
    // `gc`: the collector's pauses meanwhile, [start, end] in ns of the same
    // clock, so that a late fill can be told from a collection.
    // `sleeping`: the sandbox sleeps between fills instead of polling its
    // clock (bench/paced.js's stream, where the gateway is not to
    // hold a core of its own); `cpuUs` and `wallUs`: this process's CPU time
    // (all its threads) and the wall time from the measured fills' start to
    // the sandbox's answer after the last.
    async 'paced-fills'({ count, intervalUs, warmup = 0, alsoConn, sleeping = false }) {
      const total = warmup + count;
      const arrived = new Array(total + 1);
      const stages = hooks ? new Array(total + 1) : null;
      let delivered = 0;
      let errors = 0;
      let strays = 0;
      if (hooks) {
        hooks.stageTimes(true);
        hooks.takeStageTimes();
      }
      onFill = (err, fill, now) => {
        if (err) {
          errors += 1;
          return;
        }
        const n = fillNumber(fill);
        if (n < 1 || n > total || arrived[n] !== undefined) {
          strays += 1;
          return;
        }
        arrived[n] = now;
        delivered += 1;
        if (stages) stages[n] = { ...takeStages(hooks), fill_callback: Number(now) };
      };
      // performance.now() against the hrtime clock, to place the pauses.
      const hrAtNow = process.hrtime.bigint();
      const perfAtNow = performance.now();
      const gc = [];
      const observer = new PerformanceObserver((list) => {
        for (const e of list.getEntries()) {
          const start = Number(hrAtNow) + (e.startTime - perfAtNow) * 1e6;
          gc.push([start, start + e.duration * 1e6]);
        }
      });
      observer.observe({ entryTypes: ['gc'] });
      // The CPU time over the measured fills: from the first of them (or
      // from the command, without warm-up fills) to the answer.
      let cpu0 = null;
      let wall0 = 0n;
      const startCpu = () => {
        cpu0 = process.cpuUsage();
        wall0 = process.hrtime.bigint();
      };
      const counting = onFill;
      if (warmup > 0) {
        onFill = (err, fill, now) => {
          counting(err, fill, now);
          if (cpu0 === null && fillNumber(fill) === warmup) startCpu();
        };
      }
      try {
        const command = { cmd: 'gateway_fills', mode: 'paced', count: total, intervalUs, conn };
        if (alsoConn !== undefined) command.alsoConn = alsoConn;
        if (sleeping) command.sleeping = true;
        if (warmup === 0) startCpu();
        const answer = await sandbox(command);
        const cpu = cpu0 ? process.cpuUsage(cpu0) : null;
        const wallUs = cpu0 ? Number(process.hrtime.bigint() - wall0) / 1e3 : 0;
        await settle(() => delivered === total, () => delivered);
        observer.disconnect();
        const measuredUs = [];
        const latencyUs = [];
        const fromCallUs = [];
        const writeUs = [];
        const warmupUs = [];
        const stageRows = [];
        for (let n = 1; n <= answer.sentNs.length; n++) {
          if (arrived[n] === undefined) continue;
          const sentNs = BigInt(answer.sentNs[n - 1]);
          const writtenNs = BigInt(answer.writtenNs[n - 1]);
          const us = Number(arrived[n] - writtenNs) / 1e3;
          if (n <= warmup) {
            warmupUs.push(us);
            continue;
          }
          latencyUs.push(us);
          fromCallUs.push(Number(arrived[n] - sentNs) / 1e3);
          writeUs.push(Number(writtenNs - sentNs) / 1e3);
          // Fill number, write time and arrival of each measured fill.
          measuredUs.push([n, Number(writtenNs), Number(arrived[n])]);
          if (stages) stageRows.push({ fill_sent: Number(sentNs), fill_written: Number(writtenNs), ...stages[n] });
        }
        return { sent: Math.max(0, answer.sent - warmup), delivered: latencyUs.length,
          warmup: { sent: Math.min(answer.sent, warmup), delivered: warmupUs.length, latencyUs: warmupUs },
          errors, strays, latencyUs, fromCallUs, writeUs, stages: stages ? stageRows : undefined,
          fills: measuredUs, alsoSentNs: answer.alsoSentNs, alsoWrittenNs: answer.alsoWrittenNs, gc,
          cpuUs: cpu ? cpu.user + cpu.system : null, wallUs };
      } finally {
        observer.disconnect();
        onFill = null;
        if (hooks) hooks.stageTimes(false);
      }
    },

    // `count` pre-built fills pushed back to back: how many reach the
    // callback, whether in order and each once, and how fast.
    async 'pushed-fills'({ count }) {
      const seen = new Uint8Array(count + 1);
      let delivered = 0;
      let distinct = 0;
      let inOrder = true;
      let previous = 0;
      let errors = 0;
      let first = 0n;
      let last = 0n;
      onFill = (err, fill, now) => {
        if (err) {
          errors += 1;
          return;
        }
        if (delivered === 0) first = now;
        last = now;
        delivered += 1;
        const n = fillNumber(fill);
        if (n <= previous) inOrder = false;
        previous = n;
        if (n >= 1 && n <= count && seen[n] === 0) {
          seen[n] = 1;
          distinct += 1;
        }
      };
      try {
        const answer = await sandbox({ cmd: 'gateway_fills', mode: 'push', count, conn });
        await settle(() => delivered >= count, () => delivered);
        const spanMs = Number(last - first) / 1e6;
        return {
          pushed: answer.sent, pushMs: answer.ms, frameBytes: answer.frameBytes, delivered, distinct, inOrder,
          errors, spanMs, ratePerSecond: spanMs > 0 ? (delivered - 1) / (spanMs / 1000) : 0,
        };
      } finally {
        onFill = null;
      }
    },

    // `count` orders one after another: the time of each in µs (and the
    // stage times of each when recording). The memory after the first 1,000
    // and 10,000 orders of the session is taken on the way.
    async orders({ count }) {
      const samples = new Float64Array(count);
      const stageRows = hooks ? [] : null;
      if (hooks) {
        hooks.stageTimes(true);
        hooks.takeStageTimes();
      }
      try {
        for (let i = 0; i < count; i++) {
          const started = process.hrtime.bigint();
          const placed = sdk.stock.placeOrder(account, order);
          const ended = process.hrtime.bigint();
          samples[i] = Number(ended - started) / 1e3;
          if (stageRows) stageRows.push({ js_call: Number(started), ...takeStages(hooks), js_return: Number(ended) });
          if (!placed.isSuccess) throw new Error(`placeOrder ${placedSoFar} failed: ${placed.message}`);
          placedSoFar += 1;
          if (placedSoFar === 1000) {
            fillYoungGeneration();
            memory.after1000 = await memoryAfterGc();
          }
          if (placedSoFar === 10000) memory.after10000 = await memoryAfterGc();
          // Let the event loop turn now and then, as a program's would.
          if (i % 500 === 499) await new Promise((resolve) => setImmediate(resolve));
        }
      } finally {
        if (hooks) hooks.stageTimes(false);
      }
      return { samples: Array.from(samples), placed: placedSoFar, stages: stageRows || undefined };
    },

    // `lead` orders not counted, then `count`, each followed by a timer of
    // `gapUs` (0: back to back, the event loop turning every 500 orders as
    // in `orders`): {samples (µs), cpuUs, wallUs}, this process's CPU time
    // (all its threads) and the wall time over the counted orders and their
    // timers.
    'paced-orders'({ count, gapUs = 0, lead = 0 }) {
      return pacedRun({ count, gapUs, lead, turnEvery: 500 }, () => sdk.stock.placeOrder(account, order), (placed) => {
        if (!placed.isSuccess) throw new Error(`placeOrder ${placedSoFar} failed: ${placed.message}`);
        placedSoFar += 1;
      });
    },

    // For reference beside the paced rows: calls that send nothing, each
    // timed as a paced order is (`lead` uncounted, then `count`, a timer of
    // `gapUs` after each), so each starts on caches gone cold over the
    // pause: the loop's own empty call, a small object literal, the getter
    // `sdk.stock` (one native call) and placeOrder refused by the SDK's own
    // checks before anything is written. {name: {samples (µs), cpuUs, wallUs}}.
    async 'cold-calls'({ count, gapUs, lead = 20 }) {
      const stock = sdk.stock;
      const refused = { ...order, quantity: 0 };
      const probes = {
        empty: () => undefined,
        object: () => ({ isSuccess: false, message: 'refused' }),
        getter: () => sdk.stock,
        refused: () => stock.placeOrder(account, refused),
      };
      const out = {};
      for (const [name, call] of Object.entries(probes)) {
        out[name] = await pacedRun({ count, gapUs, lead }, call, (value) => {
          if (name === 'refused' && (!value || value.isSuccess !== false)) throw new Error('an order of quantity 0 was not refused');
        });
      }
      return out;
    },

    // The memory after 1,000 and 10,000 orders and now, with the orders
    // placed so far.
    async memory() {
      return { ...memory, now: await memoryAfterGc(), orders: placedSoFar };
    },

    async end() {
      sdk.logout();
      sdk.shutdown();
      return {};
    },
  };

  runJobs(given);
  process.send({ type: 'ready', conn, stages: hooks !== null });
}

main().catch((e) => {
  process.send({ type: 'error', message: e.message }, () => process.exit(1));
});
