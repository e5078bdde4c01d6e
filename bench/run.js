#!/usr/bin/env node
'use strict';
// `npm run bench`: measures the order road and the delivery of fills against
// their floors, with the local sandbox gateway, prints a table with verdicts,
// and writes the same figures to bench-results.json at the top of the
// repository.
//   (6)  the verdict rows of the order road (bench/paced.js): unsigned
//        Stock.placeOrder after dmaLogin beside a minimal C++ client and a
//        plain JavaScript client on `ws`, back to back, 1 per 1 ms and 1 per
//        10 ms (a timer between orders), against the bench gateway asleep
//        between requests, with each one's p50, p99 and CPU time per order
//   (7)  a fill stream of 1 per ms to a session doing nothing else: its
//        share of a core and the fills' latency; for reference, no verdict,
//        the same stream to a plain JavaScript client on `ws`
//        (6) and (7) run twice: on all cores, and with every process on 3
//        cores (taskset -c 0-2; skipped with fewer than 4 cores).
//        `npm run bench -- --paced-only` runs them alone.
//   (1a) extra, no verdict: Stock.placeOrder after dmaLogin (unsigned) against the floor, a
//        minimal C++ WebSocket client (bench/floor/floor_client.cpp) logged in
//        by the same DMA login and sending the SDK's own order request;
//        interleaved rounds; judged on the median over the rounds of each
//        round's ratio of the two p50s (the medians of each side's round
//        p50s beside it).
//        Both meet the bench gateway (bench/gateway.js), which answers each
//        order at once, over TLS (wss) and over plain TCP (ws), and stays
//        awake while orders come, as a gateway on another machine is
//        (`--sleeping-gateway`: it sleeps whenever it waits, and the client's
//        send pays to wake it); the SDK's JavaScript thread and the floor
//        client run on one core set aside for them (bench/cores.js;
//        `--unpinned`: wherever the system puts them)
//   (1b) Stock.placeOrder after login (certificate, signed) against the floor
//        signing each order before sending it, as a raw client signing its
//        own requests would; for reference, the floor sending the SDK's signed
//        request as it is, plus one signature timed on its own
//   (2)  the RSA SHA-1 signature per order, measured in-process with the same key
//   (3a) extra, no verdict: fill latency: one fill every 500 µs, from the end of the sandbox's
//        write of it (the fill is then in the client's socket) to the
//        setOnFilled callback (the same monotonic clock in both processes);
//        beside it, the same from the sandbox's call to write, and that
//        write's own time; the floor client reads the same paced fills, for
//        reference
//   (3b) fill throughput: pre-built fills pushed back to back, counted in the
//        callback, checked complete and in order
//   (4)  idle CPU of a logged-in session against a bare `node` idling as long
//   (5)  anonymous memory after 1,000 and after 20,000 orders, each login kind,
//        less V8's young generation (empty after a full collection)
// `npm run bench -- --stages` (or BENCH_STAGES=1) adds a pass with the test
// build of the addon that records the time of each stage of an order and of
// a fill and prints the median of each step. BENCH_PERF=1 adds a `perf`
// profile of an order and fill run.
// Environment knobs (for quick runs): BENCH_ROUNDS, BENCH_ROUND_ORDERS,
// BENCH_FILLS, BENCH_PACED_FILLS, BENCH_IDLE_MS, BENCH_MEMORY_ORDERS; for
// (6) and (7) BENCH_PACED_ROUNDS, BENCH_PACED_ORDERS, BENCH_STREAM_FILLS.
const { fork, spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { performance } = require('perf_hooks');
const { startSandbox } = require('../tools/sandbox/client');
const { ensureUser, userPrivateKey } = require('../tools/sandbox/user_cert');
const { signedText } = require('../tools/sandbox/gateway_script');
const { startFloor, loginTexts } = require('./floor');
const { startBenchGateway } = require('./gateway');
const stagesPass = require('./stages');
const pacedRows = require('./paced');
const cores = require('./cores');
const profile = require('./perf');
const wire = require('./wire');
const { stats, median, pairedRatio, fillOutliers } = require('./figures');

const ROOT = path.join(__dirname, '..');
const OUT = path.join(ROOT, 'bench-results.json');
// Rounds of orders, each run by each floor and each worker in turn; the
// warm-up is not counted.
const ROUNDS = Number(process.env.BENCH_ROUNDS || 9);
const ROUND_ORDERS = Number(process.env.BENCH_ROUND_ORDERS || 2000);
const WARMUP = 1000;
const SIGNATURES = 2000;
const FILLS = Number(process.env.BENCH_FILLS || 1000000);
const PACED_FILLS = Number(process.env.BENCH_PACED_FILLS || 2000);
const PACED_INTERVAL_US = 500;
// Paced fills sent before the measured ones (a quarter of a second), as the
// orders have their warm-up: the first moments of a new pace are the
// machine's settling in, for the floor client as much as for the SDK.
const PACED_WARMUP = Number(process.env.BENCH_PACED_WARMUP || 500);
const IDLE_MS = Number(process.env.BENCH_IDLE_MS || 10000);
const MEMORY_ORDERS = Number(process.env.BENCH_MEMORY_ORDERS || 20000);
const STAGES = process.argv.includes('--stages') || process.env.BENCH_STAGES === '1';
const PERF = process.env.BENCH_PERF === '1';
// `--paced-only`: the verdict rows (6) and (7) alone.
const PACED_ONLY = process.argv.includes('--paced-only');
// How long the bench gateway's connection keeps polling after the last bytes
// it read: longer than the gap between two orders of a round, signed ones
// included (the signature takes some 300 µs).
const GATEWAY_AWAKE_US = process.argv.includes('--sleeping-gateway') ? 0 : 2000;
// `--unpinned`: the order rows' callers run wherever the system puts them
// (bench/cores.js).
const PIN_CALLERS = !process.argv.includes('--unpinned');
const ORDER = { buySell: 'Buy', symbol: '2330', price: '580', quantity: 1000 };

// The goals of the rows here (those of (6) and (7): bench/figures.js). The
// signed ratio is to the floor that signs each order itself.
const GOAL = {
  signedRatio: 1.1, fillsPerSecond: 300000, fillSpanMs: 1000, idlePercent: 0.5, memoryBytes: 5e6,
};
const TRANSPORTS = ['wss', 'ws'];

// ---------------------------------------------------------------- statistics

const us = (v) => (v === undefined || v === null ? '-' : `${v >= 100 ? v.toFixed(0) : v.toFixed(1)} µs`);
const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;
const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
const count = (n) => Math.round(n).toLocaleString('en');

// ---------------------------------------------------------------- measurements

// The text whose signature the SDK's order body carries.
function orderSignedText() {
  return signedText(wire.stockOrderBody({ branchNo: '6460', account: '0012345' }, ORDER)).text;
}

// (2) The signature of the order body the SDK sends, with the user's key.
function measureSigning(key) {
  const text = orderSignedText();
  for (let i = 0; i < 100; i++) wire.sign(key, text);
  const samples = [];
  for (let i = 0; i < SIGNATURES; i++) {
    const started = process.hrtime.bigint();
    wire.sign(key, text);
    samples.push(Number(process.hrtime.bigint() - started) / 1e3);
  }
  return stats(samples);
}

// (4) The CPU time of a bare `node` idling `ms` milliseconds (after the same
// half second of settling the worker takes).
function bareNodeIdle(ms) {
  const script = `setTimeout(() => { const c0 = process.cpuUsage(); const t0 = process.hrtime.bigint();
    setTimeout(() => { const c = process.cpuUsage(c0);
      process.stdout.write(JSON.stringify({ ms: Number(process.hrtime.bigint() - t0) / 1e6, userUs: c.user, systemUs: c.system }));
    }, ${ms}); }, 500);`;
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, ['-e', script], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.on('error', reject);
    child.on('exit', (code) => {
      try {
        resolve(JSON.parse(out));
      } catch (e) {
        reject(new Error(`the bare node idle run ended (${code}) without figures`));
      }
    });
  });
}

