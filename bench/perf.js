'use strict';
// BENCH_PERF=1: a sampling profile of a worker placing orders and taking
// fills, with Linux `perf` (perf record -e cpu-clock -F 10000 around the
// worker; node's --perf-basic-prof names the JavaScript frames). Prints the
// top lines of `perf report --sort comm,sym`: the thread (zelan_dispatch,
// zelan_router, ... or node for the JavaScript thread) and the function.
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const TOP = Number(process.env.BENCH_PERF_TOP || 40);

// fork() options that run the worker under `perf record` into `file`.
function forkOptions(file, nodeArgs) {
  return {
    execPath: 'perf',
    execArgv: ['record', '-q', '-e', 'cpu-clock', '-F', '10000', '-o', file, '--', process.execPath,
      '--perf-basic-prof', ...nodeArgs],
  };
}

function report(file) {
  const r = spawnSync('perf', ['report', '-i', file, '--sort', 'comm,sym', '--stdio'], { encoding: 'utf8', maxBuffer: 64 << 20 });
  if (r.error || r.status !== 0) throw new Error(`perf report: ${r.error ? r.error.message : r.stderr.trim().split('\n')[0]}`);
  return r.stdout.split('\n').filter((line) => line.trim() !== '' && !line.startsWith('#')).slice(0, TOP);
}

// One profile per login kind of orders against the bench gateway (`orderUrl`,
// where the gateway's own time does not hide ours), and one of paced and
// pushed fills from the sandbox.
async function run({ startWorker, orderUrl }) {
  const probe = spawnSync('perf', ['--version'], { encoding: 'utf8' });
  if (probe.error || probe.status !== 0) return { skipped: 'perf is not installed' };
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-perf-'));
  const out = { dir };
  const passes = [
    ['dma', { login: 'dma', url: orderUrl }, async (w) => w.run('orders', { count: 20000 })],
    ['certificate', { login: 'certificate', url: orderUrl }, async (w) => w.run('orders', { count: 5000 })],
    ['fills', { login: 'dma' }, async (w) => {
      await w.run('paced-fills', { count: 2000, intervalUs: 500 });
      await w.run('pushed-fills', { count: 300000 });
    }],
  ];
  for (const [name, options, job] of passes) {
    const file = path.join(dir, `${name}.data`);
    const worker = startWorker({ ...options, perfFile: file });
    try {
      await worker.ready;
      await job(worker);
    } finally {
      await worker.end();
    }
    out[name] = { file, top: report(file) };
  }
  return out;
}

function format(p) {
  if (p.skipped) return `perf profile skipped: ${p.skipped}`;
  const lines = [];
  for (const [login, what] of [['dma', 'unsigned orders'], ['certificate', 'signed orders'], ['fills', 'paced and pushed fills']]) {
    if (!p[login]) continue;
    lines.push(`perf profile, ${login} session (${what}); ${p[login].file}:`, ...p[login].top.map((l) => `  ${l}`), '');
  }
  return lines.join('\n');
}

module.exports = { forkOptions, run, format };
