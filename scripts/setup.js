#!/usr/bin/env node
'use strict';
// `npm run setup`: makes a fresh machine ready, then installs and builds.
//  1. On Debian or Ubuntu, installs the system packages the build, the tests
//     and the sandbox need and that are missing (apt-get, as root or through
//     sudo; "apt-get update" only when something is missing). Where it cannot
//     install them itself, it prints what to install and stops.
//  2. Runs `npm install` (the npm packages, then the addon from source).
const { spawnSync } = require('child_process');
const { ROOT, run, onPath } = require('./build');

// Needed by the build, the C++ tests and the sandbox's test certificates.
const REQUIRED = ['cmake', 'g++', 'make', 'openssl', 'libssl-dev', 'nlohmann-json3-dev', 'libfmt-dev',
  'libgtest-dev', 'clang', 'libclang-rt-14-dev'];
// Installed when the distribution has them; the build works without.
const OPTIONAL = ['ninja-build', 'lld'];

function installed(pkg) {
  const r = spawnSync('dpkg-query', ['-W', '-f=${Status}', pkg], { encoding: 'utf8' });
  return r.status === 0 && /\binstall ok installed\b/.test(r.stdout);
}

// What to do about the missing packages:
//   {action: 'none'} | {action: 'install', prefix: [] or ['sudo']} | {action: 'tell'}
function plan({ missing, isRoot, hasSudo }) {
  if (missing.length === 0) return { action: 'none' };
  if (isRoot) return { action: 'install', prefix: [] };
  if (hasSudo) return { action: 'install', prefix: ['sudo'] };
  return { action: 'tell' };
}

function installCommand(missing) {
  return `apt-get update && apt-get install -y ${missing.join(' ')}`;
}

function systemPackages() {
  if (!onPath('dpkg-query') || !onPath('apt-get')) {
    process.stdout.write('setup: not a Debian or Ubuntu system: the system packages are left to you. The build needs '
      + 'CMake 3.20+, a C++20 compiler, and the development packages of OpenSSL 3, nlohmann-json, fmt and GoogleTest, '
      + 'and the openssl command (clang with its sanitizer and fuzzer runtimes for the hardened tests).\n');
    if (!onPath('cmake')) {
      process.stderr.write('setup: cmake is not on PATH: install the packages above, then run "npm run setup" again.\n');
      process.exit(1);
    }
    return;
  }
  const missing = REQUIRED.filter((p) => !installed(p));
  const optional = OPTIONAL.filter((p) => !installed(p));
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const step = plan({ missing, isRoot, hasSudo: onPath('sudo') });
  if (step.action === 'none') {
    process.stdout.write('setup: the system packages are installed\n');
    return;
  }
  if (step.action === 'tell') {
    process.stderr.write(`setup: missing system packages: ${missing.join(' ')}\n`
      + 'Install them as root, then run "npm run setup" again:\n\n'
      + `  ${installCommand(missing)}\n\n`);
    process.exit(1);
  }
  const env = { ...process.env, DEBIAN_FRONTEND: 'noninteractive' };
  const sudoEnv = step.prefix.length > 0 ? ['env', 'DEBIAN_FRONTEND=noninteractive'] : [];
  const apt = (args) => {
    const [cmd, ...rest] = [...step.prefix, ...sudoEnv, 'apt-get', ...args];
    run(cmd, rest, { env });
  };
  process.stdout.write(`setup: installing ${missing.join(' ')}\n`);
  apt(['update', '-qq']);
  apt(['install', '-y', '-qq', '--no-install-recommends', ...missing]);
  // The optional ones only where the distribution has them.
  for (const p of optional) {
    const known = spawnSync('apt-cache', ['show', p], { stdio: 'ignore' }).status === 0;
    if (known) apt(['install', '-y', '-qq', '--no-install-recommends', p]);
  }
}

function main() {
  systemPackages();
  // The npm packages and the addon; `npm test` builds the C++ tests.
  const npm = process.env.npm_execpath;
  if (npm && /\.js$/.test(npm)) run(process.execPath, [npm, 'install'], { cwd: ROOT });
  else run(process.platform === 'win32' ? 'npm.cmd' : 'npm', ['install'], { cwd: ROOT });
}

if (require.main === module) main();
module.exports = { plan, installCommand, REQUIRED, OPTIONAL };
