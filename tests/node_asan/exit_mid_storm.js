'use strict';
// One run of the exit lane (scripts/node_asan_lane.js): a process that logs
// in, receives a storm of fills and leaves in the middle of it, while the
// session's threads (reading, routing, heartbeat, log writer) still run:
//   node exit_mid_storm.js <way> <fill> <config.json>
// <way> is how the process ends, at its <fill>-th fill:
//   exit      process.exit(0) from the fill callback
//   end       the end of the script: the fill callback ends the callbacks
//             (shutdown()), so nothing keeps the event loop alive, and the
//             session is still logged in and receiving
//   uncaught  an exception thrown by the fill callback, caught by nobody
//             (exit code 1)
//   signal    a SIGTERM handler that calls process.exit(0); the fill
//             callback sends the signal to its own process
// The config names the addon, the gateway URL and the test user. The script
// prints "ready" once logged in: the lane then starts the storm.
const fs = require('node:fs');

const [way, fillText, configFile] = process.argv.slice(2);
const config = JSON.parse(fs.readFileSync(configFile, 'utf8'));
const leaveAt = Number.parseInt(fillText, 10);
const WAYS = {
  exit: () => process.exit(0),
  end: (sdk) => sdk.shutdown(),
  uncaught: () => { throw new Error('uncaught mid-storm'); },
  signal: () => process.kill(process.pid, 'SIGTERM'),
};
const leave = WAYS[way];
if (!leave || !(leaveAt > 0)) throw new Error(`usage: exit_mid_storm.js <${Object.keys(WAYS).join('|')}> <fill> <config>`);
if (way === 'signal') process.on('SIGTERM', () => process.exit(0));

const { CoreSdk } = require(config.addon);
const sdk = new CoreSdk('exit-lane', 30, 2, config.gatewayUrl);
let fills = 0;
sdk.setOnFilled((err) => {
  if (err) return;
  fills += 1;
  if (fills === leaveAt) leave(sdk);
});
sdk.innerSetOnOrder(() => {});
sdk.innerSetOnEvent(() => {});
const { user } = config;
const login = sdk.login(user.personalId, user.password, user.certPath, user.certPass);
if (!login.isSuccess) throw new Error(`login failed: ${login.message}`);
process.stdout.write('ready\n');