// A CoreSdk worker (bench/sdk_worker.js) in its own process, logged in by
// `login` ("dma" or "certificate"): {ready, run(what, args), end()}.
// `addon` and `stages`: the stages pass's test build and its recording;
// `perfFile`: run under `perf record` into this file.
// `url`: the gateway to log in to (the sandbox's when not given).
function startWorker(sandbox, baseEnv, { login, addon, stages, perfFile, url }) {
  // The SDK writes its log files under ./log (and a DMA login reads
  // ./dma_setting.json): a scratch folder of its own.
  const cwd = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-bench-'));
  const env = { ...baseEnv, BENCH_LOGIN: login };
  if (url) env.ZELAN_GATEWAY_URL = url;
  if (addon) env.BENCH_ADDON = addon;
  if (stages) env.BENCH_STAGES = '1';
  // The young generation at a fixed size: V8 otherwise grows it in steps of
  // several MiB at moments that vary from run to run, which the memory row
  // would read as growth of what the program holds.
  const nodeArgs = ['--expose-gc', '--min-semi-space-size=16', '--max-semi-space-size=16'];
  const options = { cwd, env, execArgv: nodeArgs, stdio: ['ignore', 'inherit', 'inherit', 'ipc'] };
  if (perfFile) Object.assign(options, profile.forkOptions(perfFile, nodeArgs));
  const child = fork(path.join(__dirname, 'sdk_worker.js'), [], options);
  const name = `the ${login} worker${url ? ` on ${new URL(url).protocol.slice(0, -1)}` : ''}`;
  let failure = null;
  let nextId = 1;
  const running = new Map();
  let onReady;
  let onFailed;
  const ready = new Promise((resolve, reject) => { onReady = resolve; onFailed = reject; });
  const watchdog = setTimeout(() => {
    failure = failure || `${name} did not finish within 900 s`;
    child.kill('SIGKILL');
  }, 900000);
  child.on('message', async (msg) => {
    if (msg.type === 'ask') {
      try {
        const result = await sandbox.command(msg.cmd);
        if (child.connected) child.send({ type: 'answer', id: msg.id, ok: true, result });
      } catch (e) {
        if (child.connected) child.send({ type: 'answer', id: msg.id, ok: false, error: e.message });
      }
    } else if (msg.type === 'ready') {
      onReady(msg);
    } else if (msg.type === 'done' && running.has(msg.id)) {
      const r = running.get(msg.id);
      running.delete(msg.id);
      if (msg.ok) r.resolve(msg.result);
      else r.reject(new Error(`${name}: ${msg.error}`));
    } else if (msg.type === 'error') {
      failure = `${name}: ${msg.message}`;
    }
  });
  const exited = new Promise((resolve) => {
    child.on('exit', (code, signal) => {
      clearTimeout(watchdog);
      fs.rmSync(cwd, { recursive: true, force: true });
      const why = failure || `${name} ended (${signal || code})`;
      onFailed(new Error(why));
      for (const r of running.values()) r.reject(new Error(why));
      running.clear();
      resolve();
    });
  });
  return {
    ready,
    pid: child.pid,
    run(what, args) {
      return new Promise((resolve, reject) => {
        if (!child.connected) {
          reject(new Error(failure || `${name} has ended`));
          return;
        }
        const id = nextId++;
        running.set(id, { resolve, reject });
        child.send({ type: 'run', id, what, args });
      });
    },
    async end() {
      if (child.connected) await this.run('end').catch(() => {});
      await exited;
    },
  };
}

