'use strict';
// Loads the native addon and re-exports what it publishes.
const path = require('path');

const candidates = [
  path.join(__dirname, 'build', 'Release', 'zelan_js.node'),
  path.join(__dirname, 'build', 'Debug', 'zelan_js.node'),
];

let addon = null;
let lastError = null;
for (const file of candidates) {
  try {
    addon = require(file);
    break;
  } catch (err) {
    if (err && err.code !== 'MODULE_NOT_FOUND') throw err;
    lastError = err;
  }
}
if (addon === null) {
  throw new Error(`zelan_js: native addon not built (run "npm install"): ${lastError && lastError.message}`);
}

module.exports = addon;
