#!/usr/bin/env node
'use strict';
// `npm run bench`: measures the order road against its floor, with the local
// sandbox gateway, and prints a table; the same figures go to
// bench-results.json at the top of the repository.
//   (1) order round trip: Stock.placeOrder (signed, certificate login) against
//       a minimal C++ WebSocket client doing the same request/reply over TLS
//       (the floor, bench/floor/floor_client.cpp), in interleaved rounds; the
//       verdict compares the medians over the rounds of each round's p50
//   (2) the RSA SHA-1 signature per order, measured in-process with the same key
//   (3) event delivery: 100,000 fills pushed back to back, counted in the callback
//   (4) idle cost: CPU time of a logged-in CoreSdk over 10 idle seconds
//   (5) memory: RSS (and its anonymous part) after 1,000 and after 20,000 orders
// Environment knobs (for quick runs): BENCH_ROUNDS, BENCH_ROUND_ORDERS,
// BENCH_FILLS, BENCH_IDLE_MS.
const { fork } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { performance } = require('perf_hooks');
const { startSandbox } = require('../tools/sandbox/client');
const { ensureUser, userPrivateKey } = require('../tools/sandbox/user_cert');
const { signedText } = require('../tools/sandbox/gateway_script');
const { startFloor } = require('./floor');
const wire = require('./wire');

const ROOT = path.join(__dirname, '..');
const OUT = path.join(ROOT, 'bench-results.json');
// Rounds of orders, each run by the floor and then by placeOrder; the
// warm-up round of each is not counted.
const ROUNDS = Number(process.env.BENCH_ROUNDS || 9);
const ROUND_ORDERS = Number(process.env.BENCH_ROUND_ORDERS || 2000);
const WARMUP = 1000;
const SIGNATURES = 2000;
const FILLS = Number(process.env.BENCH_FILLS || 100000);
const IDLE_MS = Number(process.env.BENCH_IDLE_MS || 10000);
const ORDER = { buySell: 'Buy', symbol: '2330', price: '580', quantity: 1000 };

// ---------------------------------------------------------------- statistics