function machine() {
  const cpus = os.cpus();
  return {
    cpu: cpus.length > 0 ? cpus[0].model.trim() : 'unknown',
    cores: cpus.length,
    memory: mib(os.totalmem()),
    os: `${os.type()} ${os.release()} ${os.arch()}`,
    node: process.version,
    loadAverage: os.loadavg().map((v) => Number(v.toFixed(2))),
  };
}

// Runs fn; a failure is noted under `name` and the run goes on.
async function step(r, name, fn) {
  try {
    return await fn();
  } catch (e) {
    r.errors.push(`${name}: ${e.message}`);
    return undefined;
  }
}

// (1a, 1b) One login kind's order figures from its rounds.
function orderFigures(rounds, sdkSamples, floorSamples) {
  return {
    sdk: stats(sdkSamples),
    floor: stats(floorSamples),
    rounds,
    medianP50: { sdk: median(rounds.map((x) => x.sdk)), floor: median(rounds.map((x) => x.floor)) },
    ratio: pairedRatio(rounds.map((x) => x.sdk), rounds.map((x) => x.floor)),
  };
}

// ---------------------------------------------------------------- the main pass

async function mainPass(r, sandbox, baseEnv, url, user, key) {
  const workers = {};
  const floors = {};
  const fast = await startBenchGateway(sandbox, { awakeMicroseconds: GATEWAY_AWAKE_US });
  const fastUrl = { wss: fast.wssUrl, ws: fast.wsUrl };
  // The order rows' callers on one core of their own (bench/cores.js).
  const pins = PIN_CALLERS ? cores.plan() : { skipped: 'asked (--unpinned)' };
  r.callerCore = pins;
  cores.keepAway(pins, fast.pid);
  // The SDK's own DMA login request (it holds the password: never written
  // out), which the floors replay.
  let dmaLoginText = null;
  try {
    // One worker at a time, so that each knows its connection. The order
    // workers meet the bench gateway; the fill worker the sandbox itself.
    for (const transport of TRANSPORTS) {
      for (const login of ['certificate', 'dma']) {
        const w = startWorker(sandbox, baseEnv, { login, url: fastUrl[transport] });
        workers[`${login}-${transport}`] = w;
        await w.ready;
        cores.pinCaller(pins, w.pid);
      }
    }
    const fillWorker = startWorker(sandbox, baseEnv, { login: 'certificate' });
    workers.fills = fillWorker;
    await fillWorker.ready;

    process.stdout.write('measuring idle CPU...\n');
    await step(r, 'idle', async () => {
      const [sdk, bare] = await Promise.all([fillWorker.run('idle', { ms: IDLE_MS }), bareNodeIdle(IDLE_MS)]);
      const percent = (x) => (100 * (x.userUs + x.systemUs) / 1000) / x.ms;
      r.idle = { sdk: { ...sdk, percentOfCore: percent(sdk) }, bareNode: { ...bare, percentOfCore: percent(bare) } };
      r.idle.differencePercent = r.idle.sdk.percentOfCore - r.idle.bareNode.percentOfCore;
    });

    process.stdout.write('measuring the order round trips against the floor (about two minutes)...\n');
    await step(r, 'orders', async () => {
      // The warm-up of each worker; then the floors send the SDK's own
      // requests, which the bench gateway kept.
      const texts = {};
      for (const transport of TRANSPORTS) {
        await workers[`dma-${transport}`].run('orders', { count: WARMUP });
        texts.unsigned = await fast.lastOrder();
        await workers[`certificate-${transport}`].run('orders', { count: WARMUP });
        texts.signed = await fast.lastOrder();
      }
      dmaLoginText = (await sandbox.command({ cmd: 'gateway_last_request', oprn: 'AthPWDAUTHN' })).text;
      if (!texts.unsigned || !texts.signed || !dmaLoginText) throw new Error('the gateways kept no request of the SDK');
      r.requests = { ...texts };
      for (const transport of TRANSPORTS) {
        floors[`dma-${transport}`] = await startFloor({ url: fastUrl[transport], caFile: sandbox.caFile,
          orderText: texts.unsigned, logins: loginTexts('dma', { dmaLoginText }) });
        floors[`certificate-${transport}`] = await startFloor({ url: fastUrl[transport], caFile: sandbox.caFile,
          orderText: texts.signed, logins: loginTexts('certificate', { user, key }),
          signKey: key.export({ type: 'pkcs8', format: 'pem' }), signText: orderSignedText() });
        cores.pinCaller(pins, floors[`dma-${transport}`].pid);
        cores.pinCaller(pins, floors[`certificate-${transport}`].pid);
        await floors[`dma-${transport}`].rounds(WARMUP / 2);
        await floors[`certificate-${transport}`].rounds(WARMUP / 2);
        await floors[`certificate-${transport}`].rounds(WARMUP / 4, { signing: true });
      }

      const collected = {};
      for (const transport of TRANSPORTS) {
        for (const kind of ['unsigned', 'signed']) {
          collected[`${kind}-${transport}`] = { rounds: [], sdk: [], floor: [], signing: { rounds: [], samples: [] } };
        }
      }
      for (let i = 0; i < ROUNDS; i++) {
        for (const transport of TRANSPORTS) {
          for (const [kind, login] of [['unsigned', 'dma'], ['signed', 'certificate']]) {
            const floor = floors[`${login}-${transport}`];
            const c = collected[`${kind}-${transport}`];
            const f = await floor.rounds(ROUND_ORDERS);
            const k = (await workers[`${login}-${transport}`].run('orders', { count: ROUND_ORDERS })).samples;
            c.floor.push(...f);
            c.sdk.push(...k);
            c.rounds.push({ floor: stats(f).p50, sdk: stats(k).p50 });
            if (kind === 'signed') {
              // The signed row's yardstick: the floor paying its signature
              // per order itself, in the same rounds.
              const g = await floor.rounds(ROUND_ORDERS, { signing: true });
              c.signing.samples.push(...g);
              c.signing.rounds.push(stats(g).p50);
            }
          }
        }
      }
      r.orders = {};
      for (const transport of TRANSPORTS) {
        r.orders[transport] = {};
        for (const kind of ['unsigned', 'signed']) {
          const c = collected[`${kind}-${transport}`];
          r.orders[transport][kind] = orderFigures(c.rounds, c.sdk, c.floor);
          if (kind === 'signed') {
            r.orders[transport].signed.signingFloor = { ...stats(c.signing.samples), medianP50: median(c.signing.rounds),
              rounds: c.signing.rounds, ratio: pairedRatio(c.rounds.map((x) => x.sdk), c.signing.rounds) };
          }
        }
      }
      r.benchGateway = { ...(await fast.counts()), awakeMicroseconds: GATEWAY_AWAKE_US };
    });
    // The rows after the orders run wherever the system puts them.
    cores.releaseAll(pins);

    process.stdout.write(`measuring memory up to ${count(MEMORY_ORDERS)} orders...\n`);
    r.memory = {};
    for (const [kind, login] of [['unsigned', 'dma'], ['signed', 'certificate']]) {
      await step(r, `memory (${kind})`, async () => {
        const w = workers[`${login}-wss`];
        let m = await w.run('memory');
        if (m.orders < MEMORY_ORDERS) {
          await w.run('orders', { count: MEMORY_ORDERS - m.orders });
          m = await w.run('memory');
        }
        if (!m.after1000) throw new Error('no figure after 1,000 orders');
        // Growth is judged on the anonymous memory where it is known (code
        // pages the JIT brings in are no growth of what the program holds),
        // less V8's young generation, which a full collection leaves empty
        // and whose size the node flags set. A young generation that V8 has
        // shrunk since keeps its pages in the anonymous memory: only its
        // growth is taken off.
        const anon = m.after1000.anon !== null && m.now.anon !== null;
        const anonGrowth = anon ? m.now.anon - m.after1000.anon : null;
        const youngGrowth = Math.max(0, m.now.young - m.after1000.young);
        r.memory[kind] = { after1000: m.after1000, after10000: m.after10000, afterAll: m.now, orders: m.orders,
          judged: anon ? 'anonymous memory less the young generation' : 'RSS less the young generation',
          anonGrowth, youngGrowth,
          growth: (anon ? anonGrowth : m.now.rss - m.after1000.rss) - youngGrowth };
      });
    }

    // The fills last: a million of them leave the allocator's pools larger,
    // which the memory figures above are not to see.
    process.stdout.write('measuring fill latency and throughput...\n');
    await step(r, 'fill latency', async () => {
      // The floor client reads the same paced fills beside the SDK, each
      // written to both at the same moment: what the wire, TLS and a plain
      // reader take on this machine, fill by fill.
      let floor = null;
      if (dmaLoginText && r.requests) {
        floor = await startFloor({ url, caFile: sandbox.caFile, orderText: r.requests.unsigned,
          logins: loginTexts('dma', { dmaLoginText }) });
        floors.fills = floor;
      }
      const alsoConn = floor ? (await sandbox.command({ cmd: 'connections' })).latest : undefined;
      const arrived = floor ? floor.fills(PACED_WARMUP + PACED_FILLS) : null;
      const f = await fillWorker.run('paced-fills', { count: PACED_FILLS, warmup: PACED_WARMUP,
        intervalUs: PACED_INTERVAL_US, alsoConn });
      const warmup = { sent: f.warmup.sent, delivered: f.warmup.delivered,
        ...(f.warmup.latencyUs.length > 0 ? { latency: stats(f.warmup.latencyUs) } : {}) };
      // Counted from the end of the sandbox's write (`latency`): the
      // sandbox's own write (its TLS layer and stream in JavaScript, some 7
      // to 25 µs here) is no gateway's push time, and a fill is pushed once
      // it is in the client's socket. From the call (`fromWriteCall`) for
      // reference.
      r.fillLatency = { intervalUs: PACED_INTERVAL_US, warmup, sent: f.sent,
        delivered: f.delivered, errors: f.errors, strays: f.strays,
        ...(f.latencyUs.length > 0 ? { latency: stats(f.latencyUs), fromWriteCall: stats(f.fromCallUs),
          sandboxWrite: stats(f.writeUs) } : {}) };
      if (floor && f.alsoWrittenNs) {
        const times = await arrived;
        const latency = [];
        const warm = [];
        const fromCall = [];
        f.alsoWrittenNs.forEach((ns, i) => {
          if (!times.has(i + 1)) return;
          (i < PACED_WARMUP ? warm : latency).push(Number(times.get(i + 1) - BigInt(ns)) / 1e3);
          if (i >= PACED_WARMUP) fromCall.push(Number(times.get(i + 1) - BigInt(f.alsoSentNs[i])) / 1e3);
        });
        if (latency.length > 0) {
          r.fillLatency.floor = stats(latency);
          r.fillLatency.floorFromWriteCall = stats(fromCall);
        }
        if (warm.length > 0) r.fillLatency.floorWarmup = stats(warm);
        r.fillLatency.outliers = fillOutliers(f, times);
      }
    });
    await step(r, 'fill throughput', async () => {
      // Enough fills for at least a second of delivery.
      let n = FILLS;
      for (;;) {
        const f = await fillWorker.run('pushed-fills', { count: n });
        r.fillThroughput = { ...f };
        if (f.spanMs >= GOAL.fillSpanMs || f.delivered !== n || n >= 8 * FILLS) break;
        n *= 2;
      }
    });
    if (STAGES) {
      // With the bench gateway and its floor clients still up.
      process.stdout.write('the stages pass...\n');
      await step(r, 'stages', async () => {
        r.stages = await stagesPass.run({ startWorker: (opts) => startWorker(sandbox, baseEnv, opts), pacedFills: PACED_FILLS,
          intervalUs: PACED_INTERVAL_US, gateways: fastUrl,
          floors: { wss: floors['dma-wss'], ws: floors['dma-ws'] } });
      });
    }
  } finally {
    for (const f of Object.values(floors)) f.stop();
    await Promise.all(Object.values(workers).map((w) => w.end()));
    await fast.stop();
  }
}

