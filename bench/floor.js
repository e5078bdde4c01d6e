'use strict';
// The floor of the order round trip: bench/floor/floor_client.cpp, a minimal
// C++ WebSocket client over TLS, built here from the project's sources (build
// directory build-bench, CMake option ZELAN_BUILD_BENCH_FLOOR). It logs in by
// hand and then sends the same signed stock order request to the same sandbox
// gateway, one at a time, timing each request until its reply has arrived and
// been parsed. The body is signed once: the floor leaves out the per-order
// signature, which is measured on its own.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { ROOT, jobs, run } = require('../scripts/build');
const wire = require('./wire');

const BUILD_DIR = path.join(ROOT, 'build-bench');
const BINARY = path.join(BUILD_DIR, 'zelan_bench_floor');

// Configures build-bench once and brings the floor client up to date.
function buildFloor() {
  if (!fs.existsSync(path.join(BUILD_DIR, 'CMakeCache.txt'))) {
    run('cmake', ['-S', ROOT, '-B', BUILD_DIR, '-DCMAKE_BUILD_TYPE=Release', '-DZELAN_BUILD_TESTS=OFF',
      '-DZELAN_BUILD_BENCH_FLOOR=ON'], { stdio: ['ignore', 'ignore', 'inherit'] });
  }
  run('cmake', ['--build', BUILD_DIR, '--target', 'zelan_bench_floor', '--parallel', String(jobs())],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  return BINARY;
}

// Starts the floor client, logged in and ready for orders:
// {rounds(count) -> Promise<samples in µs>, stop()}.
async function startFloor({ url, caFile, user, key, order }) {
  const binary = buildFloor();
  const u = new URL(url);
  const header = JSON.stringify({ _intf: 'ICPXBF', _oprn: 'SetXBFTXOrd', _requestID: '@ID@' });
  const [headerPrefix, headerSuffix] = header.split('@ID@');
  const config = {
    host: u.hostname, port: u.port || '443', path: u.pathname, caFile,
    logins: [
      { id: 'L1', text: wire.frame({ _oprn: 'AthMFAAUTHN', _requestID: 'L1' }, wire.loginPhaseOne(user, 'bench-floor')) },
      { id: 'L2', text: wire.frame({ _oprn: 'AthMFAAUTHN', _requestID: 'L2' }, wire.loginPhaseTwo(user, key)) },
    ],
    headerPrefix, headerSuffix,
  };
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-floor-'));
  const configFile = path.join(dir, 'config.json');
  fs.writeFileSync(configFile, JSON.stringify(config), { mode: 0o600 });
  const child = spawn(binary, [configFile], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout });
  const queue = [];
  let waiting = null;
  let ended = null;
  child.stdin.on('error', () => {});  // a client that ended shows through its exit
  lines.on('line', (line) => {
    if (process.env.BENCH_DEBUG) process.stderr.write(`floor: ${line.slice(0, 200)}\n`);
    if (waiting) {
      const w = waiting;
      waiting = null;
      w.resolve(line);
    } else {
      queue.push(line);
    }
  });
  child.on('exit', (code, signal) => {
    ended = new Error(`the floor client ended (${signal || code})`);
    if (waiting) waiting.reject(ended);
  });
  const nextLine = () => {
    if (queue.length > 0) return Promise.resolve(queue.shift());
    if (ended) return Promise.reject(ended);
    return new Promise((resolve, reject) => { waiting = { resolve, reject }; });
  };
  const stop = () => {
    if (!ended) child.stdin.end('quit\n');
    fs.rmSync(dir, { recursive: true, force: true });
  };

  try {
    const ready = await nextLine();
    const m = /^ready (\S+) (\S+)$/.exec(ready);
    if (!m) throw new Error(`floor client: ${ready}`);
    const account = { branchNo: m[1].replace(/"/g, ''), account: m[2] };
    const body = wire.signBody(wire.stockOrderBody(account, order), key, user.serial);
    child.stdin.write(`body ${JSON.stringify(Object.fromEntries(Object.entries(body).sort()))}\n`);
  } catch (e) {
    stop();
    throw e;
  }
  return {
    async rounds(count) {
      child.stdin.write(`run ${count}\n`);
      const line = await nextLine();
      if (!line.startsWith('samples ')) throw new Error(`floor client: ${line}`);
      return line.slice(8).split(' ').map(Number);
    },
    stop,
  };
}

module.exports = { startFloor, buildFloor };
