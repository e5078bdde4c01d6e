'use strict';
// The packed package: `npm pack` makes a tarball that holds the prebuilt
// binary of this platform and what users need, and nothing of the tests,
// the bench or the tools; installed into an empty project with no cmake or
// compiler on PATH and no network, it loads through require and import.
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { platformTag } = require('../../scripts/prebuilt');

const ROOT = path.join(__dirname, '..', '..');
// POSIX shells and symlinks: the install test runs where CI runs.
const TIMEOUT = { timeout: 300000, skip: process.platform === 'win32' && 'needs a POSIX shell' };

// npm's own script, run with this node.
function npmCli() {
  if (process.env.npm_execpath && process.env.npm_execpath.endsWith('.js')) return process.env.npm_execpath;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, 'npm');
    if (fs.existsSync(file)) return fs.realpathSync(file);
  }
  throw new Error('npm not found');
}

// The environment without npm's settings of the calling `npm test`.
function cleanEnv(extra) {
  const env = {};
  for (const [k, v] of Object.entries(process.env)) if (!/^npm_/i.test(k)) env[k] = v;
  return { ...env, ...extra };
}

function run(args, opts) {
  const r = spawnSync(process.execPath, args, { encoding: 'utf8', timeout: 240000, ...opts });
  assert.strictEqual(r.error, undefined, `${args.join(' ')}: ${r.error}`);
  assert.strictEqual(r.status, 0, `${args.join(' ')}:\n${r.stdout}\n${r.stderr}`);
  return r;
}

let scratch;
let tarball;

test.before(() => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-pack-'));
  const r = run([npmCli(), 'pack', '--json', '--pack-destination', scratch], { cwd: ROOT, env: cleanEnv() });
  // The prepack step prints first; npm's JSON report comes last.
  const [info] = JSON.parse(r.stdout.slice(r.stdout.search(/^\[\s*\{/m)));
  tarball = { file: path.join(scratch, info.filename), files: info.files.map((f) => f.path) };
});

test.after(() => {
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

test('the tarball holds the prebuilt binary, the loaders, the types and the sources', TIMEOUT, () => {
  const files = tarball.files;
  for (const f of ['package.json', 'README.md', 'index.js', 'index.mjs', 'index.d.ts', 'scripts/install.js',
    `prebuilds/${platformTag()}/zelan_js.node`, 'CMakeLists.txt', 'scripts/unity_batches.js']) {
    assert.ok(files.includes(f), `${f} in ${files.length} files`);
  }
  assert.ok(files.some((f) => f.startsWith('sdk-core/src/')), 'the sources, for a build where no binary fits');
  const unwanted = files.filter((f) => /^(tests|bench|tools|examples|build|\.ci)\//.test(f) || f.endsWith('.tgz'));
  assert.deepStrictEqual(unwanted, []);
  // `npm pack` leaves no copy of the binary in the source tree.
  assert.strictEqual(fs.existsSync(path.join(ROOT, 'prebuilds')), false);
});

test('the tarball installs offline without cmake or a compiler, and loads', TIMEOUT, () => {
  const project = path.join(scratch, 'consumer');
  fs.mkdirSync(project);
  fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify({ name: 'consumer', version: '1.0.0', private: true }));
  // PATH holds node and the shell npm runs scripts with, nothing else: no
  // cmake, make, ninja, c++, gcc or clang.
  const bin = path.join(scratch, 'bin');
  fs.mkdirSync(bin);
  fs.symlinkSync(process.execPath, path.join(bin, 'node'));
  fs.symlinkSync('/bin/sh', path.join(bin, 'sh'));
  // An empty npm cache and --offline: nothing can be fetched, so the install
  // must not need any other package.
  const env = cleanEnv({ PATH: bin, npm_config_cache: path.join(scratch, 'empty-cache') });
  for (const tool of ['cmake', 'c++', 'g++', 'gcc', 'clang', 'make']) {
    const r = spawnSync('/bin/sh', ['-c', `command -v ${tool}`], { env });
    assert.notStrictEqual(r.status, 0, `${tool} is out of PATH`);
  }
  const install = run([npmCli(), 'install', '--offline', '--no-audit', '--no-fund', '--foreground-scripts',
    tarball.file], { cwd: project, env });
  assert.match(install.stdout, /using the prebuilt binary/);
  const installed = path.join(project, 'node_modules', 'zelan_js');
  assert.strictEqual(fs.existsSync(path.join(installed, 'build')), false, 'nothing was built');

  const cjs = run(['-e', `
    const { TovikRealtime, BSAction } = require('zelan_js');
    console.log(new TovikRealtime().zelanWsUrl, BSAction.Buy);
  `], { cwd: project, env });
  assert.match(cjs.stdout, /^wss:\/\/\S+ Buy$/m);
  const esm = run(['--input-type=module', '-e', `
    import { TovikRealtime } from 'zelan_js';
    console.log(new TovikRealtime().realtimeRestUrl);
  `], { cwd: project, env });
  assert.match(esm.stdout, /^https:\/\/\S+$/m);
});