// ---------------------------------------------------------------- report

// An order row's judged ratio, with the two sides' medians beside it.
const judgedRatio = (ratio, sdk, floor) =>
  `${ratio.toFixed(2)} (the rounds' ratios, median; the rounds' p50s, medians: ${us(sdk)} / ${us(floor)})`;

function verdicts(r) {
  const out = [];
  for (const pass of (r.paced && r.paced.passes) || []) out.push(...pass.verdicts);
  for (const [transport, o] of Object.entries(r.orders || {})) {
    if (o.signed && o.signed.signingFloor) {
      const sdk = o.signed.medianP50.sdk;
      const g = o.signed.signingFloor.medianP50;
      const ratio = o.signed.signingFloor.ratio;
      out.push({ target: `(1b) ${transport}: signed placeOrder p50 ≤ ${GOAL.signedRatio} × the floor signing each order`,
        value: judgedRatio(ratio, sdk, g), pass: ratio <= GOAL.signedRatio });
    }
  }
  const ft = r.fillThroughput;
  if (ft) {
    const whole = ft.delivered === ft.pushed && ft.distinct === ft.pushed && ft.inOrder && ft.errors === 0;
    out.push({ target: `(3b) ≥ ${count(GOAL.fillsPerSecond)} fills/s to the callback over ≥ 1 s, none lost, in order`,
      value: `${count(ft.ratePerSecond)} /s over ${(ft.spanMs / 1000).toFixed(2)} s, ${count(ft.delivered)} of ${count(ft.pushed)}`
        + ` (${count(ft.distinct)} distinct, ${ft.inOrder ? 'in order' : 'OUT OF ORDER'})`,
      pass: whole && ft.ratePerSecond >= GOAL.fillsPerSecond && ft.spanMs >= GOAL.fillSpanMs });
  }
  if (r.idle) {
    out.push({ target: `(4) idle CPU within ${GOAL.idlePercent} % of a core of a bare node`,
      value: `${r.idle.sdk.percentOfCore.toFixed(3)} % - ${r.idle.bareNode.percentOfCore.toFixed(3)} % = ${r.idle.differencePercent.toFixed(3)} %`,
      pass: r.idle.differencePercent <= GOAL.idlePercent });
  }
  for (const [kind, m] of Object.entries(r.memory || {})) {
    out.push({ target: `(5) ${kind}: growth of the ${m.judged} < 5 MB from 1,000 to ${count(MEMORY_ORDERS)} orders`,
      value: `${mb(m.growth)} at ${count(m.orders)} orders`, pass: m.growth < GOAL.memoryBytes && m.orders >= MEMORY_ORDERS });
  }
  return out;
}

