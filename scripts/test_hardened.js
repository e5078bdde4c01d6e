'use strict';
// The hardened runs of `npm test`, each in a build directory of its own:
//   build-asan-clang  the whole C++ suite under AddressSanitizer and UBSan,
//               (clang), and the tests that share the process-wide logger
//               once more, repeated in one process;
//   build-tsan  the threaded tests under ThreadSanitizer;
//   build-fuzz  one libFuzzer target per parser (clang), each seeded from the
//               test fixtures and run for a fixed time.
// clang builds the sanitizer suite in about two thirds of g++'s time.
// Builds and runs use the machine's cores (ZELAN_HARDENED_JOBS overrides);
// the fuzz time per target is ZELAN_FUZZ_SECONDS (default 20).
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.join(__dirname, '..');
const jobs = Math.max(1, Number(process.env.ZELAN_HARDENED_JOBS) || os.cpus().length);
const fuzzSeconds = Math.max(1, Number(process.env.ZELAN_FUZZ_SECONDS) || 20);
// Sanitizer builds are compiled with light optimisation: quicker to build,
// still quick to run.
// No debug information: it slows compiling and linking; reports still name
// the functions (from the symbol tables).
const sanitizerFlags = ['-DCMAKE_BUILD_TYPE=Release', '-DCMAKE_CXX_FLAGS_RELEASE=-O1'];

function run(cmd, args, opts = {}) {
  console.log(`$ ${cmd} ${args.join(' ')}`);
  const r = spawnSync(cmd, args, { stdio: 'inherit', cwd: root, ...opts });
  if (r.error) throw r.error;
  if (r.status !== 0) process.exit(r.status === null ? 1 : r.status);
}

// Ninja where it is installed (less overhead per step than make); a build
// directory keeps the generator it was first configured with.
function generatorFlags(dir) {
  if (fs.existsSync(path.join(root, dir, 'CMakeCache.txt'))) return [];
  const r = spawnSync('ninja', ['--version'], { stdio: 'ignore' });
  return !r.error && r.status === 0 ? ['-G', 'Ninja'] : [];
}

function configureAndBuild(dir, options, targets = []) {
  run('cmake', ['-S', '.', '-B', dir, ...generatorFlags(dir), ...sanitizerFlags, ...options]);
  const targetArgs = targets.length > 0 ? ['--target', ...targets] : [];
  run('cmake', ['--build', dir, '--parallel', String(jobs), ...targetArgs]);
}

// Runs `commands` ([{name, cmd, args, env}]) at most `jobs` at a time; fails
// after all have ended when any failed.
function runAll(commands) {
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
        const child = spawn(c.cmd, c.args, { cwd: root, env: { ...process.env, ...c.env } });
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
  'connector_sandbox_test', 'inline_routing_test', 'transport_connection_test', 'transport_writer_test',
  'transport_deadline_test', 'transport_log_test', 'stock_order_entry_test', 'session_login_test',
];

function hasClang() {
  const r = spawnSync('clang++', ['--version'], { stdio: 'ignore' });
  return !r.error && r.status === 0;
}

async function main() {
  const started = Date.now();

  if (!hasClang()) {
    console.error('clang++ is needed for the sanitizer and fuzz builds (Debian: clang libclang-rt-dev)');
    process.exit(1);
  }
  const clang = ['-DCMAKE_C_COMPILER=clang', '-DCMAKE_CXX_COMPILER=clang++'];

  // ------------------------------------------------ ASan + UBSan
  configureAndBuild('build-asan-clang', ['-DZELAN_SANITIZE=ON', '-DZELAN_BUILD_TESTS=ON', ...clang]);
  run('ctest', ['--test-dir', 'build-asan-clang', '--output-on-failure', '-j', String(jobs)],
      { env: { ...process.env, ...asanEnv } });
  const repeated = await runAll(loggerTests.map((t) => ({
    name: `${t} (repeated)`, cmd: path.join(root, 'build-asan-clang', t), args: ['--gtest_repeat=2'], env: asanEnv,
  })));
  if (repeated.length > 0) process.exit(1);

  // ------------------------------------------------ libFuzzer
  const fuzzBuild = 'build-fuzz';
  configureAndBuild(fuzzBuild, ['-DZELAN_FUZZ=ON', '-DZELAN_BUILD_TESTS=OFF', ...clang]);
  const fuzzDir = path.join(root, 'tests', 'fuzz');
  const targets = fs.readdirSync(fuzzDir)
    .filter((f) => /^fuzz_.*\.cpp$/.test(f))
    .map((f) => f.replace(/\.cpp$/, ''));
  const commands = targets.map((name) => {
    // A fresh working corpus of the committed seeds (and, for the PKCS#12
    // reader, the certificate fixtures).
    const corpus = path.join(root, fuzzBuild, 'corpus', name);
    fs.rmSync(corpus, { recursive: true, force: true });
    fs.mkdirSync(corpus, { recursive: true });
    const seedDirs = [path.join(fuzzDir, 'corpus', name)];
    if (name === 'fuzz_pkcs12') seedDirs.push(path.join(root, 'tests', 'fixtures', 'cert'));
    for (const dir of seedDirs) {
      if (!fs.existsSync(dir)) continue;
      for (const f of fs.readdirSync(dir)) {
        const from = path.join(dir, f);
        if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(corpus, f));
      }
    }
    return {
      name: `${name} (${fuzzSeconds} s)`,
      cmd: path.join(root, fuzzBuild, name),
      args: [corpus, `-max_total_time=${fuzzSeconds}`, '-timeout=10', '-rss_limit_mb=2048',
        '-max_len=65536', '-print_final_stats=1'],
      env: asanEnv,
    };
  });
  const fuzz = await runAll(commands);
  if (fuzz.length > 0) process.exit(1);

  // ------------------------------------------------ TSan
  configureAndBuild('build-tsan', ['-DZELAN_TSAN=ON', '-DZELAN_BUILD_TESTS=ON'], threadedTests);
  const tsanEnv = { TSAN_OPTIONS: 'halt_on_error=1:second_deadlock_stack=1' };
  const tsan = await runAll(threadedTests.map((t) => ({
    name: `${t} (tsan)`, cmd: path.join(root, 'build-tsan', t), args: [], env: tsanEnv,
  })));
  if (tsan.length > 0) process.exit(1);

  console.log(`hardened runs passed in ${Math.round((Date.now() - started) / 1000)} s`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
