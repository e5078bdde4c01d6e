'use strict';
// `npm test`: builds the C++ tests next to the addon in ./build (the install
// builds the addon alone), then runs the C++ tests (ctest) and the JavaScript
// tests (node --test), and last the hardened tests where they exist.
// Parallelism: JOBS or npm's --jobs, else the machine's processors.
const fs = require('fs');
const path = require('path');
const { ROOT, BUILD_DIR, jobs, run, buildAddon } = require('./build');

const n = String(jobs());

buildAddon({ tests: true });
run('ctest', ['--test-dir', BUILD_DIR, '--output-on-failure', '-j', n]);

const jsTests = fs.readdirSync(path.join(ROOT, 'tests', 'js'))
  .filter((f) => f.endsWith('.test.js'))
  .sort()
  .map((f) => path.join('tests', 'js', f));
if (jsTests.length > 0) run(process.execPath, ['--test', ...jsTests]);

// ---- hook: the hardened tests (fuzz targets, sanitizer builds) ----------
// scripts/test_hardened.js, where present, builds and runs them itself.
const hardened = path.join(__dirname, 'test_hardened.js');
if (fs.existsSync(hardened)) run(process.execPath, [hardened]);
