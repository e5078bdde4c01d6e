'use strict';
// The addon under AddressSanitizer in node, a lane of the hardened runs
// (scripts/test_hardened.js): the shipped addon built in build-hardened
// (ZELAN_NODE_ADDON: the binding's sources with ASan, over the core that tree
// already holds, built with ASan and UBSan), loaded into this machine's node
// with clang's ASan runtime preloaded (LD_PRELOAD; node itself is not
// instrumented). First the objects of the library and the addon are checked
// for destructors registered to run at exit (__cxa_atexit): there must be
// none (base/no_destructor.h). Then, against the sandbox gateway:
//   exit runs    processes that log in, receive a storm of fills and leave in
//                the middle of it, in each way a process ends
//                (tests/node_asan/exit_mid_storm.js): every run exits as its
//                way says, with no sanitizer report;
//   Worker runs  processes that start Workers which load the addon, log in
//                and are terminated (tests/node_asan/workers_end.js), at two
//                counts, with LeakSanitizer on at the process's exit: no leak
//                that the addon allocated, and no leak at all that grows
//                with the number of Workers. Node's own leaks at exit are
//                suppressed (tests/node_asan/lsan_node.supp, node's frames
//                only).
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { ROOT } = require('./build');
const { startSandbox } = require('../tools/sandbox/client');

const LANE_DIR = path.join(ROOT, 'tests', 'node_asan');
const SUPPRESSIONS = path.join(LANE_DIR, 'lsan_node.supp');

// Each way a process ends, and the exit code it ends with.
const EXIT_WAYS = { exit: 0, end: 0, uncaught: 1, signal: 0 };
const EXIT_RUNS = 40;           // in all, the ways in turn
const STORM_FILLS = 20000;      // pushed to each run; it leaves long before the last
const WORKER_COUNTS = [4, 24];  // the two Worker runs
const WORKERS_TOGETHER = 4;
const RUN_LIMIT_MS = 120000;    // a run that takes longer has hung

// The fill at which exit run `i` leaves: spread over the first few thousand,
// so that runs leave at every stage of the storm.
function leavingFill(i) {
  return 1 + ((i * 389) % 3000);
}

// The exit runs: [{way, fill, code}], the ways in turn.
function exitRuns(count = EXIT_RUNS) {
  const ways = Object.keys(EXIT_WAYS);
  return Array.from({ length: count }, (_, i) => {
    const way = ways[i % ways.length];
    return { name: `exit run ${i + 1} (${way} at fill ${leavingFill(i)})`, way, fill: leavingFill(i), code: EXIT_WAYS[way] };
  });
}

// Builds tests/node_asan/exit_pause.c into `dir`; returns the library, or
// null without a compiler.
function buildExitPause(dir) {
  const out = path.join(dir, 'exit_pause.so');
  const r = spawnSync('clang', ['-shared', '-fPIC', '-O1', '-o', out, path.join(LANE_DIR, 'exit_pause.c')],
    { encoding: 'utf8' });
  return r.status === 0 ? out : null;
}

// clang's shared ASan runtime for this machine's architecture, or null.
function asanRuntime() {
  const arch = { x64: 'x86_64', arm64: 'aarch64' }[process.arch];
  if (!arch) return null;
  const r = spawnSync('clang', [`-print-file-name=libclang_rt.asan-${arch}.so`], { encoding: 'utf8' });
  const file = r.status === 0 ? r.stdout.trim() : '';
  return file && path.isAbsolute(file) && fs.existsSync(file) ? file : null;
}

// The object files of `targets` (CMake targets) in the build tree `dir`.
function targetObjects(dir, targets) {
  const out = [];
  const walk = (folder) => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const file = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(file);
      else if (entry.name.endsWith('.o')) out.push(file);
    }
  };
  for (const target of targets) {
    const folder = path.join(dir, 'CMakeFiles', `${target}.dir`);
    if (fs.existsSync(folder)) walk(folder);
  }
  return out.sort();
}

