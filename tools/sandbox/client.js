'use strict';
// Starts the sandbox gateway (server.js) as a child process and drives it
// through its line protocol. For JavaScript tests:
//
//   const { startSandbox } = require('../../tools/sandbox/client');
//   const sandbox = await startSandbox();
//   process.env.SSL_CERT_FILE = sandbox.caFile;      // trust the test CA
//   await sandbox.command({ cmd: 'script', oprn: 'Foo', body: { a: 1 } });
//   const url = `wss://localhost:${sandbox.wssPort}/TASP/XCPXWS`;
//   ...
//   await sandbox.stop();
const { spawn } = require('child_process');
const path = require('path');
const readline = require('readline');

// `options.args`: extra arguments of server.js (["--gateway"] for the gateway
// mode, with "--verbose" to hear from it on stderr).
async function startSandbox(options = {}) {
  const child = spawn(process.execPath, [path.join(__dirname, 'server.js'), ...(options.args || [])], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const lines = readline.createInterface({ input: child.stdout });
  const pending = new Map();
  let nextId = 1;
  let onReady;
  const ready = new Promise((resolve, reject) => {
    onReady = resolve;
    child.once('exit', (code) => reject(new Error(`sandbox exited early (${code})`)));
  });
  lines.on('line', (line) => {
    const msg = JSON.parse(line);
    if (msg.event === 'ready') return onReady(msg);
    const waiter = pending.get(msg.id);
    if (!waiter) return;
    pending.delete(msg.id);
    if (msg.ok) waiter.resolve(msg);
    else waiter.reject(new Error(msg.error));
  });
  const info = await ready;
  return {
    ...info,
    pid: child.pid,
    // Sends one command; resolves with its answer, rejects with its error.
    command(cmd) {
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        child.stdin.write(`${JSON.stringify({ ...cmd, id })}\n`);
      });
    },
    // Closes the sandbox's stdin, which ends it.
    stop() {
      return new Promise((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once('exit', () => resolve());
        child.stdin.end();
      });
    },
  };
}

module.exports = { startSandbox };
