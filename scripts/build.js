'use strict';
// Build helpers shared by the install, test, prebuild and bench scripts: how
// many compile jobs to run, how to run a command, and how to configure and
// build the addon from source with cmake-js (build directory ./build).
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const ROOT = path.join(__dirname, '..');
const BUILD_DIR = path.join(ROOT, 'build');

// The number of parallel compile jobs: JOBS or npm's `--jobs` setting when
// given, else the processors this process may use.
function jobs(env = process.env) {
  for (const value of [env.JOBS, env.npm_config_jobs]) {
    const n = Number.parseInt(value, 10);
    if (Number.isInteger(n) && n > 0) return n;
  }
  const available = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  return Math.max(1, available);
}

// Runs a command with inherited output; exits this process with its status
// when it fails.
function run(cmd, args, opts = {}) {
  process.stdout.write(`$ ${[cmd, ...args].join(' ')}\n`);
  const r = spawnSync(cmd, args, { stdio: 'inherit', cwd: ROOT, ...opts });
  if (r.error) {
    process.stderr.write(`could not run ${cmd}: ${r.error.message}\n`);
    process.exit(1);
  }
  if (r.status !== 0) process.exit(r.status === null ? 1 : r.status);
}

// True when `name` is an executable file in one of the PATH folders.
function onPath(name, env = process.env) {
  const exts = process.platform === 'win32' ? (env.PATHEXT || '.EXE;.CMD;.BAT').split(';') : [''];
  for (const dir of (env.PATH || '').split(path.delimiter)) {
    if (!dir) continue;
    for (const ext of exts) {
      try {
        fs.accessSync(path.join(dir, name + ext), fs.constants.X_OK);
        return true;
      } catch (_) {
        // not here
      }
    }
  }
  return false;
}

function cmakeJsBin() {
  try {
    return require.resolve('cmake-js/bin/cmake-js', { paths: [ROOT] });
  } catch (_) {
    return null;
  }
}

// Configures ./build for the addon through cmake-js (tests on or off) and
// builds everything it holds.
function buildAddon({ tests = false } = {}) {
  const cmakeJs = cmakeJsBin();
  if (!cmakeJs) {
    process.stderr.write('zelan_js: building from source needs the packages cmake-js and node-addon-api '
      + '(npm install cmake-js node-addon-api node-api-headers)\n');
    process.exit(1);
  }
  if (!onPath('cmake')) {
    process.stderr.write('zelan_js: building from source needs CMake and a C++20 compiler with the development '
      + 'packages of OpenSSL 3, nlohmann-json, fmt (and GoogleTest for the tests).\n'
      + 'On Debian or Ubuntu, "npm run setup" installs them.\n');
    process.exit(1);
  }
  const n = String(jobs());
  run(process.execPath, [cmakeJs, 'configure', '--out', BUILD_DIR, `--CDZELAN_BUILD_TESTS=${tests ? 'ON' : 'OFF'}`]);
  run(process.execPath, [cmakeJs, 'build', '--out', BUILD_DIR, '--parallel', n]);
}

module.exports = { ROOT, BUILD_DIR, jobs, run, onPath, cmakeJsBin, buildAddon };