// The objects among `objects` that register a destructor to run at exit:
// those that call __cxa_atexit (a static with a destructor; a thread-local
// one calls __cxa_thread_atexit instead, run at its thread's end).
function exitDestructorObjects(objects) {
  return objects.filter((file) => {
    const r = spawnSync('nm', ['-u', file], { encoding: 'utf8', maxBuffer: 64 << 20 });
    if (r.status !== 0) throw new Error(`nm ${file}: ${r.stderr}`);
    return /\s__cxa_atexit$/m.test(r.stdout);
  });
}

// The sanitizer settings of a run; `leaks` turns LeakSanitizer on.
// A report made while the process exits is not symbolized (the symbolizer
// would not answer before the process is gone): its frames name module and
// offset, and `symbolized` names the addon's afterwards. The leak report,
// made at the end of the exit, is. The slow unwinder follows node's frames
// (built without frame pointers) back to the addon's. `preload`: libraries
// loaded after the runtime (the exit runs' pause).
function sanitizerEnv(runtime, { leaks, preload = [] }) {
  return {
    LD_PRELOAD: [runtime, ...preload].join(' '),
    ASAN_OPTIONS: [
      'abort_on_error=1', 'halt_on_error=1', `detect_leaks=${leaks ? 1 : 0}`,
      ...(leaks ? ['fast_unwind_on_malloc=0', 'malloc_context_size=30'] : ['symbolize=0']),
    ].join(':'),
    LSAN_OPTIONS: `suppressions=${SUPPRESSIONS}:print_suppressions=1`,
    UBSAN_OPTIONS: 'halt_on_error=1:print_stacktrace=1',
  };
}

// The sanitizer's own lines in a run's output (an error report), if any.
function sanitizerReport(output) {
  const found = output.match(/^.*(ERROR: (Address|Leak|Thread)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer).*$/m);
  return found ? found[0] : null;
}

// `output` with the function of each unsymbolized frame of a .node module
// added (llvm-symbolizer, when there is one).
function symbolized(output) {
  const frames = /\((\/[^()+\s]+\.node)\+(0x[0-9a-f]+)\)/g;
  const byModule = new Map();
  for (const [, file, offset] of output.matchAll(frames)) {
    if (!byModule.has(file)) byModule.set(file, new Set());
    byModule.get(file).add(offset);
  }
  const names = new Map();
  for (const [file, offsets] of byModule) {
    const list = [...offsets].slice(0, 200);
    const r = spawnSync('llvm-symbolizer', ['--obj', file, '--demangle', '--functions=short', '--no-inlines', ...list],
      { encoding: 'utf8' });
    if (r.error || r.status !== 0) continue;
    const blocks = r.stdout.trim().split(/\n\s*\n/);
    list.forEach((offset, i) => {
      const fn = (blocks[i] || '').split('\n')[0];
      if (fn && fn !== '??') names.set(`${file}+${offset}`, fn);
    });
  }
  return output.replace(frames, (all, file, offset) => {
    const fn = names.get(`${file}+${offset}`);
    return fn ? `in ${fn.length > 160 ? `${fn.slice(0, 160)}…` : fn} ${all}` : all;
  });
}

