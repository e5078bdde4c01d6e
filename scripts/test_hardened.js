'use strict';
// The hardened runs of `npm test`, in two clang build trees of their own:
//   build-hardened  the core built once with AddressSanitizer, UBSan and the
//                   fuzzers' coverage hooks (the test executables get the
//                   hooks as no-ops from the sanitizer runtime), the core's
//                   and the addon's conversions that may lose a value
//                   refused as errors (ZELAN_STRICT_CONVERSIONS): the whole
//                   C++ suite; the tests that share the process-wide logger
//                   once more, repeated in one process; and one libFuzzer
//                   target per parser, seeded from the committed corpus (and
//                   the certificate fixtures) and run for a time that follows
//                   the machine (fuzzSeconds below); and the shipped addon
//                   over the same core, loaded into node with the ASan
//                   runtime preloaded (scripts/node_asan_lane.js: processes
//                   that exit in the middle of a storm of fills, Workers
//                   that log in and are terminated, under LeakSanitizer);
//   build-tsan      the threaded tests under ThreadSanitizer.
// Builds and runs use JOBS (or npm's --jobs, else the processors this
// process may use); ZELAN_HARDENED_JOBS overrides it for this script alone.
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { ROOT, jobs: buildJobs, run } = require('./build');
const nodeAsanLane = require('./node_asan_lane');

const HARDENED_DIR = 'build-hardened';
const ADDON_TARGET = 'zelan_js';
const TSAN_DIR = 'build-tsan';

// The wall time the fuzz runs take together, whatever the machine: the
// targets share the jobs, so each gets FUZZ_WALL_SECONDS × jobs / targets,
// between FUZZ_MIN_SECONDS and FUZZ_MAX_SECONDS. The seeds always run whole
// first (libFuzzer reads its corpus before it mutates), so a short run still
// checks every committed input. ZELAN_FUZZ_SECONDS sets the time per target.
const FUZZ_WALL_SECONDS = 20;
const FUZZ_MIN_SECONDS = 3;
const FUZZ_MAX_SECONDS = 60;

function fuzzSeconds({ jobs, targets, env = process.env }) {
  const given = Number.parseInt(env.ZELAN_FUZZ_SECONDS, 10);
  if (Number.isInteger(given) && given > 0) return given;
  const share = Math.floor((FUZZ_WALL_SECONDS * Math.max(1, jobs)) / Math.max(1, targets));
  return Math.min(FUZZ_MAX_SECONDS, Math.max(FUZZ_MIN_SECONDS, share));
}

function hardenedJobs(env = process.env) {
  const n = Number.parseInt(env.ZELAN_HARDENED_JOBS, 10);
  return Number.isInteger(n) && n > 0 ? n : buildJobs(env);
}

// Sanitizer builds are compiled with light optimisation: quicker to build,
// still quick to run. No debug information: it slows compiling and linking;
// reports still name the functions (from the symbol tables).
const sanitizerFlags = ['-DCMAKE_BUILD_TYPE=Release', '-DCMAKE_CXX_FLAGS_RELEASE=-O1'];
const clang = ['-DCMAKE_C_COMPILER=clang', '-DCMAKE_CXX_COMPILER=clang++'];

// Ninja where it is installed (less overhead per step than make); a build
// directory keeps the generator it was first configured with.
function generatorFlags(dir) {
  if (fs.existsSync(path.join(ROOT, dir, 'CMakeCache.txt'))) return [];
  const r = spawnSync('ninja', ['--version'], { stdio: 'ignore' });
  return !r.error && r.status === 0 ? ['-G', 'Ninja'] : [];
}

function configureAndBuild(dir, options, jobs, targets = []) {
  run('cmake', ['-S', '.', '-B', dir, ...generatorFlags(dir), ...sanitizerFlags, ...clang, ...options]);
  const targetArgs = targets.length > 0 ? ['--target', ...targets] : [];
  run('cmake', ['--build', dir, '--parallel', String(jobs), ...targetArgs]);
}

// Runs `commands` ([{name, cmd, args, env}]) at most `jobs` at a time; fails
// after all have ended when any failed.
function runAll(commands, jobs) {
  return new Promise((resolve) => {
    const failed = [];
    let next = 0;
    let running = 0;
    const startNext = () => {
      if (next === commands.length && running === 0) {
        resolve(failed);
        return;
      }
      while (running < jobs && next < commands.length) {
        const c = commands[next++];
        running += 1;
        const child = spawn(c.cmd, c.args, { cwd: ROOT, env: { ...process.env, ...c.env } });
        let output = '';
        child.stdout.on('data', (d) => { output += d; });
        child.stderr.on('data', (d) => { output += d; });
        child.on('close', (code) => {
          running -= 1;
          if (code === 0) {
            console.log(`ok   ${c.name}`);
          } else {
            failed.push(c.name);
            console.log(`FAIL ${c.name} (exit ${code})\n${output.slice(-20000)}`);
          }
          startNext();
        });
      }
    };
    startNext();
  });
}

const asanEnv = {
  ASAN_OPTIONS: 'abort_on_error=1:detect_leaks=0:strict_string_checks=1',
  UBSAN_OPTIONS: 'halt_on_error=1:print_stacktrace=1',
};

// Tests that install or read the process-wide logger: they must pass twice
// in one process.
const loggerTests = ['base_logger_test', 'connector_call_test', 'models_lenient_test', 'transport_log_test'];

