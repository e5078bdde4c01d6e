'use strict';
// A process that registered callbacks and then logged out or shut down ends
// normally: no hang from referenced callbacks, no crash from the callback
// pump or the session's detached threads at exit; and a process that leaves
// in the middle of a storm of fills, logged in, in any of the ways a process
// ends, ends as that way says (the same runs as the hardened runs' ASan lane,
// scripts/node_asan_lane.js, here with the plain test build).
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { WATCHDOG, testingAddonPath } = require('./helpers');
const { exitRuns, startSlots, stopSlots, runExitChild, exitRunFault, EXIT_WAYS } = require('../../scripts/node_asan_lane');

const helpers = JSON.stringify(path.join(__dirname, 'helpers.js'));

function runChild(body) {
  const script = `
    const { testing, testSdk } = require(${helpers});
    ${body}
  `;
  return spawnSync(process.execPath, ['--expose-gc', '-e', script],
    { timeout: 15000, encoding: 'utf8' });
}

const SCENARIOS = {
  'after shutdown()': `
    const sdk = testSdk();
    sdk.innerSetOnEvent(() => {});
    sdk.setOnFilled(() => {});
    testing.injectTexts(sdk, 2, 'f', 50);
    setTimeout(() => sdk.shutdown(), 50);
  `,
  'after logout()': `
    const sdk = testSdk();
    sdk.innerSetOnEvent(() => {});
    sdk.innerSetOnOrder(() => {});
    testing.injectTexts(sdk, 6, 'e', 50);
    setTimeout(() => sdk.logout(), 50);
  `,
  'after logout() while messages keep arriving': `
    const sdk = testSdk();
    sdk.innerSetOnEvent(() => {});
    sdk.logout();
    testing.injectTexts(sdk, 6, 'e', 5000);
  `,
  'after the engine released a CoreSdk with registered callbacks': `
    (function () {
      const sdk = testSdk();
      sdk.innerSetOnEvent(() => {});
      testing.injectTexts(sdk, 6, 'e', 20);
      sdk.logout();
    })();
    setTimeout(() => { global.gc(); global.gc(); }, 50);
    setTimeout(() => {}, 300);
  `,
  'with several CoreSdk objects and no shutdown of one': `
    const a = testSdk();
    const b = testSdk();
    a.setOnFilled(() => {});
    b.setOnFilled(() => {});
    b.shutdown();
    a.logout();
  `,
};

for (const [name, body] of Object.entries(SCENARIOS)) {
  test(`the process exits cleanly ${name}`, WATCHDOG, () => {
    const r = runChild(body);
    assert.strictEqual(r.error, undefined, `child did not finish: ${r.error}`);
    assert.strictEqual(r.signal, null, `child killed by ${r.signal}: ${r.stderr}`);
    assert.strictEqual(r.status, 0, r.stderr);
  });
}

test('registered callbacks keep the process alive until shutdown', WATCHDOG, () => {
  const r = runChild(`
    const sdk = testSdk();
    const start = Date.now();
    sdk.innerSetOnEvent(() => {});
    setTimeout(() => { sdk.shutdown(); console.log('shutdown'); }, 300).unref();
    process.on('exit', () => console.log('alive', Date.now() - start >= 300));
  `);
  assert.strictEqual(r.status, 0, r.stderr);
  assert.match(r.stdout, /shutdown\s+alive true/);
});

test('a logged-in process leaves in the middle of a storm of fills in each way, with its exit code', { timeout: 180000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-exit-'));
  const [slot] = await startSlots(1, dir, testingAddonPath());
  try {
    // Each way twice, leaving at different fills.
    for (const run of exitRuns(2 * Object.keys(EXIT_WAYS).length)) {
      const result = await runExitChild(run, slot, { cwd: dir });
      assert.strictEqual(exitRunFault(run, result), null);
    }
  } finally {
    await stopSlots([slot]);
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
