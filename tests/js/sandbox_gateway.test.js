'use strict';
// The sandbox gateway that the demo, the examples and the bench talk to must
// itself speak the gateway protocol: its wire-level self-check (a plain `ws`
// client, no addon) runs as a child process and must pass every check.
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const path = require('node:path');

test('the sandbox gateway passes its wire-level checks', () => {
  const script = path.join(__dirname, '..', '..', 'tools', 'sandbox', 'gateway_check.js');
  const run = spawnSync(process.execPath, [script], { timeout: 60000, encoding: 'utf8' });
  assert.strictEqual(run.status, 0, `exit ${run.status} ${run.signal || ''}\n${run.stdout}\n${run.stderr}`);
  assert.match(run.stdout, /\n\d+ checks passed\n$/);
});