// Tests whose code runs on several threads: channels, the logger's writer,
// the connection's threads, the router, the event listener, order waits.
const threadedTests = [
  'base_channel_test', 'base_thread_test', 'base_logger_test', 'connector_call_test',
  'connector_framing_test', 'connector_held_reports_test', 'connector_registry_test', 'connector_router_test',
  'connector_sandbox_test', 'inline_routing_test', 'transport_caller_reading_test', 'transport_connection_test',
  'transport_writer_test', 'transport_deadline_test', 'transport_log_test', 'transport_socket_watch_test',
  'stock_order_entry_test', 'session_login_test',
];

function hasClang() {
  const r = spawnSync('clang++', ['--version'], { stdio: 'ignore' });
  return !r.error && r.status === 0;
}

function fuzzTargets() {
  return fs.readdirSync(path.join(ROOT, 'tests', 'fuzz'))
    .filter((f) => /^fuzz_.*\.cpp$/.test(f))
    .map((f) => f.replace(/\.cpp$/, ''))
    .sort();
}

// A fresh working corpus of the committed seeds (and, for the PKCS#12
// reader, the certificate fixtures); returns its folder.
function freshCorpus(name) {
  const fuzzDir = path.join(ROOT, 'tests', 'fuzz');
  const corpus = path.join(ROOT, HARDENED_DIR, 'corpus', name);
  fs.rmSync(corpus, { recursive: true, force: true });
  fs.mkdirSync(corpus, { recursive: true });
  const seedDirs = [path.join(fuzzDir, 'corpus', name)];
  if (name === 'fuzz_pkcs12') seedDirs.push(path.join(ROOT, 'tests', 'fixtures', 'cert'));
  for (const dir of seedDirs) {
    if (!fs.existsSync(dir)) continue;
    for (const f of fs.readdirSync(dir)) {
      const from = path.join(dir, f);
      if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(corpus, f));
    }
  }
  return corpus;
}

function stepTimer() {
  const started = Date.now();
  let last = started;
  return (label) => {
    const now = Date.now();
    console.log(`-- ${label}: ${Math.round((now - last) / 1000)} s`);
    last = now;
    return Math.round((now - started) / 1000);
  };
}

async function main() {
  const step = stepTimer();
  const jobs = hardenedJobs();

  if (!hasClang()) {
    console.error('clang++ is needed for the sanitizer and fuzz builds (Debian: clang libclang-rt-dev)');
    process.exit(1);
  }

  // ------------------------------------------------ ASan + UBSan, and the fuzz targets
  configureAndBuild(HARDENED_DIR,
    ['-DZELAN_SANITIZE=ON', '-DZELAN_FUZZ=ON', '-DZELAN_BUILD_TESTS=ON', '-DZELAN_NODE_ADDON=ON',
      '-DZELAN_STRICT_CONVERSIONS=ON'], jobs);
  step('sanitizer and fuzz build');
  run('ctest', ['--test-dir', HARDENED_DIR, '--output-on-failure', '-j', String(jobs)],
      { env: { ...process.env, ...asanEnv } });
  const repeated = await runAll(loggerTests.map((t) => ({
    name: `${t} (repeated)`, cmd: path.join(ROOT, HARDENED_DIR, t), args: ['--gtest_repeat=2'], env: asanEnv,
  })), jobs);
  if (repeated.length > 0) process.exit(1);
  step('sanitizer suite');

  const targets = fuzzTargets();
  const seconds = fuzzSeconds({ jobs, targets: targets.length });
  const fuzz = await runAll(targets.map((name) => ({
    name: `${name} (seeds, then ${seconds} s)`,
    cmd: path.join(ROOT, HARDENED_DIR, name),
    args: [freshCorpus(name), `-max_total_time=${seconds}`, '-timeout=10', '-rss_limit_mb=2048',
      '-max_len=65536', '-print_final_stats=1'],
    env: asanEnv,
  })), jobs);
  if (fuzz.length > 0) process.exit(1);
  step(`fuzz targets (${targets.length} × ${seconds} s, ${jobs} at a time)`);

  // ------------------------------------------------ the addon under ASan, in node
  run('cmake', ['--build', HARDENED_DIR, '--parallel', String(jobs), '--target', ADDON_TARGET]);
  step('sanitizer build of the addon');
  const lane = await nodeAsanLane.runLane({
    dir: path.join(ROOT, HARDENED_DIR),
    addon: path.join(ROOT, HARDENED_DIR, `${ADDON_TARGET}.node`),
    addonTargets: ['zelan_core', 'zelan_addon_common', ADDON_TARGET],
    jobs,
  });
  if (lane.length > 0) {
    for (const failure of lane) console.log(`FAIL ${failure}`);
    process.exit(1);
  }
  step('the addon under ASan in node');

  // ------------------------------------------------ TSan
  configureAndBuild(TSAN_DIR, ['-DZELAN_TSAN=ON', '-DZELAN_BUILD_TESTS=ON'], jobs, threadedTests);
  step('thread sanitizer build');
  const tsanEnv = { TSAN_OPTIONS: 'halt_on_error=1:second_deadlock_stack=1' };
  const tsan = await runAll(threadedTests.map((t) => ({
    name: `${t} (tsan)`, cmd: path.join(ROOT, TSAN_DIR, t), args: [], env: tsanEnv,
  })), jobs);
  if (tsan.length > 0) process.exit(1);
  const total = step('thread sanitizer suite');

  console.log(`hardened runs passed in ${total} s`);
}

if (require.main === module) {
  main().catch((e) => {
    console.error(e);
    process.exit(1);
  });
}
module.exports = { fuzzSeconds, hardenedJobs, fuzzTargets, threadedTests, loggerTests };
