'use strict';
// The floor of the order round trip: bench/floor/floor_client.cpp, a minimal
// C++ WebSocket client over TLS (or plain TCP for a ws:// URL), built here
// from the project's sources with the bench gateway (build directory
// build-bench, CMake option ZELAN_BUILD_BENCH_FLOOR). It logs in with the
// login texts it is given (its own session on the same gateway) and then sends the very request the SDK sent for an order, byte
// for byte but for the request identifier, one at a time, timing each until
// its reply has arrived and been parsed. A signed body is sent as it is,
// signature included: the floor leaves out the per-order signing, which is
// measured on its own.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { ROOT, jobs, run } = require('../scripts/build');
const wire = require('./wire');

const BUILD_DIR = path.join(ROOT, 'build-bench');
const BINARY = path.join(BUILD_DIR, 'zelan_bench_floor');
const GATEWAY_BINARY = path.join(BUILD_DIR, 'zelan_bench_gateway');

// Configures build-bench once and brings the floor client and the bench
// gateway up to date (once per run).
let built = false;
function buildFloor() {
  if (built) return BINARY;
  if (!fs.existsSync(path.join(BUILD_DIR, 'CMakeCache.txt'))) {
    run('cmake', ['-S', ROOT, '-B', BUILD_DIR, '-DCMAKE_BUILD_TYPE=Release', '-DZELAN_BUILD_TESTS=OFF',
      '-DZELAN_BUILD_BENCH_FLOOR=ON'], { stdio: ['ignore', 'ignore', 'inherit'] });
  }
  run('cmake', ['--build', BUILD_DIR, '--target', 'zelan_bench_floor', 'zelan_bench_gateway', '--parallel', String(jobs())],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  built = true;
  return BINARY;
}

// Splits a request text into what goes before its request identifier, the
// identifier, and what follows it, for the floor to put its own in between.
function splitRequest(text) {
  const headerEnd = text.indexOf('}') + 1;
  const header = JSON.parse(text.slice(0, headerEnd));
  const field = `"_requestID":${JSON.stringify(header._requestID)}`;
  const at = text.indexOf(field);
  if (typeof header._requestID !== 'string' || at < 0 || at + field.length > headerEnd) {
    throw new Error(`no request identifier of text in ${text.slice(0, headerEnd)}`);
  }
  const valueAt = at + field.length - JSON.stringify(header._requestID).length + 1;
  return {
    prefix: text.slice(0, valueAt),
    id: header._requestID,
    suffix: text.slice(valueAt + header._requestID.length, headerEnd),
    body: text.slice(headerEnd),
  };
}

// The login texts of the floor's own session: [{id, text}]. A DMA login
// replays the SDK's own login request; a certificate login is written here.
function loginTexts(kind, { user, key, dmaLoginText }) {
  if (kind === 'dma') {
    const { id } = splitRequest(dmaLoginText);
    return [{ id, text: dmaLoginText }];
  }
  return [
    { id: 'L1', text: wire.frame({ _oprn: 'AthMFAAUTHN', _requestID: 'L1' }, wire.loginPhaseOne(user, 'bench-floor')) },
    { id: 'L2', text: wire.frame({ _oprn: 'AthMFAAUTHN', _requestID: 'L2' }, wire.loginPhaseTwo(user, key)) },
  ];
}

// Starts the floor client, logged in (`logins`: [{id, text}]) and ready to
// send `orderText` (an order request as the SDK sent it):
// {rounds(count) -> Promise<samples in µs>, paced(...), fills(count) -> Promise<Map>, stop()}.
async function startFloor({ url, caFile, logins, orderText, signKey, signText }) {
  const binary = buildFloor();
  const u = new URL(url);
  const order = splitRequest(orderText);
  const tls = u.protocol === 'wss:';
  const config = {
    host: u.hostname, port: u.port || (tls ? '443' : '80'), path: u.pathname, tls, caFile, logins,
    headerPrefix: order.prefix, headerSuffix: order.suffix,
  };
  // A floor that pays one signature per order (the `runsigned` rounds).
  if (signKey) Object.assign(config, { signKey, signText });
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
    // The config holds the login texts: gone once the client has read it.
    fs.rmSync(dir, { recursive: true, force: true });
    const m = /^ready (\S+) (\S+)$/.exec(ready);
    if (!m) throw new Error(`floor client: ${ready}`);
    child.stdin.write(`body ${order.body}\n`);
  } catch (e) {
    stop();
    throw e;
  }
  return {
    pid: child.pid,
    // Rounds of `count` orders; `signing`: each order first pays one
    // signature (the floor was started with a key).
    async rounds(count, { signing = false } = {}) {
      child.stdin.write(`${signing ? 'runsigned' : 'run'} ${count}\n`);
      const line = await nextLine();
      if (!line.startsWith('samples ')) throw new Error(`floor client: ${line}`);
      return line.slice(8).split(' ').map(Number);
    },
    // `lead` orders not counted, then `count` orders, each followed by a
    // sleep of `gapUs` (0: back to back): {samples, cpuUs, wallUs}, the CPU
    // time of the client's process and the wall time over the counted
    // orders and their sleeps.
    async paced(count, { gapUs = 0, lead = 0 } = {}) {
      child.stdin.write(`paced ${count} ${Math.round(gapUs)} ${lead}\n`);
      const line = await nextLine();
      if (!line.startsWith('samples ')) throw new Error(`floor client: ${line}`);
      const cpu = /^cpu (\d+) (\d+)$/.exec(await nextLine());
      if (!cpu) throw new Error('floor client: no CPU time after its samples');
      return { samples: line.slice(8).split(' ').map(Number), cpuUs: Number(cpu[1]), wallUs: Number(cpu[2]) };
    },
    // `count` orders with the time of each step: [{start, written, read,
    // parsed}] in µs from each order's start.
    async staged(count) {
      child.stdin.write(`runstaged ${count}\n`);
      const line = await nextLine();
      if (!line.startsWith('samples ')) throw new Error(`floor client: ${line}`);
      const marks = await nextLine();
      if (!marks.startsWith('stages ')) throw new Error(`floor client: ${marks}`);
      const samples = line.slice(8).split(' ').map(Number);
      return marks.slice(7).split(' ').map((pair, i) => {
        const [written, read] = pair.split(':').map(Number);
        return { start: 0, written, read, parsed: samples[i] };
      });
    },
    // Reads `count` fills of the sandbox's series as they come; resolves with
    // the monotonic time of each (ns, as BigInt) by fill number.
    async fills(count) {
      child.stdin.write(`fills ${count}\n`);
      const line = await nextLine();
      if (!line.startsWith('fills ')) throw new Error(`floor client: ${line}`);
      const times = new Map();
      for (const pair of line.slice(6).split(' ')) {
        const [n, ns] = pair.split(':');
        times.set(Number(n), BigInt(ns));
      }
      return times;
    },
    stop,
  };
}

module.exports = { startFloor, buildFloor, loginTexts, splitRequest, GATEWAY_BINARY };