function stats(samples) {
  const s = Float64Array.from(samples).sort();
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  const mean = s.reduce((a, b) => a + b, 0) / s.length;
  return { n: s.length, p50: at(0.5), p99: at(0.99), mean, min: s[0], max: s[s.length - 1] };
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const mid = Math.floor(s.length / 2);
  return s.length % 2 === 1 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

const us = (v) => (v === undefined || v === null ? '-' : `${v >= 100 ? v.toFixed(0) : v.toFixed(1)} µs`);
const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;

// ---------------------------------------------------------------- measurements

// (2) The signature of the order body the SDK sends, with the user's key.
function measureSigning(user, key) {
  const body = wire.stockOrderBody({ branchNo: '6460', account: '0012345' }, ORDER);
  const { text } = signedText(body);
  for (let i = 0; i < 100; i++) wire.sign(key, text);
  const samples = [];
  for (let i = 0; i < SIGNATURES; i++) {
    const started = process.hrtime.bigint();
    wire.sign(key, text);
    samples.push(Number(process.hrtime.bigint() - started) / 1e3);
  }
  return stats(samples);
}

// (1, 3, 4, 5) The CoreSdk figures, from bench/sdk_worker.js in its own
// process: {ordersReady, orders(count) -> samples, endOrders(), done}.
function startWorker(sandbox, env) {
  // The SDK writes its log files under ./log: give it a scratch folder, so
  // that the run's hundreds of megabytes of log do not pile up in the tree.
  const cwd = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-bench-'));
  const child = fork(path.join(__dirname, 'sdk_worker.js'), [], {
    // The young generation at a fixed size: V8 otherwise grows it in steps of
    // several MiB at moments that vary from run to run, which the memory row
    // would read as growth of what the program holds.
    cwd, env, execArgv: ['--expose-gc', '--min-semi-space-size=16', '--max-semi-space-size=16'],
    stdio: ['ignore', 'inherit', 'inherit', 'ipc'],
  });
  child.on('exit', () => fs.rmSync(cwd, { recursive: true, force: true }));
  let outcome = null;
  let pending = null;  // the round in progress: {resolve, reject}
  let onReady;
  const ordersReady = new Promise((resolve) => { onReady = resolve; });
  const watchdog = setTimeout(() => {
    outcome = outcome || { error: 'the CoreSdk run did not finish within 300 s' };
    child.kill('SIGKILL');
  }, 300000);
  child.on('message', async (msg) => {
    if (msg.type === 'ask') {
      try {
        const result = await sandbox.command(msg.cmd);
        child.send({ type: 'answer', id: msg.id, ok: true, result });
      } catch (e) {
        child.send({ type: 'answer', id: msg.id, ok: false, error: e.message });
      }
    } else if (msg.type === 'orders-ready') {
      onReady(true);
    } else if (msg.type === 'orders-done' && pending) {
      const p = pending;
      pending = null;
      p.resolve(msg.samples);
    } else if (msg.type === 'result') {
      outcome = { result: msg.result };
    } else if (msg.type === 'error') {
      outcome = { error: msg.message };
    }
  });
  const done = new Promise((resolve) => {
    child.on('exit', (code, signal) => {
      clearTimeout(watchdog);
      onReady(false);
      const o = outcome || { error: `the CoreSdk run ended (${signal || code}) without a result` };
      if (pending) pending.reject(new Error(o.error || 'the CoreSdk run ended during a round'));
      resolve(o);
    });
  });
  return {
    ordersReady,
    orders(count) {
      return new Promise((resolve, reject) => {
        pending = { resolve, reject };
        child.send({ type: 'orders', count });
      });
    },
    endOrders() {
      if (child.connected) child.send({ type: 'orders-end' });
    },
    done,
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

// ---------------------------------------------------------------- report

function verdicts(r) {
  const out = [];
  if (r.roundTrip.sdk) {
    // Medians over the rounds of each round's p50: one disturbed round (the
    // machine is shared) moves neither side.
    const m = r.roundTrip.medianP50;
    const limit = 1.5 * m.floor + r.signature.p50;
    out.push({ target: `round trip p50 ≤ 1.5 × floor p50 + one signature (medians of ${r.roundTrip.rounds.length} rounds)`,
      value: `${us(m.sdk)} ≤ ${us(limit)}`, pass: m.sdk <= limit });
  }
  if (r.fills) {
    out.push({ target: `all ${FILLS.toLocaleString('en')} fills delivered`,
      value: `${r.fills.delivered.toLocaleString('en')} delivered`, pass: r.fills.delivered === FILLS && r.fills.distinct === FILLS });
  }
  if (r.idle) {
    out.push({ target: 'idle CPU < 1% of one core', value: `${r.idle.percentOfCore.toFixed(3)} %`, pass: r.idle.percentOfCore < 1 });
  }
  if (r.memory) {
    out.push({ target: `no memory growth (≤ 4 MiB of ${r.memory.judged} from 1,000 to the last order)`,
      value: mib(r.memory.growth), pass: r.memory.growth <= 4 * 1048576 });
  }
  return out;
}

function table(rows) {
  const widths = [0, 1].map((i) => Math.max(...rows.map((row) => row[i].length)));
  return rows.map((row) => `  ${row[0].padEnd(widths[0])}  ${row[1]}`).join('\n');
}

function print(r) {
  const m = r.machine;
  const lines = [`zelan_js bench, ${r.date}`, `machine: ${m.cpu}, ${m.cores} cores, ${m.memory}, ${m.os}, Node ${m.node}, load ${m.loadAverage.join(' ')}`, ''];
  const rows = [];
  const rt = (s) => `p50 ${us(s.p50)}   p99 ${us(s.p99)}   mean ${us(s.mean)}   (n ${s.n.toLocaleString('en')})`;
  if (r.roundTrip.sdk) rows.push(['(1) Stock.placeOrder round trip', rt(r.roundTrip.sdk)]);
  if (r.roundTrip.floor) rows.push(['    floor: C++ client request/reply', rt(r.roundTrip.floor)]);
  if (r.roundTrip.sdk) {
    const perRound = r.roundTrip.rounds.map((x) => `${x.sdk.toFixed(0)}/${x.floor.toFixed(0)}`).join(' ');
    rows.push(['    p50 of each round, placeOrder/floor', `${perRound} µs`]);
    rows.push(['    median of the rounds\' p50', `placeOrder ${us(r.roundTrip.medianP50.sdk)}   floor ${us(r.roundTrip.medianP50.floor)}`]);
    rows.push(['    ratio placeOrder / floor', `p50 ${r.roundTrip.ratio.p50.toFixed(2)}   p99 ${r.roundTrip.ratio.p99.toFixed(2)}   mean ${r.roundTrip.ratio.mean.toFixed(2)}`]);
    rows.push(['    placeOrder minus floor minus signature', `p50 ${us(r.roundTrip.overheadP50)}`]);
  }
  rows.push(['(2) RSA SHA-1 signature per order', `p50 ${us(r.signature.p50)}   mean ${us(r.signature.mean)}   (${r.signature.shareOfRoundTrip !== undefined ? `${(100 * r.signature.shareOfRoundTrip).toFixed(0)} % of the placeOrder p50` : 'in-process'})`]);
  if (r.fills) {
    rows.push(['(3) fills pushed / delivered to JS', `${r.fills.pushed.toLocaleString('en')} / ${r.fills.delivered.toLocaleString('en')} (${r.fills.distinct.toLocaleString('en')} distinct)   ${Math.round(r.fills.ratePerSecond).toLocaleString('en')} per s`]);
  }
  if (r.idle) {
    rows.push([`(4) idle CPU, logged in, ${(r.idle.wallMs / 1000).toFixed(0)} s`, `${(r.idle.cpuMs).toFixed(1)} ms CPU = ${r.idle.percentOfCore.toFixed(3)} % of one core`]);
  }
  if (r.memory) {
    const m = r.memory;
    const after = (k) => `${mib(m.after1000[k])} / ${mib(m.afterAll[k])} after ${m.orders.toLocaleString('en')}`;
    rows.push(['(5) RSS after 1,000 / all orders', `${after('rss')}   growth ${mib(m.afterAll.rss - m.after1000.rss)}`]);
    if (m.judged === 'anonymous memory') {
      rows.push(['    of which anonymous (heap, stacks)', `${after('anon')}   growth ${mib(m.growth)}`]);
    }
  }
  if (r.sdkError) rows.push(['not measured', r.sdkError]);
  lines.push(table(rows), '', 'targets:');
  for (const v of r.verdicts) lines.push(`  ${v.pass ? 'PASS' : 'FAIL'}  ${v.target}: ${v.value}`);
  process.stdout.write(`${lines.join('\n')}\n\nwritten to ${path.relative(process.cwd(), OUT) || OUT}\n`);
}

// ---------------------------------------------------------------- main

async function main() {
  const startedAt = performance.now();
  const user = ensureUser();
  const key = userPrivateKey(user);
  const sandbox = await startSandbox({ args: ['--gateway'] });
  const r = { date: new Date().toISOString(), machine: machine(), roundTrip: {} };
  try {
    await sandbox.command({ cmd: 'gateway_set', pushes: false });
    const url = `wss://localhost:${sandbox.wssPort}/TASP/XCPXWS`;

    process.stdout.write('measuring the signature...\n');
    r.signature = measureSigning(user, key);
    process.stdout.write('building the floor client...\n');
    const floor = await startFloor({ url, caFile: sandbox.caFile, user, key, order: ORDER });

    process.stdout.write('measuring CoreSdk and the floor (about a minute)...\n\n');
    const env = {
      ...process.env,
      SSL_CERT_FILE: sandbox.caFile,
      ZELAN_GATEWAY_URL: url,
      ZELAN_PERSONAL_ID: user.personalId,
      ZELAN_PASSWORD: user.password,
      ZELAN_CERT_PATH: user.certPath,
      ZELAN_CERT_PASS: user.certPass,
      BENCH_FILLS: String(FILLS),
      BENCH_IDLE_MS: String(IDLE_MS),
    };
    const sdkRun = startWorker(sandbox, env);
    const floorSamples = [];
    const sdkSamples = [];
    const rounds = [];
    try {
      if (await sdkRun.ordersReady) {
        // Warm-up of both, then the rounds: the floor's, then placeOrder's.
        await floor.rounds(Math.max(1, WARMUP / 2));
        await sdkRun.orders(WARMUP);
        for (let i = 0; i < ROUNDS; i++) {
          const f = await floor.rounds(ROUND_ORDERS);
          const k = await sdkRun.orders(ROUND_ORDERS);
          floorSamples.push(...f);
          sdkSamples.push(...k);
          rounds.push({ floor: stats(f).p50, sdk: stats(k).p50 });
        }
      }
    } catch (e) {
      r.sdkError = `orders: ${e.message}`;
    } finally {
      sdkRun.endOrders();
      floor.stop();
    }
    const worker = await sdkRun.done;
    if (floorSamples.length > 0) r.roundTrip.floor = stats(floorSamples);
    if (rounds.length > 0) {
      r.roundTrip.rounds = rounds;
      r.roundTrip.medianP50 = { sdk: median(rounds.map((x) => x.sdk)), floor: median(rounds.map((x) => x.floor)) };
    }
    if (worker.error) {
      r.sdkError = worker.error;
    } else {
      const w = worker.result;
      if (sdkSamples.length > 0 && r.roundTrip.medianP50) {
        const sdk = stats(sdkSamples);
        const fl = r.roundTrip.floor;
        const m = r.roundTrip.medianP50;
        r.roundTrip.sdk = sdk;
        r.roundTrip.ratio = { p50: m.sdk / m.floor, p99: sdk.p99 / fl.p99, mean: sdk.mean / fl.mean };
        r.roundTrip.overheadP50 = m.sdk - m.floor - r.signature.p50;
        r.signature.shareOfRoundTrip = r.signature.p50 / m.sdk;
      }
      if (w.idle) {
        const cpuMs = (w.idle.userUs + w.idle.systemUs) / 1000;
        r.idle = { cpuMs, wallMs: w.idle.ms, percentOfCore: (100 * cpuMs) / w.idle.ms };
      }
      if (w.fills) {
        const span = (w.fills.lastMs || 0) / 1000;
        r.fills = { ...w.fills, ratePerSecond: span > 0 ? w.fills.delivered / span : 0 };
      }
      if (w.memory && w.memory.after1000) {
        // Growth is judged on the anonymous memory where it is known: code
        // pages the JIT brings in are no growth of what the program holds.
        const m = w.memory;
        const anon = m.after1000.anon !== null && m.afterAll.anon !== null;
        r.memory = { ...m, judged: anon ? 'anonymous memory' : 'RSS',
          growth: anon ? m.afterAll.anon - m.after1000.anon : m.afterAll.rss - m.after1000.rss };
      }
      const failed = Object.entries(w.errors || {});
      if (failed.length > 0) r.sdkError = [r.sdkError, ...failed.map(([name, text]) => `${name}: ${text}`)].filter(Boolean).join('; ');
    }
  } finally {
    await sandbox.stop();
  }
  r.verdicts = verdicts(r);
  r.seconds = (performance.now() - startedAt) / 1000;
  fs.writeFileSync(OUT, `${JSON.stringify(r, null, 2)}\n`);
  print(r);
  // A run that could not measure everything did not finish its job.
  if (r.sdkError) process.exitCode = 1;
}

main().catch((e) => {
  process.stderr.write(`bench failed: ${e.stack || e}\n`);
  process.exit(1);
});