// The two rows of a fill stream `s` (streamFigures): the CPU of its
// receiver (`who`), the latency up to its `end`.
function streamRows(label, who, end, s) {
  const cpu = s.percentOfCore === null ? '-' : `${s.percentOfCore.toFixed(1)} %`;
  return [
    [label, `${who} CPU ${cpu} of a core (${us(s.cpuPerFillUs)} per fill, ${count(s.fillsPerSecond || 0)} fills/s)`],
    [`     fill written to ${end}`, s.latency ? `p50 ${us(s.latency.p50)}   p99 ${us(s.latency.p99)}   max ${us(s.latency.max)}`
      + `   (${count(s.delivered)} of ${count(s.sent)} after ${count(s.warmup)} warm-up fills)` : `none of ${count(s.sent)} delivered`],
  ];
}

// The rows of (6) and (7), one pass after the other.
function pacedTable(p) {
  const rows = [];
  const names = { cpp: 'C++ client', js: 'JS ws client', sdk: 'placeOrder' };
  for (const pass of p.passes) {
    const where = pass.cpuList ? `every process on cores ${pass.cpuList}` : 'every process where the system puts it';
    rows.push([`(6)  unsigned orders, ${pass.label}`, `${where}; the bench gateway asleep between requests, wss;`
      + ` ${pass.rounds} interleaved rounds per shape`]);
    for (const shape of Object.values(pass.shapes)) {
      const f = shape.figures;
      rows.push([`     ${shape.label}`, `${count(shape.orders)} orders per client and round`]);
      for (const [name, c] of Object.entries(f.clients)) {
        rows.push([`       ${names[name]}`, `p50 ${us(c.medianP50)}   p99 ${us(c.p99)}   CPU ${us(c.cpuPerOrderUs)} per order`
          + `   (rounds' p50s ${c.roundP50.map((v) => v.toFixed(0)).join(' ')}; one order per ${us(c.periodUs)})`]);
      }
      const x = f.ratios;
      rows.push(['       placeOrder, median of the rounds\' ratios', `p50 ${x.toCpp.toFixed(2)} × C++   ${x.toJs.toFixed(2)} × JS`
        + `   CPU per order ${x.cpuToJs.toFixed(2)} × JS`]);
    }
    const c = pass.coldCalls;
    if (c) {
      rows.push(['     for reference: calls that send nothing, 1 per 1 ms', `p50 (p99): empty ${us(c.empty.p50)} (${us(c.empty.p99)}),`
        + ` object literal ${us(c.object.p50)} (${us(c.object.p99)}), getter sdk.stock ${us(c.getter.p50)} (${us(c.getter.p99)}),`
        + ` placeOrder refused before sending ${us(c.refused.p50)} (${us(c.refused.p99)})`]);
    }
    if (pass.stream) rows.push(...streamRows(`(7)  fill stream, 1 per ms, ${pass.label}`, 'session', 'callback', pass.stream));
    if (pass.streamJs) {
      rows.push(...streamRows('(7)  for reference: a plain JS `ws` client, the same fills', 'client', 'handler', pass.streamJs));
    }
    rows.push(['     cores of each process', Object.entries(pass.affinity).map(([k, v]) => `${k} ${v}`).join(', ')]);
  }
  if (p.narrow.skipped) rows.push(['(6), (7) on 3 cores', `skipped: ${p.narrow.skipped}`]);
  return rows;
}

