'use strict';
// `npm test`: builds what is missing, then runs the C++ tests (ctest) and the
// JavaScript tests (node --test).
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.join(__dirname, '..');
const build = path.join(root, 'build');
const jobs = String(Math.max(2, os.cpus().length));

function run(cmd, args, opts = {}) {
  console.log(`$ ${cmd} ${args.join(' ')}`);
  const r = spawnSync(cmd, args, { stdio: 'inherit', cwd: root, ...opts });
  if (r.error) throw r.error;
  if (r.status !== 0) process.exit(r.status === null ? 1 : r.status);
}

if (!fs.existsSync(path.join(build, 'CMakeCache.txt'))) {
  run(process.execPath, [require.resolve('cmake-js/bin/cmake-js'), 'build', '--parallel', jobs]);
} else {
  run('cmake', ['--build', build, '--parallel', jobs]);
}
run('ctest', ['--test-dir', build, '--output-on-failure', '-j', jobs]);

const jsTests = fs.readdirSync(path.join(root, 'tests', 'js'))
  .filter((f) => f.endsWith('.test.js'))
  .map((f) => path.join('tests', 'js', f));
if (jsTests.length > 0) run(process.execPath, ['--test', ...jsTests]);
if (fs.existsSync(path.join(__dirname, 'test_hardened.js'))) run(process.execPath, [path.join(__dirname, 'test_hardened.js')]);
