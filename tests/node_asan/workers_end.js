'use strict';
// One run of the Worker lane (scripts/node_asan_lane.js): Workers that load
// the addon, register callbacks, log in and are terminated while logged in,
// `count` of them, `together` at a time; then the process ends by itself,
// and LeakSanitizer, run at its exit, reports what the Workers left behind.
//   node workers_end.js <count> <together> <config.json>
// The config names the addon, the gateway URL and the test user. Prints
// "ended <count>" when every Worker has ended.
const fs = require('node:fs');
const { Worker } = require('node:worker_threads');

const [countText, togetherText, configFile] = process.argv.slice(2);
const count = Number.parseInt(countText, 10);
const together = Number.parseInt(togetherText, 10);
if (!(count > 0) || !(together > 0)) throw new Error('usage: workers_end.js <count> <together> <config>');

const TRADER = `
const { parentPort, workerData: config } = require('node:worker_threads');
const { CoreSdk } = require(config.addon);
const sdk = new CoreSdk('worker-lane', 30, 2, config.gatewayUrl);
sdk.setOnFilled(() => {});
sdk.innerSetOnOrder(() => {});
sdk.innerSetOnEvent(() => {});
const { user } = config;
const login = sdk.login(user.personalId, user.password, user.certPath, user.certPass);
parentPort.postMessage(login.isSuccess ? 'ready' : 'login failed: ' + login.message);
`;

const config = JSON.parse(fs.readFileSync(configFile, 'utf8'));

// Starts one Worker, waits until it has logged in, terminates it.
function oneWorker() {
  return new Promise((resolve, reject) => {
    const worker = new Worker(TRADER, { eval: true, workerData: config });
    worker.once('error', reject);
    worker.once('message', (m) => {
      if (m !== 'ready') reject(new Error(m));
      else worker.terminate().then(resolve, reject);
    });
  });
}

async function main() {
  let started = 0;
  const lane = async () => {
    while (started < count) {
      started += 1;
      await oneWorker();
    }
  };
  await Promise.all(Array.from({ length: Math.min(together, count) }, lane));
  process.stdout.write(`ended ${count}\n`);
}

main().catch((e) => {
  process.stderr.write(`${e.stack || e}\n`);
  process.exitCode = 1;
});