function table(rows) {
  const width = Math.max(...rows.map((row) => row[0].length));
  return rows.map((row) => `  ${row[0].padEnd(width)}  ${row[1]}`).join('\n');
}

function print(r) {
  const m = r.machine;
  const lines = [`zelan_js bench, ${r.date}`, `machine: ${m.cpu}, ${m.cores} cores, ${m.memory}, ${m.os}, Node ${m.node}, load ${m.loadAverage.join(' ')}`, ''];
  const rows = [];
  const rt = (s) => `p50 ${us(s.p50)}   p99 ${us(s.p99)}   mean ${us(s.mean)}   (n ${count(s.n)})`;
  if (r.paced) rows.push(...pacedTable(r.paced));
  const extra = r.benchGateway ? `extra: ${r.benchGateway.awakeMicroseconds > 0 ? 'awake gateway' : 'sleeping gateway'}, `
    + `${r.callerCore && !r.callerCore.skipped ? 'pinned callers' : 'callers unpinned'}` : 'extra';
  for (const [transport, o] of Object.entries(r.orders || {})) {
    for (const [kind, label] of [['unsigned', `(1a) ${extra}, unsigned`], ['signed', '(1b) placeOrder, login (signed)']]) {
      const x = o[kind];
      if (!x) continue;
      rows.push([`${label}, ${transport}`, rt(x.sdk)]);
      rows.push(['     floor: C++ client, same request', rt(x.floor)]);
      rows.push(['     p50 of each round, placeOrder/floor', `${x.rounds.map((y) => `${y.sdk.toFixed(0)}/${y.floor.toFixed(0)}`).join(' ')} µs`]);
      rows.push(['     medians of the rounds\' p50', `placeOrder ${us(x.medianP50.sdk)}   floor ${us(x.medianP50.floor)}`
        + `   ratio ${(x.medianP50.sdk / x.medianP50.floor).toFixed(2)}   ours ${us(x.medianP50.sdk - x.medianP50.floor)}`]);
      if (kind === 'unsigned') rows.push(['     median of the rounds\' ratios', `${x.ratio.toFixed(2)} (no verdict)`]);
      if (kind === 'signed' && x.signingFloor) {
        const g = x.signingFloor;
        rows.push(['     the floor signing each order', `p50 ${us(g.p50)}   p99 ${us(g.p99)}   median of the rounds' p50 ${us(g.medianP50)}`
          + `   placeOrder/it ${(x.medianP50.sdk / g.medianP50).toFixed(2)}`]);
        rows.push(['     placeOrder/it, median of the rounds\' ratios', `${g.ratio.toFixed(2)} (judged)`]);
        rows.push(['     for reference: floor + one signature', `${us(x.medianP50.floor + r.signature.p50)}`
          + `   placeOrder/it ${(x.medianP50.sdk / (x.medianP50.floor + r.signature.p50)).toFixed(2)}`]);
      }
    }
  }
  if (r.benchGateway) {
    const awake = r.benchGateway.awakeMicroseconds;
    rows.push(['     bench gateway', `${count(r.benchGateway.answered)} orders answered at once, `
      + `${count(r.benchGateway.passedOn)} passed to the sandbox (each connection's first); `
      + (awake > 0 ? `awake ${count(awake)} µs after each request` : 'asleep whenever it waits')]);
  }
  if (r.callerCore) {
    const c = r.callerCore;
    rows.push(['     callers\' core', c.skipped ? `none: ${c.skipped}`
      : `${c.caller}, for the SDK's JavaScript thread and the floor client of each row in turn; all else on ${c.others}`]);
  }
  if (r.signature) {
    rows.push(['(2)  RSA SHA-1 signature per order', `p50 ${us(r.signature.p50)}   mean ${us(r.signature.mean)}   (in-process, node's OpenSSL)`]);
  }
  if (r.fillLatency) {
    const f = r.fillLatency;
    const spread = (x) => `p50 ${us(x.p50)}   p99 ${us(x.p99)}   max ${us(x.max)}`;
    rows.push([`(3a) extra: fill latency, 1 every ${f.intervalUs} µs`, f.latency
      ? `${spread(f.latency)}   (${count(f.delivered)} of ${count(f.sent)} delivered${f.warmup ? `, after ${count(f.warmup.delivered)} of ${count(f.warmup.sent)} warm-up fills` : ''})`
      : `none of ${count(f.sent)} delivered`]);
    if (f.latency && f.fromWriteCall) {
      rows.push(['     from the sandbox\'s call to write', `${spread(f.fromWriteCall)}   (the write itself: p50 ${us(f.sandboxWrite.p50)}   p99 ${us(f.sandboxWrite.p99)})`]);
    }
    if (f.floor) {
      rows.push(['     floor: C++ client reading them', `${spread(f.floor)}   (${count(f.floor.n)}; from the call to write: p50 ${us(f.floorFromWriteCall.p50)})`]);
    }
    const x = f.outliers;
    if (x) {
      rows.push(['     ours, fill by fill (SDK minus floor)', `p50 ${us(x.oursP50)}   p99 ${us(x.oursP99)}`]);
      rows.push(['     the SDK\'s slowest 1 %', `${x.slow} fills ≥ ${us(x.thresholdUs)}: the machine's ${x.machine} (floor late too), `
        + `the collector's ${x.collector} (of ${x.gcPauses} pauses), ours ${x.ours}`]);
    }
    const w = f.warmup && f.warmup.latency;
    const fw = f.floorWarmup;
    if (w) {
      rows.push(['     the warm-up fills before them', `p50 ${us(w.p50)}   p99 ${us(w.p99)}   max ${us(w.max)}`
        + (fw ? `   (floor: p50 ${us(fw.p50)}   p99 ${us(fw.p99)}   max ${us(fw.max)})` : '')]);
    }
  }
  if (r.fillThroughput) {
    const f = r.fillThroughput;
    rows.push(['(3b) pre-built fills pushed / delivered', `${count(f.pushed)} / ${count(f.delivered)} (${count(f.distinct)} distinct, `
      + `${f.inOrder ? 'in order' : 'out of order'})   ${count(f.ratePerSecond)} per s over ${(f.spanMs / 1000).toFixed(2)} s`]);
    rows.push(['     the sandbox wrote them in', `${(f.pushMs / 1000).toFixed(2)} s (${count(f.pushed / (f.pushMs / 1000))} per s)`]);
  }
  if (r.idle) {
    const i = r.idle;
    rows.push([`(4)  idle CPU over ${(i.sdk.ms / 1000).toFixed(0)} s, logged in`, `${((i.sdk.userUs + i.sdk.systemUs) / 1000).toFixed(1)} ms = ${i.sdk.percentOfCore.toFixed(3)} % of a core`]);
    rows.push(['     bare node, same time', `${((i.bareNode.userUs + i.bareNode.systemUs) / 1000).toFixed(1)} ms = ${i.bareNode.percentOfCore.toFixed(3)} % of a core`]);
  }
  for (const [kind, x] of Object.entries(r.memory || {})) {
    const readings = [x.after1000, x.after10000, x.afterAll].filter(Boolean);
    const after = (k) => readings.map((y) => mib(y[k])).join(' / ');
    const at = x.after10000 ? `1,000 / 10,000 / ${count(x.orders)}` : `1,000 / ${count(x.orders)}`;
    rows.push([`(5)  ${kind}: RSS after ${at} orders`, `${after('rss')}`]);
    if (x.anonGrowth !== null) rows.push(['     of which anonymous (heap, stacks)', `${after('anon')}   growth ${mb(x.anonGrowth)}`]);
    rows.push(['     of which V8\'s young generation', `${after('young')}   growth ${mb(x.youngGrowth)}`]);
    rows.push(['     V8 heap in use', `${after('heapUsed')}`]);
    rows.push(['     growth less the young generation', mb(x.growth)]);
  }
  for (const e of r.errors) rows.push(['not measured', e]);
  lines.push(table(rows), '', 'targets:');
  for (const v of r.verdicts) lines.push(`  ${v.pass ? 'PASS' : 'FAIL'}  ${v.target}: ${v.value}`);
  if (r.stages) lines.push('', stagesPass.format(r.stages));
  if (r.profile) lines.push('', profile.format(r.profile));
  process.stdout.write(`${lines.join('\n')}\n\nwritten to ${path.relative(process.cwd(), OUT) || OUT}\n`);
}

