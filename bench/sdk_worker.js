'use strict';
// The CoreSdk half of the benchmark, run by bench/run.js in its own process
// (forked with an IPC channel and --expose-gc) so that its CPU time and memory
// are the SDK's alone. Settings come in the environment; sandbox commands go
// through the parent; the result goes back as one {type: "result"} message.
const fs = require('fs');
const { performance } = require('perf_hooks');

const env = process.env;
const IDLE_MS = Number(env.BENCH_IDLE_MS || 10000);
const FILL_COUNT = Number(env.BENCH_FILLS || 100000);

let nextAsk = 1;
const asked = new Map();
process.on('message', (msg) => {
  if (msg && msg.type === 'answer' && asked.has(msg.id)) {
    const { resolve, reject } = asked.get(msg.id);
    asked.delete(msg.id);
    if (msg.ok) resolve(msg.result);
    else reject(new Error(msg.error));
  }
});

// One sandbox command, through the parent.
function sandbox(cmd) {
  const id = nextAsk++;
  return new Promise((resolve, reject) => {
    asked.set(id, { resolve, reject });
    process.send({ type: 'ask', id, cmd });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The resident set after a full collection, and its anonymous part where the
// system tells it (Linux: RssAnon). The anonymous part is the process's own
// heap and stacks; the rest is mostly code pages of node and the addon, which
// come in as the JIT first runs new paths (a step of a few MiB some thousand
// orders in) and are no growth of what the program holds.
// It first lets the process settle for a second, so that the SDK's
// background work (the log writer above all, which after a burst of orders
// holds their records until written) has caught up: what is measured is what
// the program keeps, not what is in flight.
async function memoryAfterGc() {
  await sleep(1000);
  if (global.gc) global.gc();
  const { rss, heapTotal, external } = process.memoryUsage();
  let anon = null;
  try {
    const m = /^RssAnon:\s+(\d+) kB/m.exec(fs.readFileSync('/proc/self/status', 'utf8'));
    if (m) anon = Number(m[1]) * 1024;
  } catch (_) {
    // not Linux: RSS alone
  }
  return { rss, anon, heapTotal, external };
}

async function main() {
  const { CoreSdk } = require('..');
  if (typeof CoreSdk !== 'function') throw new Error('the addon has no CoreSdk class yet');
  const result = {};

  const sdk = new CoreSdk('bench', undefined, undefined, env.ZELAN_GATEWAY_URL);
  const fills = { count: 0, errors: 0, first: 0, last: 0, ids: new Set() };
  sdk.innerSetOnEvent(() => {});
  sdk.setOnFilled((err, fill) => {
    const now = performance.now();
    if (err) {
      fills.errors += 1;
      return;
    }
    if (fills.count === 0) fills.first = now;
    fills.count += 1;
    fills.last = now;
    fills.ids.add(fill.filledNo);
  });

  const login = sdk.login(env.ZELAN_PERSONAL_ID, env.ZELAN_PASSWORD, env.ZELAN_CERT_PATH, env.ZELAN_CERT_PASS);
  if (!login.isSuccess) throw new Error(`login failed: ${login.message}`);
  const account = login.data.find((a) => a.accountType === 'stock');
  const order = {
    buySell: 'Buy', symbol: '2330', price: '580', quantity: 1000,
    marketType: 'Common', priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
  };

  // Each measurement runs on its own: one that fails is reported and the
  // others still run.
  const errors = {};
  const measure = async (name, fn) => {
    try {
      await fn();
    } catch (e) {
      errors[name] = e.message;
    }
  };

  // (4) idle cost: a logged-in CoreSdk with nothing to do.
  await measure('idle', async () => {
    await sleep(500);
    const cpu0 = process.cpuUsage();
    const t0 = performance.now();
    await sleep(IDLE_MS);
    const cpu = process.cpuUsage(cpu0);
    result.idle = { ms: performance.now() - t0, userUs: cpu.user, systemUs: cpu.system };
  });

  // (3) event delivery: the sandbox pushes fills back to back.
  await measure('fills', async () => {
    const started = performance.now();
    const burst = await sandbox({ cmd: 'gateway_fills', count: FILL_COUNT });
    let seen = -1;
    let changed = performance.now();
    while (fills.count < FILL_COUNT) {
      await sleep(50);
      if (fills.count !== seen) {
        seen = fills.count;
        changed = performance.now();
      } else if (performance.now() - changed > 3000) {
        break;  // no progress for 3 s: the rest is not coming
      }
    }
    result.fills = {
      pushed: burst.sent, pushMs: burst.ms, delivered: fills.count, distinct: fills.ids.size,
      errors: fills.errors, firstMs: fills.first - started, lastMs: fills.last - started,
    };
  });

  // (1) and (5): order round trips, in rounds that the parent interleaves
  // with the floor's: {type: 'orders', count} runs `count` orders and answers
  // {type: 'orders-done', samples}; {type: 'orders-end'} ends them. RSS after
  // the first 1,000 orders and at the end.
  await measure('orders', async () => {
    const memory = { start: await memoryAfterGc() };
    let placedSoFar = 0;
    const runOrders = async (count) => {
      const samples = new Float64Array(count);
      for (let i = 0; i < count; i++) {
        const started = process.hrtime.bigint();
        const placed = sdk.stock.placeOrder(account, order);
        samples[i] = Number(process.hrtime.bigint() - started) / 1e3;
        if (!placed.isSuccess) throw new Error(`placeOrder ${placedSoFar} failed: ${placed.message}`);
        placedSoFar += 1;
        if (placedSoFar === 1000) memory.after1000 = await memoryAfterGc();
        // Let the event loop turn now and then, as a program's would.
        if (i % 500 === 499) await new Promise((resolve) => setImmediate(resolve));
      }
      return Array.from(samples);
    };
    await new Promise((resolve, reject) => {
      process.on('message', (msg) => {
        if (msg && msg.type === 'orders') {
          runOrders(msg.count).then((samples) => process.send({ type: 'orders-done', samples }), reject);
        } else if (msg && msg.type === 'orders-end') {
          resolve();
        }
      });
      process.send({ type: 'orders-ready' });
    });
    memory.afterAll = await memoryAfterGc();
    memory.orders = placedSoFar;
    result.memory = memory;
  });
  result.errors = errors;

  sdk.logout();
  sdk.shutdown();
  return result;
}

main().then((result) => {
  process.send({ type: 'result', result }, () => process.exit(0));
}, (e) => {
  process.send({ type: 'error', message: e.message }, () => process.exit(1));
});
