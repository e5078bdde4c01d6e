'use strict';
// A session in a worker thread, as the README shows it: the worker's calls
// block the worker alone, so the main thread's timers keep running while the
// worker logs in and places orders against the sandbox gateway; and Workers
// terminated while logged in leave nothing running behind them.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { startSandbox } = require('../../tools/sandbox/client');
const { until } = require('./helpers');

const TRADER = `
const { parentPort, workerData: cfg } = require('node:worker_threads');
const { CoreSdk } = require(${JSON.stringify(path.join(__dirname, '..', '..'))});
const sdk = new CoreSdk('worker-test', 30, 2, cfg.gatewayUrl);
sdk.setOnFilled((err, fill) => { if (!err) parentPort.postMessage({ fill: fill.seqNo }); });
const login = sdk.login(cfg.personalId, cfg.password, cfg.certPath, cfg.certPass);
if (!login.isSuccess) throw new Error(login.message);
const account = login.data.find((a) => a.accountType === 'stock');
parentPort.on('message', (m) => {
  if (m === 'stop') { sdk.logout(); sdk.shutdown(); parentPort.close(); return; }
  const placed = sdk.stock.placeOrder(account, { buySell: 'Buy', symbol: m.symbol, price: m.price,
    quantity: m.quantity, marketType: 'Common', priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock' });
  parentPort.postMessage({ placed });
});
parentPort.postMessage({ ready: true });
`;

// Starts the sandbox gateway and returns it with the TRADER's settings.
async function sandboxTrader() {
  const sandbox = await startSandbox({ args: ['--gateway'] });
  const { user } = await sandbox.command({ cmd: 'gateway_user' });
  process.env.SSL_CERT_FILE = sandbox.caFile;
  const workerData = {
    gatewayUrl: `wss://localhost:${sandbox.wssPort}/TASP/XCPXWS`,
    personalId: user.personalId, password: user.password, certPath: user.certPath, certPass: user.certPass,
  };
  return { sandbox, workerData };
}

test('a worker thread trades while the main thread\'s event loop runs', { timeout: 60000 }, async () => {
  const { sandbox, workerData } = await sandboxTrader();
  try {
    let ticks = 0;
    const timer = setInterval(() => { ticks += 1; }, 1);
    const worker = new Worker(TRADER, { eval: true, workerData });
    const messages = [];
    const waiters = [];
    worker.on('message', (m) => {
      messages.push(m);
      for (const w of waiters.splice(0)) w();
    });
    const failed = new Promise((_, reject) => worker.once('error', reject));
    const next = (pred) => Promise.race([failed, new Promise((resolve) => {
      const look = () => {
        const found = messages.find(pred);
        if (found) resolve(found);
        else waiters.push(look);
      };
      look();
    })]);

    await next((m) => m.ready);
    const before = ticks;
    const orders = 20;
    for (let i = 0; i < orders; i++) worker.postMessage({ symbol: '2330', price: '580', quantity: 1000 });
    // The main thread went on at once: it is free while the worker waits.
    const placed = [];
    while (placed.length < orders) {
      const m = await next((x) => x.placed && !placed.includes(x));
      placed.push(m);
    }
    for (const m of placed) assert.ok(m.placed.isSuccess, m.placed.message);
    await next((m) => m.fill !== undefined);
    clearInterval(timer);
    assert.ok(ticks > before, 'the main thread\'s timer ran while the worker traded');
    worker.postMessage('stop');
    await new Promise((resolve) => worker.once('exit', resolve));
  } finally {
    await sandbox.stop();
  }
});

// The threads of this process, where the system shows them.
const TASKS = '/proc/self/task';
const threadCount = () => fs.readdirSync(TASKS).length;

test('Workers terminated while logged in leave the process healthy', { timeout: 120000 }, async () => {
  const { sandbox, workerData } = await sandboxTrader();
  try {
    const counting = fs.existsSync(TASKS);
    const before = counting ? threadCount() : 0;
    const rounds = 8;
    for (let i = 0; i < rounds; i++) {
      const worker = new Worker(TRADER, { eval: true, workerData });
      await new Promise((resolve, reject) => {
        worker.once('error', reject);
        worker.on('message', (m) => { if (m.ready) resolve(); });
      });
      assert.strictEqual(await worker.terminate(), 1);
    }
    // Each terminated Worker's session ends by itself: its connection's
    // three threads go (a few lasting threads of the process may have come:
    // the log writer, libuv's pool).
    if (counting) {
      await until(() => threadCount() <= before + rounds, `the sessions' threads to end (${threadCount()} threads, ${before} before)`, 20000);
    }
    // And the process still trades: a Worker logs in and places an order.
    const worker = new Worker(TRADER, { eval: true, workerData });
    const placed = await new Promise((resolve, reject) => {
      worker.once('error', reject);
      worker.on('message', (m) => {
        if (m.ready) worker.postMessage({ symbol: '2330', price: '580', quantity: 1000 });
        if (m.placed) resolve(m.placed);
      });
    });
    assert.ok(placed.isSuccess, placed.message);
    worker.postMessage('stop');
    await new Promise((resolve) => worker.once('exit', resolve));
  } finally {
    await sandbox.stop();
  }
});
