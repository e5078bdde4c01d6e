'use strict';
// Loads the native addon and re-exports what it publishes: the prebuilt
// binary of this platform when the package holds one that loads here, else
// the one built from source under build/.
const fs = require('fs');
const path = require('path');
const { prebuiltFile } = require('./scripts/prebuilt');

const candidates = [
  prebuiltFile(__dirname),
  path.join(__dirname, 'build', 'Release', 'zelan_js.node'),
  path.join(__dirname, 'build', 'Debug', 'zelan_js.node'),
];

function load() {
  const failures = [];
  for (const file of candidates) {
    if (!fs.existsSync(file)) continue;
    try {
      return require(file);
    } catch (err) {
      // A binary that does not load here (another C library, an older
      // system): try the next one.
      failures.push(`${path.relative(__dirname, file)}: ${err.message}`);
    }
  }
  const why = failures.length > 0 ? failures.join('; ') : 'no binary found';
  throw new Error(`zelan_js: native addon not loadable (run "npm install" to build it): ${why}`);
}

module.exports = load();
