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


test('the fuzz time per target follows the machine, unless ZELAN_FUZZ_SECONDS sets it', () => {
  const { fuzzSeconds } = require('../../scripts/test_hardened');
  const cases = [
    // [jobs, targets, env, seconds per target]
    [2, 10, {}, 4],                 // 5 rounds of 2: about 20 s of wall time
    [8, 10, {}, 16],                // 2 rounds of 8 (the last one 2 wide)
    [1, 10, {}, 3],                 // never below the floor
    [64, 10, {}, 60],               // nor above the ceiling
    [2, 0, {}, 40],
    [2, 10, { ZELAN_FUZZ_SECONDS: '20' }, 20],
    [2, 10, { ZELAN_FUZZ_SECONDS: 'soon' }, 4],
    [2, 10, { ZELAN_FUZZ_SECONDS: '0' }, 4],
  ];
  for (const [jobs, targets, env, expected] of cases) {
    assert.strictEqual(fuzzSeconds({ jobs, targets, env }), expected, JSON.stringify({ jobs, targets, env }));
  }
});

test('unity batches never join two sources that define the same internal name', () => {
  const { batches, scanSource } = require('../../scripts/unity_batches');
  const files = {
    'a.cpp': 'namespace zelan::stock {\nnamespace {\n\nconstexpr std::string_view kTarget = "client";\n'
      + 'std::string text_of(const Json& v) {\n  return v;\n}\n\n}  // namespace\n'
      + 'Result<X> place(const Y& y) {\n  return {};\n}\n}  // namespace zelan::stock\n',
    // The same constant in the same namespace: never in a's batch.
    'b.cpp': 'namespace zelan::stock {\nnamespace {\nconstexpr std::string_view kTarget = "other";\n'
      + '}  // namespace\n}  // namespace zelan::stock\n',
    // The same constant in another namespace: no clash.
    'c.cpp': 'namespace zelan::futopt {\nnamespace {\nconstexpr std::string_view kTarget = "client";\n'
      + '}  // namespace\n}  // namespace zelan::futopt\n',
    // A file-static function named like a's public one.
    'd.cpp': 'namespace zelan::stock {\nstatic int place(int x) {\n  return x;\n}\n}  // namespace zelan::stock\n',
    // A using-directive and a macro reach the sources after them.
    'e.cpp': 'namespace zelan {\nusing namespace wire;\n}  // namespace zelan\n',
    'f.cpp': '#define NOMINMAX\n#include <windows.h>\n',
    // Overloads of a public name in two sources may share a batch.
    'g.cpp': 'namespace zelan::stock {\nResult<X> place(const Z& z) {\n  return {};\n}\n}  // namespace zelan::stock\n',
    // A nested class defined out of line beside an anonymous namespace.
    'i.cpp': 'namespace zelan {\nnamespace {\nstruct Ctx {};\n}  // namespace\nstruct Stream::Tls {\n  Ctx ctx;\n};\n'
      + '}  // namespace zelan\n',
    // Indented members and statements are not declarations of the namespace.
    'h.cpp': 'namespace zelan::stock {\nnamespace {\nstruct Local {\n  int kTarget = 0;\n};\n}  // namespace\n'
      + '}  // namespace zelan::stock\n',
  };
  const read = (f) => files[f];
  const placed = Object.fromEntries(batches(Object.keys(files), 4, read).map(({ source, batch }) => [source, batch]));
  assert.deepStrictEqual(placed, {
    'a.cpp': 0, 'b.cpp': 1, 'c.cpp': 0, 'd.cpp': 1, 'e.cpp': null, 'f.cpp': null, 'g.cpp': 0, 'h.cpp': 0, 'i.cpp': null,
  });
  assert.deepStrictEqual([...scanSource(files['a.cpp']).internal], ['zelan::stock::kTarget', 'zelan::stock::text_of']);
  assert.deepStrictEqual([...scanSource(files['h.cpp']).internal], ['zelan::stock::Local']);

  // A batch holds at most `size` sources; a size below 2 batches nothing.
  const many = Array.from({ length: 7 }, (_, i) => `s${i}.cpp`);
  const sizes = batches(many, 3, () => '').map(({ batch }) => batch);
  assert.deepStrictEqual(sizes, [0, 0, 0, 1, 1, 1, 2]);
  assert.ok(batches(many, 1, () => '').every(({ batch }) => batch === null));
});
