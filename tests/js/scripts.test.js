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

test('the ASan lane reads LeakSanitizer\'s report: the addon\'s leaks, the others, the suppressed', () => {
  const { parseLeaks, isAddonLeak, sanitizerReport } = require('../../scripts/node_asan_lane');
  const addon = '/tree/build-hardened/zelan_js.node';
  const report = [
    '=================================================================',
    '==77==ERROR: LeakSanitizer: detected memory leaks',
    '',
    'Direct leak of 960 byte(s) in 24 object(s) allocated from:',
    '    #0 0x7f85 in operator new(unsigned long) (/usr/lib/libclang_rt.asan-x86_64.so+0xe1dbd)',
    '    #1 0xc50f19 in napi_create_reference (/usr/bin/node+0xc50f19)',
    '    #2 0x7f84 (/tree/build-hardened/zelan_js.node+0x14461f5)',
    '',
    'Indirect leak of 40 byte(s) in 1 object(s) allocated from:',
    '    #0 0x7f85 in malloc (/usr/lib/libclang_rt.asan-x86_64.so+0xe1a00)',
    '    #1 0x4c3 in zelan::js::publish_module(napi_env__*, napi_value__*) unity_addon_0_cxx.cxx',
    '',
    'Direct leak of 64 byte(s) in 2 object(s) allocated from:',
    '    #0 0x7f85 in malloc (/usr/lib/libclang_rt.asan-x86_64.so+0xe1a00)',
    '    #1 0x9a0 in node::worker::Worker::New (/usr/bin/node+0x9a0)',
    '',
    '-----------------------------------------------------',
    'Suppressions used:',
    '  count      bytes template',
    '      3        120 node::InitializeOncePerProcess',
    '      1         16 uv_loop_init',
    '-----------------------------------------------------',
    '',
    'SUMMARY: AddressSanitizer: 1064 byte(s) leaked in 27 allocation(s).',
  ].join('\n');
  const { leaks, suppressedBytes } = parseLeaks(report);
  assert.deepStrictEqual(leaks.map((l) => [l.kind, l.bytes, l.objects, l.frames.length, isAddonLeak(l, addon)]), [
    ['Direct', 960, 24, 3, true],
    ['Indirect', 40, 1, 2, true],
    ['Direct', 64, 2, 2, false],
  ]);
  assert.strictEqual(suppressedBytes, 136);
  assert.deepStrictEqual(parseLeaks('ended 4\n'), { leaks: [], suppressedBytes: 0 });
  assert.match(sanitizerReport(report), /ERROR: LeakSanitizer/);
  assert.match(sanitizerReport('ready\n==9==ERROR: AddressSanitizer: heap-use-after-free on address 0x6\n'), /heap-use-after-free/);
  assert.match(sanitizerReport('x.cpp:3:7: runtime error: signed integer overflow\n'), /runtime error/);
  assert.strictEqual(sanitizerReport('ready\nError: uncaught mid-storm\n'), null);
});

test('the ASan lane\'s exit runs take each way of ending in turn, with its exit code', () => {
  const { exitRuns, EXIT_WAYS } = require('../../scripts/node_asan_lane');
  const runs = exitRuns(40);
  for (const [way, code] of Object.entries(EXIT_WAYS)) {
    const ofWay = runs.filter((r) => r.way === way);
    assert.strictEqual(ofWay.length, 10, way);
    assert.ok(ofWay.every((r) => r.code === code && r.fill >= 1), way);
    assert.ok(new Set(ofWay.map((r) => r.fill)).size > 5, `${way} leaves at many stages of the storm`);
  }
});