// ---------------------------------------------------------------- main

async function main() {
  const startedAt = performance.now();
  const user = ensureUser();
  const key = userPrivateKey(user);
  const sandbox = await startSandbox({ args: ['--gateway'] });
  const r = { date: new Date().toISOString(), machine: machine(), errors: [] };
  try {
    await sandbox.command({ cmd: 'gateway_set', pushes: false });
    const url = `wss://localhost:${sandbox.wssPort}/TASP/XCPXWS`;
    const baseEnv = {
      ...process.env,
      SSL_CERT_FILE: sandbox.caFile,
      ZELAN_GATEWAY_URL: url,
      ZELAN_PERSONAL_ID: user.personalId,
      ZELAN_PASSWORD: user.password,
      ZELAN_CERT_PATH: user.certPath,
      ZELAN_CERT_PASS: user.certPass,
    };

    process.stdout.write('building the floor client...\n');
    require('./floor').buildFloor();
    const startPacedWorker = (opts) => startWorker(sandbox, baseEnv, opts);
    r.paced = await pacedRows.run({ sandbox, sandboxUrl: url, startWorker: startPacedWorker, log: (text) => process.stdout.write(text),
      step: (name, fn) => step(r, name, fn) });
    if (!PACED_ONLY) {
      process.stdout.write('measuring the signature...\n');
      r.signature = measureSigning(key);
      await step(r, 'main pass', () => mainPass(r, sandbox, baseEnv, url, user, key));
    }
    if (PERF && !PACED_ONLY) {
      process.stdout.write('the perf profile...\n');
      await step(r, 'perf', async () => {
        const fast = await startBenchGateway(sandbox, { awakeMicroseconds: GATEWAY_AWAKE_US });
        try {
          r.profile = await profile.run({ startWorker: (opts) => startWorker(sandbox, baseEnv, opts), orderUrl: fast.wssUrl });
        } finally {
          await fast.stop();
        }
      });
    }
  } finally {
    await sandbox.stop();
  }
  r.verdicts = verdicts(r);
  r.seconds = (performance.now() - startedAt) / 1000;
  fs.writeFileSync(OUT, `${JSON.stringify(r, null, 2)}\n`);
  print(r);
  // A run that could not measure everything did not finish its job.
  if (r.errors.length > 0) process.exitCode = 1;
}

main().catch((e) => {
  process.stderr.write(`bench failed: ${e.stack || e}\n`);
  process.exit(1);
});
