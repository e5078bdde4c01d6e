'use strict';
// Run by session_lifetime.test.js in a process of its own (node
// --expose-gc for "collected"), so that what it counts (threads, open
// files, finalized objects) is this process's alone. It starts its own
// scripted sandbox gateway, runs one scenario and prints one JSON line.
//   node --expose-gc session_lifetime_child.js collected
//   node session_lifetime_child.js churn-logout <cycles>
//   node session_lifetime_child.js churn-drop <cycles>
const fs = require('node:fs');
const path = require('node:path');
const { startSandbox } = require('../../tools/sandbox/client');
const { zelan, testing } = require('./helpers');

const CERT_FILE = path.join(__dirname, '..', 'fixtures', 'cert', 'aes256.p12');
const CERT_PASS = 'zelan-pass';
const PERSONAL_ID = 'A123456789';
const ACCOUNT = { name: 'Tester', branchNo: '6460', account: '1234567', accountType: 'stock' };
const PARTY = { comp: 6460, ptid: '1234567', domn: 1, mode: 0, chst_25: 0, name: 'Tester' };

const ORDER = {
  buySell: 'Buy', symbol: '2881', price: '66.5', quantity: 2000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
};
const ORDER_REPLY = {
  XBFTXORD: {
    _oxtp: 0, domn: 1, date: '20261213', lino: 0, sess: 0, txse: '00000000001', comp: 6460,
    sett: '1234567', comm: 'x0001', asty: 1, symb: '2881', losh: 1, txpt: 0, txpr: 66.5,
    txsh: 2000, txcn: 0, txst: 10, txtr: 0, clor: null, txtm: '093000000',
  },
};

const count = (dir) => fs.readdirSync(dir).length;
const threads = () => count('/proc/self/task');
const fds = () => count('/proc/self/fd');
const turn = () => new Promise((resolve) => setImmediate(resolve));

async function until(pred, ms) {
  const end = Date.now() + ms;
  while (!pred() && Date.now() < end) await new Promise((resolve) => setTimeout(resolve, 5));
  return pred();
}

// What the process would lose if the CoreSdk were collected: the session is
// built in a function that returns only `stock`; the CoreSdk goes out of
// reach with everything else of the function.
async function collected(sandbox, url) {
  const finalized = new Set();
  const registry = new FinalizationRegistry((name) => finalized.add(name));
  const received = { orders: [], events: [] };
  function build() {
    const sdk = new zelan.CoreSdk('lifetime', 30, 2, url);
    sdk.innerSetOnOrder((err, value) => received.orders.push(value));
    sdk.innerSetOnEvent((err, value) => received.events.push(value));
    const login = sdk.login(PERSONAL_ID, 'password', CERT_FILE, CERT_PASS);
    if (!login.isSuccess) throw new Error(login.message);
    registry.register(sdk, 'sdk');
    registry.register({ garbage: true }, 'sentinel');  // shows that a collection ran
    return sdk.stock;
  }
  let stock = build();
  for (let i = 0; i < 10 && !finalized.has('sentinel'); i++) {
    global.gc();
    await turn();
  }
  const out = { sentinelCollected: finalized.has('sentinel'), sdkCollectedWhileStockLived: finalized.has('sdk') };
  // A pushed order report and a "401" (a user-defined text refused on
  // order entry) still reach their callbacks.
  const placed = stock.placeOrder(ACCOUNT, { ...ORDER, userDef: '單1' });
  out.orderPlaced = placed.isSuccess;
  await sandbox.command({ cmd: 'push', text: JSON.stringify({ _c: 'c', _t: 'X.XBFTXORD', U: 'u' })
    + JSON.stringify({ ...ORDER_REPLY.XBFTXORD, txse: '00000000077' }) });
  await until(() => received.orders.length > 0 && received.events.some(([code]) => code === '401'), 5000);
  out.orderReport = received.orders.map((o) => o.data && o.data.seqNo);
  out.codes = received.events.map(([code]) => code);
  // Once no object of the session is reachable, the whole session goes.
  stock = null;
  for (let i = 0; i < 20 && !finalized.has('sdk'); i++) {
    global.gc();
    await turn();
  }
  out.sdkCollectedAfterAll = finalized.has('sdk');
  return out;
}

// `cycles` times: a new CoreSdk, a login, three orders, then logout() (the
// object kept until the next cycle) or shutdown() and the object dropped.
// No forced collection. Counts threads and open files at the start, at the
// highest and at the end.
async function churn(sandbox, url, cycles, drop) {
  testing.setConnectorTimings(null, 0);  // no settle pause: the cycles go fast
  const start = { threads: threads(), fds: fds() };
  const peak = { ...start };
  let failures = 0;
  let sdk = null;
  for (let i = 0; i < cycles; i++) {
    sdk = new zelan.CoreSdk('churn', 30, 2, url);
    const login = sdk.login(PERSONAL_ID, 'password', CERT_FILE, CERT_PASS);
    if (!login.isSuccess) failures += 1;
    for (let k = 0; k < 3; k++) if (!sdk.stock.placeOrder(ACCOUNT, ORDER).isSuccess) failures += 1;
    if (drop) {
      sdk.shutdown();
      sdk = null;
    } else {
      sdk.logout();
    }
    peak.threads = Math.max(peak.threads, threads());
    peak.fds = Math.max(peak.fds, fds());
    if (i % 10 === 9) await turn();
  }
  await turn();
  return { start, peak, end: { threads: threads(), fds: fds() }, failures };
}

async function main() {
  const [mode, cyclesText] = process.argv.slice(2);
  const sandbox = await startSandbox();
  process.env.SSL_CERT_FILE = sandbox.caFile;
  const url = `ws://127.0.0.1:${sandbox.wsPort}/TASP/XCPXWS`;
  const script = (oprn, body) => sandbox.command({ cmd: 'script', oprn, header: { Z: 0, _code: 0 }, body });
  await script('AthMFAAUTHN', { XPSAUTHN: { ptid: PERSONAL_ID }, XPPPARTYS: { XPPPARTYS: [PARTY] } });
  await script('GetNFOMacomExt', { TAStatus: { date: '', time: '', code: 1, count: 0, cause: 'none', erro: '1' } });
  await script('SetXBFTXOrd', ORDER_REPLY);
  let result;
  if (mode === 'collected') result = await collected(sandbox, url);
  else result = await churn(sandbox, url, Number(cyclesText), mode === 'churn-drop');
  process.stdout.write(`${JSON.stringify(result)}\n`);
  await sandbox.stop();
  process.exit(0);
}

// The session's fixtures, for the tests that run in the test's own process.
module.exports = { CERT_FILE, CERT_PASS, PERSONAL_ID, ACCOUNT, PARTY, ORDER, ORDER_REPLY };

if (require.main === module) {
  main().catch((error) => {
    process.stderr.write(`${error.stack || error}\n`);
    process.exit(1);
  });
}
