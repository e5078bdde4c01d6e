'use strict';
// The decisions of the setup and build scripts: how many compile jobs, and
// what the setup step does about missing system packages.
const test = require('node:test');
const assert = require('node:assert');
const os = require('node:os');
const { jobs } = require('../../scripts/build');
const { plan, installCommand } = require('../../scripts/setup');

test('compile jobs follow JOBS, then npm --jobs, then the machine', () => {
  const machine = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  const cases = [
    [{ JOBS: '3' }, 3],
    [{ JOBS: '3', npm_config_jobs: '5' }, 3],
    [{ npm_config_jobs: '5' }, 5],
    [{}, machine],
    [{ JOBS: '0' }, machine],
    [{ JOBS: 'many', npm_config_jobs: '-2' }, machine],
  ];
  for (const [env, expected] of cases) assert.strictEqual(jobs(env), expected, JSON.stringify(env));
});

test('setup installs missing packages as root or through sudo, and otherwise tells', () => {
  const cases = [
    [{ missing: [], isRoot: false, hasSudo: false }, { action: 'none' }],
    [{ missing: ['cmake'], isRoot: true, hasSudo: true }, { action: 'install', prefix: [] }],
    [{ missing: ['cmake'], isRoot: false, hasSudo: true }, { action: 'install', prefix: ['sudo'] }],
    [{ missing: ['cmake'], isRoot: false, hasSudo: false }, { action: 'tell' }],
  ];
  for (const [input, expected] of cases) assert.deepStrictEqual(plan(input), expected, JSON.stringify(input));
  assert.strictEqual(installCommand(['cmake', 'libfmt-dev']), 'apt-get update && apt-get install -y cmake libfmt-dev');
});

