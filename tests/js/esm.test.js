'use strict';
// The package's ES module entry: `import { ... } from 'zelan_js'` gives the
// same classes and enumerations as require('zelan_js'), nothing missing.
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { zelan, WATCHDOG } = require('./helpers');

const ROOT = path.join(__dirname, '..', '..');

function runModule(source) {
  // The package imports itself by name from inside its own folder, through
  // the "exports" map of package.json.
  return spawnSync(process.execPath, ['--input-type=module', '-e', source], { cwd: ROOT, encoding: 'utf8', timeout: 15000 });
}

test('import by name from the ES module entry', WATCHDOG, () => {
  const r = runModule(`
    import { CoreSdk, BSAction, TovikRealtime, FutOptConditionPriceType } from 'zelan_js';
    console.log(JSON.stringify({
      coreSdk: typeof CoreSdk, buy: BSAction.Buy, url: new TovikRealtime().zelanWsUrl,
      range: FutOptConditionPriceType.RangeMarket,
    }));
  `);
  assert.strictEqual(r.status, 0, r.stderr);
  const out = JSON.parse(r.stdout);
  assert.deepStrictEqual(out, {
    coreSdk: 'function', buy: 'Buy', url: new zelan.TovikRealtime().zelanWsUrl, range: 'RangeMarket',
  });
});

test('the ES module entry exports exactly the names of the CommonJS module, as the same objects', WATCHDOG, () => {
  const r = runModule(`
    import * as esm from 'zelan_js';
    import { createRequire } from 'node:module';
    const cjs = createRequire(import.meta.url)('zelan_js');
    const names = Object.keys(esm).sort();
    const same = names.every((n) => esm[n] === cjs[n]);
    console.log(JSON.stringify({ names, same }));
  `);
  assert.strictEqual(r.status, 0, r.stderr);
  const { names, same } = JSON.parse(r.stdout);
  assert.deepStrictEqual(names, Object.keys(zelan).sort());
  assert.ok(same, 'every named export is the CommonJS module\'s own object');
});