// Reads LeakSanitizer's report: each leak with its bytes, objects and stack
// frames, and the suppressed bytes.
function parseLeaks(output) {
  const leaks = [];
  let current = null;
  for (const line of output.split('\n')) {
    const head = line.match(/^(Direct|Indirect) leak of (\d+) byte\(s\) in (\d+) object\(s\) allocated from:/);
    if (head) {
      current = { kind: head[1], bytes: Number(head[2]), objects: Number(head[3]), frames: [] };
      leaks.push(current);
      continue;
    }
    const frame = line.match(/^\s+#\d+ 0x[0-9a-f]+ (.*)$/);
    if (frame && current) current.frames.push(frame[1]);
    else if (line.trim() === '') current = null;
  }
  let suppressedBytes = 0;
  const table = output.split(/^Suppressions used:$/m)[1] || '';
  for (const line of table.split('\n')) {
    const row = line.match(/^\s*(\d+)\s+(\d+)\s+\S+/);
    if (row) suppressedBytes += Number(row[2]);
  }
  return { leaks, suppressedBytes };
}

// True when one of the frames is the addon's: its module, its sources or
// its namespace.
function isAddonLeak(leak, addonFile) {
  const mark = path.basename(addonFile);
  return leak.frames.some((f) => f.includes(mark) || /(sdk-core|p12|js)\/src\/|\bzelan::/.test(f));
}

// Starts `cmd` and collects its output; `onLine` sees each stdout line.
function runChild(cmd, args, { env, cwd, onLine = () => {} }) {
  return new Promise((resolve) => {
    const child = spawn(cmd, args, { cwd, env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    const timer = setTimeout(() => child.kill('SIGKILL'), RUN_LIMIT_MS);
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      output += `${line}\n`;
      onLine(line);
    });
    child.stderr.on('data', (d) => { output += d; });
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, output });
    });
  });
}

// One sandbox gateway per slot of parallel runs, each with the config file
// its runs read (the addon, the gateway URL, the test user): a run's
// connection is then its sandbox's latest, which the storm goes to. Started
// one after another (the first start may make the test certificates).
async function startSlots(count, dir, addon) {
  const slots = [];
  for (let i = 0; i < count; i++) {
    const sandbox = await startSandbox({ args: ['--gateway'] });
    const { user } = await sandbox.command({ cmd: 'gateway_user' });
    const config = path.join(dir, `sandbox-${i}.json`);
    const gatewayUrl = `wss://localhost:${sandbox.wssPort}/TASP/XCPXWS`;
    fs.writeFileSync(config, JSON.stringify({ addon, gatewayUrl, user }));
    slots.push({ sandbox, config, caFile: sandbox.caFile });
  }
  return slots;
}

function stopSlots(slots) {
  return Promise.all(slots.map((s) => s.sandbox.stop()));
}

// Runs `jobs` (async functions of a slot) over the slots, each slot one job
// at a time; resolves with the failures' texts.
async function overSlots(slots, jobs) {
  const failures = [];
  let next = 0;
  await Promise.all(slots.map(async (slot) => {
    while (next < jobs.length) {
      const job = jobs[next++];
      const failure = await job(slot);
      if (failure) failures.push(failure);
    }
  }));
  return failures;
}

// Runs one exit run on `slot`: the storm starts once the process has logged
// in. Resolves with {code, signal, output, stormed}.
async function runExitChild(run, slot, { env = {}, cwd } = {}) {
  let storm = null;
  const result = await runChild(process.execPath,
    [path.join(LANE_DIR, 'exit_mid_storm.js'), run.way, String(run.fill), slot.config], {
      env: { SSL_CERT_FILE: slot.caFile, ...env },
      cwd,
      onLine: (line) => {
        if (line === 'ready' && !storm) {
          storm = slot.sandbox.command({ cmd: 'gateway_fills', count: STORM_FILLS, mode: 'push' }).catch(() => {});
        }
      },
    });
  await storm;
  return { ...result, stormed: storm !== null };
}

// What went wrong in an exit run, or null: it must have logged in, and ended
// with its way's exit code, by no signal, with no sanitizer report.
function exitRunFault(run, result) {
  const report = sanitizerReport(result.output);
  if (!result.stormed) {
    return `${run.name}: never logged in (exit ${result.code}, ${result.signal})\n${result.output.slice(-4000)}`;
  }
  if (report || result.signal !== null || result.code !== run.code) {
    return `${run.name}: exit ${result.code}, signal ${result.signal}, expected exit ${run.code}`
      + `${report ? `; ${report}` : ''}\n${symbolized(result.output.slice(-12000))}`;
  }
  return null;
}

// Runs workers_end.js on `slot`: `count` Workers, WORKERS_TOGETHER at a time.
function runWorkersChild(count, slot, { env = {}, cwd } = {}) {
  return runChild(process.execPath,
    [path.join(LANE_DIR, 'workers_end.js'), String(count), String(WORKERS_TOGETHER), slot.config],
    { env: { SSL_CERT_FILE: slot.caFile, ...env }, cwd });
}

