'use strict';
// Run by log_files.test.js in a process of its own, in a working directory
// whose ./log the test prepared (the logger is process-wide and installed
// once, in the working directory of the first CoreSdk). It starts its own
// sandbox gateway, logs in, places orders, takes their reports and fills and
// a run of fills more, logs out and prints one JSON line: what each call and
// callback came to, and which of its open files lead to /dev/full.
//   node log_files_child.js <orders> <extra fills>
const fs = require('node:fs');
const { startSandbox } = require('../../tools/sandbox/client');
const { zelan } = require('./helpers');
const { until } = require('./until');

// The files this process holds open that lead to /dev/full.
function openOnDevFull() {
  const dir = '/proc/self/fd';
  return fs.readdirSync(dir).filter((fd) => {
    try {
      return fs.readlinkSync(`${dir}/${fd}`) === '/dev/full';
    } catch (_) {
      return false;  // the directory's own descriptor, gone by now
    }
  }).length;
}

async function main() {
  const orders = Number(process.argv[2]);
  const extraFills = Number(process.argv[3]);
  const sandbox = await startSandbox({ args: ['--gateway'] });
  const seen = { reports: 0, fills: 0, events: [], callbackErrors: [] };
  let sdk = null;
  try {
    const { user } = await sandbox.command({ cmd: 'gateway_user' });
    process.env.SSL_CERT_FILE = sandbox.caFile;
    sdk = new zelan.CoreSdk('log-files', 30, 2, `wss://localhost:${sandbox.wssPort}/TASP/XCPXWS`);
    const noted = (what, count) => (err, value) => {
      if (err) seen.callbackErrors.push(`${what}: ${err.message}`);
      else count(value);
    };
    sdk.innerSetOnOrder(noted('order', () => { seen.reports += 1; }));
    sdk.setOnFilled(noted('fill', () => { seen.fills += 1; }));
    sdk.innerSetOnEvent(noted('event', ([code]) => seen.events.push(code)));

    const login = sdk.login(user.personalId, user.password, user.certPath, user.certPass);
    if (!login.isSuccess) throw new Error(`login: ${login.message}`);
    const account = login.data.find((a) => a.accountType === 'stock');
    const refused = [];
    for (let i = 0; i < orders; i++) {
      const placed = sdk.stock.placeOrder(account, {
        buySell: 'Buy', symbol: '2330', price: '580', quantity: 1000, marketType: 'Common',
        priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
      });
      if (!placed.isSuccess) refused.push(placed.message);
    }
    // Every order gets its report and a fill pushed; then a run of fills.
    await until(() => seen.fills >= orders, `${orders} fills of the orders`, 20000);
    const { sent } = await sandbox.command({ cmd: 'gateway_fills', count: extraFills });
    await until(() => seen.fills >= orders + sent, `${sent} fills more`, 20000);
    const inventories = sdk.accounting.inventories(account);
    const result = {
      refused,
      inventories: inventories.isSuccess,
      reports: seen.reports,
      fills: seen.fills,
      callbackErrors: seen.callbackErrors,
      events: seen.events,
      openOnDevFull: openOnDevFull(),
    };
    result.logout = sdk.logout();
    process.stdout.write(`${JSON.stringify(result)}\n`);
  } finally {
    if (sdk) sdk.shutdown();
    await sandbox.stop();
  }
}

main().catch((error) => {
  process.stdout.write(`${JSON.stringify({ error: String(error && error.stack ? error.stack : error) })}\n`);
  process.exitCode = 1;
});
