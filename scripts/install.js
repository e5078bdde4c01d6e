#!/usr/bin/env node
'use strict';
// The package's install step: keeps the prebuilt binary of this platform when
// the package holds one that loads here, otherwise builds the addon from
// source with cmake-js (the C++ tests are left to `npm test`).
// `--from-source` (or ZELAN_BUILD_FROM_SOURCE=1) skips the prebuilt binary.
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { ROOT, buildAddon } = require('./build');
const { prebuiltFile } = require('./prebuilt');

// Loads the binary in a separate process, so that a binary that crashes or
// fails to link cannot take the install down with it.
function loads(file) {
  const r = spawnSync(process.execPath, ['-e', `require(${JSON.stringify(file)})`], { encoding: 'utf8' });
  return r.status === 0 ? null : (r.stderr || r.error || `exit ${r.status}`).toString().trim().split('\n')[0];
}

function main() {
  const file = prebuiltFile(ROOT);
  const fromSource = process.argv.includes('--from-source') || process.env.ZELAN_BUILD_FROM_SOURCE === '1';
  if (!fromSource && fs.existsSync(file)) {
    const failure = loads(file);
    if (failure === null) {
      process.stdout.write(`zelan_js: using the prebuilt binary ${path.relative(ROOT, file)}\n`);
      return;
    }
    process.stdout.write(`zelan_js: the prebuilt binary does not load here (${failure}); building from source\n`);
  }
  buildAddon({ tests: false });
}

main();