// What went wrong in a Worker run, or null; records its leaks in `totals`.
function workerRunFault(count, result, addon, totals) {
  const { leaks, suppressedBytes } = parseLeaks(result.output);
  const ours = leaks.filter((l) => isAddonLeak(l, addon));
  const bytes = leaks.reduce((sum, l) => sum + l.bytes, 0);
  totals.set(count, { bytes, suppressedBytes });
  const faults = [];
  if (!result.output.includes(`ended ${count}\n`)) faults.push('the Workers did not all end');
  if (ours.length > 0) {
    faults.push(`${ours.reduce((s, l) => s + l.bytes, 0)} byte(s) leaked by the addon in ${ours.length} place(s)`);
  }
  const other = sanitizerReport(result.output.replace(/^(==\d+==)?ERROR: LeakSanitizer.*$|^SUMMARY: AddressSanitizer: \d+ byte\(s\) leaked.*$/gm, ''));
  if (other) faults.push(other);
  if (result.signal !== null) faults.push(`ended by ${result.signal}`);
  if (faults.length === 0) return null;
  return `${count} Workers: ${faults.join('; ')}\n${result.output.slice(-12000)}`;
}

// Runs the lane with the addon built in the tree `dir` (its targets
// `addonTargets`, the first one's file `addon`), `jobs` runs at a time;
// resolves with the failures' texts.
async function runLane({ dir: tree, addon, addonTargets, jobs }) {
  const runtime = asanRuntime();
  if (!runtime) return ['the ASan runtime of clang (libclang_rt.asan) was not found: Debian package libclang-rt-14-dev'];
  const registering = exitDestructorObjects(targetObjects(tree, addonTargets));
  if (registering.length > 0) {
    return [`objects with a destructor run at exit (a static that is no NoDestructor; clang's `
      + `-Wexit-time-destructors names it): ${registering.map((f) => path.relative(tree, f)).join(', ')}`];
  }
  console.log('ok   no static of the library or the addon is destroyed at exit');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-asan-lane-'));
  const slots = await startSlots(Math.max(1, jobs), dir, addon);
  try {
    const pause = buildExitPause(dir);
    if (!pause) return ['tests/node_asan/exit_pause.c did not build'];
    const exitEnv = sanitizerEnv(runtime, { leaks: false, preload: [pause] });
    const failures = await overSlots(slots, exitRuns().map((run) => async (slot) => {
      const fault = exitRunFault(run, await runExitChild(run, slot, { env: exitEnv, cwd: dir }));
      if (!fault) console.log(`ok   ${run.name}`);
      return fault;
    }));

    const leakEnv = sanitizerEnv(runtime, { leaks: true });
    const totals = new Map();
    failures.push(...await overSlots(slots, WORKER_COUNTS.map((count) => async (slot) => {
      const fault = workerRunFault(count, await runWorkersChild(count, slot, { env: leakEnv, cwd: dir }), addon, totals);
      const { bytes, suppressedBytes } = totals.get(count);
      if (!fault) console.log(`ok   ${count} Workers (leaks: ${bytes} B, of node's own suppressed: ${suppressedBytes} B)`);
      return fault;
    })));
    const [few, many] = WORKER_COUNTS.map((c) => totals.get(c));
    if (few && many && many.bytes > few.bytes) {
      failures.push(`the leak grows with the Workers: ${few.bytes} B with ${WORKER_COUNTS[0]}, `
        + `${many.bytes} B with ${WORKER_COUNTS[1]}`);
    }
    return failures;
  } finally {
    await stopSlots(slots);
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

module.exports = {
  runLane, exitRuns, startSlots, stopSlots, runExitChild, exitRunFault, runWorkersChild, workerRunFault,
  parseLeaks, isAddonLeak, sanitizerReport, symbolized, asanRuntime, targetObjects, exitDestructorObjects, EXIT_WAYS,
};
