'use strict';
// The bench gateway (bench/gateway/fast_gateway.cpp, built with the floor
// client in build-bench): a stand-in that answers each order at once with
// the bytes of the sandbox's first reply on that connection, the request's
// identifier put in, and passes everything else (logins, heartbeats,
// pushes) to and from the sandbox over a plain WebSocket of its own. The
// round-trip rows run both the floor client and the SDK against it, over
// TLS and over plain TCP, so that neither side's figure hides behind the
// sandbox's own work per request.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { buildFloor, GATEWAY_BINARY } = require('./floor');

const CERT_DIR = path.join(__dirname, '..', 'tools', 'sandbox', '.certs', 'set');

// Starts it in front of `sandbox` (a startSandbox() handle, whose ensureCerts
// made the certificate set): {wssUrl, wsUrl, lastOrder(), counts(), stop()}.
// `awakeMicroseconds`: how long a connection's thread keeps polling, without
// sleeping, after the last bytes it read (0: it sleeps whenever it waits).
async function startBenchGateway(sandbox, { lifetimeSeconds = 3600, urlPath = '/TASP/XCPXWS',
  awakeMicroseconds = 0 } = {}) {
  buildFloor();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-bench-gateway-'));
  const configFile = path.join(dir, 'config.json');
  fs.writeFileSync(configFile, JSON.stringify({
    upstreamPort: String(sandbox.wsPort), orderOprn: 'SetXBFTXOrd', lifetimeSeconds, awakeMicroseconds,
    certFile: path.join(CERT_DIR, 'server.pem'), keyFile: path.join(CERT_DIR, 'server.key'),
  }));
  const child = spawn(GATEWAY_BINARY, [configFile], { stdio: ['pipe', 'pipe', 'inherit'] });
  child.stdin.on('error', () => {});
  const lines = readline.createInterface({ input: child.stdout });
  const queue = [];
  const waiting = [];
  let ended = null;
  lines.on('line', (line) => {
    const w = waiting.shift();
    if (w) w.resolve(line);
    else queue.push(line);
  });
  child.on('exit', (code, signal) => {
    ended = new Error(`the bench gateway ended (${signal || code})`);
    for (const w of waiting.splice(0)) w.reject(ended);
  });
  const nextLine = () => {
    if (queue.length > 0) return Promise.resolve(queue.shift());
    if (ended) return Promise.reject(ended);
    return new Promise((resolve, reject) => { waiting.push({ resolve, reject }); });
  };
  const ask = async (command) => {
    child.stdin.write(`${command}\n`);
    return nextLine();
  };
  const stop = () => new Promise((resolve) => {
    fs.rmSync(dir, { recursive: true, force: true });
    if (ended) return resolve();
    child.once('exit', () => resolve());
    child.stdin.end('quit\n');
  });
  const ready = await nextLine().catch((e) => `error ${e.message}`);
  const m = /^ready (\d+) (\d+)$/.exec(ready);
  if (!m) {
    await stop();
    throw new Error(`bench gateway: ${ready}`);
  }
  return {
    pid: child.pid,
    wssUrl: `wss://localhost:${m[1]}${urlPath}`,
    wsUrl: `ws://localhost:${m[2]}${urlPath}`,
    // The exact text of the last order request it took, or null.
    async lastOrder() {
      const line = await ask('last');
      if (!line.startsWith('last ')) throw new Error(`bench gateway: ${line}`);
      return JSON.parse(line.slice(5));
    },
    // {answered, passedOn}: orders answered here and passed to the sandbox.
    async counts() {
      const line = await ask('counts');
      const c = /^counts (\d+) (\d+)$/.exec(line);
      if (!c) throw new Error(`bench gateway: ${line}`);
      return { answered: Number(c[1]), passedOn: Number(c[2]) };
    },
    stop,
  };
}

module.exports = { startBenchGateway };
