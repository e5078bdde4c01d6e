'use strict';
// The plain JavaScript client of the verdict rows (bench/paced.js): what a
// user would write instead of taking the addon, on the `ws` package. Its
// own process, so that its CPU time is its own. It logs in by replaying the
// SDK's DMA login request (as the floor client does), then sends the SDK's
// own order request text, a fresh request identifier put in for each
// (bench/floor.js splitRequest), waits for the reply carrying that
// identifier and parses it (a gateway text is its header object followed by
// its body object). Orders are paced as a trader's program paces them: a
// timer between one reply and the next order, the event loop idle
// meanwhile.
//
// Parent side: startJsClient(...) -> {pid, paced(count, {gapUs, lead}), stop()}.
// Child side (this file run by fork): one {type: "start", ...} message, then
// {type: "paced", id, count, gapUs, lead} jobs, each answered with
// {type: "done", id, ok, result | error}.
const { fork } = require('child_process');
const fs = require('fs');
const { pacedRun } = require('./paced_loop');

// ---------------------------------------------------------------- parent side

// Starts the client logged in to `url` with `loginText` (the SDK's DMA login
// request), ready to send `order` ({prefix, suffix, body}: the SDK's order
// request split around its identifier).
async function startJsClient({ url, caFile, loginText, loginId, order }) {
  const child = fork(__filename, [], { stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
  const waiting = new Map();
  let nextId = 1;
  let ended = null;
  child.on('message', (msg) => {
    const w = msg && waiting.get(msg.id);
    if (!w) return;
    waiting.delete(msg.id);
    if (msg.ok) w.resolve(msg.result);
    else w.reject(new Error(`the JS client: ${msg.error}`));
  });
  child.on('exit', (code, signal) => {
    ended = new Error(`the JS client ended (${signal || code})`);
    for (const w of waiting.values()) w.reject(ended);
    waiting.clear();
  });
  const ask = (msg) => new Promise((resolve, reject) => {
    if (ended) {
      reject(ended);
      return;
    }
    const id = nextId++;
    waiting.set(id, { resolve, reject });
    child.send({ ...msg, id });
  });
  try {
    await ask({ type: 'start', url, caFile, loginText, loginId, order });
  } catch (e) {
    child.kill();
    throw e;
  }
  return {
    pid: child.pid,
    // `lead` orders not counted, then `count`, each followed by a timer of
    // `gapUs` (0: back to back): {samples (µs), cpuUs, wallUs} over the
    // counted orders and their timers.
    paced(count, { gapUs = 0, lead = 0 } = {}) {
      return ask({ type: 'paced', count, gapUs, lead });
    },
    stop() {
      if (ended) return Promise.resolve();
      return new Promise((resolve) => {
        child.once('exit', () => resolve());
        child.disconnect();
      });
    },
  };
}

// ---------------------------------------------------------------- child side

// The failure text of a reply whose status block reports one, else "".
function failureOf(body) {
  const status = body.TAStatus;
  if (!status) return '';
  const bad = (status.code !== undefined && status.code !== 0) || (status.erro !== undefined && status.erro !== '0');
  return bad ? status.cause || 'failure' : '';
}

function serve() {
  const WebSocket = require('ws');
  let ws = null;
  let awaited = null;  // {id, resolve, reject}
  let order = null;
  let nextOrder = 0;

  // Sends `text` and resolves with the reply carrying `id`, parsed.
  const call = (text, id) => new Promise((resolve, reject) => {
    awaited = { id, resolve, reject };
    ws.send(text);
  });

  const onMessage = (data) => {
    if (!awaited) return;
    const text = data.toString();
    const end = text.indexOf('}') + 1;
    let header;
    try {
      header = JSON.parse(text.slice(0, end));
    } catch (e) {
      return;  // not a gateway text
    }
    if (header._requestID !== awaited.id) return;
    const w = awaited;
    awaited = null;
    try {
      w.resolve({ header, body: JSON.parse(text.slice(end)) });
    } catch (e) {
      w.reject(e);
    }
  };

  const jobs = {
    async start(msg) {
      order = msg.order;
      ws = new WebSocket(msg.url, { ca: fs.readFileSync(msg.caFile), perMessageDeflate: false });
      ws.on('message', onMessage);
      ws.on('close', () => {
        if (awaited) awaited.reject(new Error('the gateway closed the connection'));
        awaited = null;
      });
      await new Promise((resolve, reject) => {
        ws.once('open', resolve);
        ws.once('error', reject);
      });
      ws.on('error', () => {});  // shows as the close
      const reply = await call(msg.loginText, msg.loginId);
      const failed = failureOf(reply.body);
      if (failed) throw new Error(`login: ${failed}`);
      return {};
    },

    paced({ count, gapUs, lead }) {
      return pacedRun({ count, gapUs, lead }, async () => {
        const id = `J${nextOrder++}`;
        const reply = await call(order.prefix + id + order.suffix + order.body, id);
        const failed = failureOf(reply.body);
        if (failed || !reply.body.XBFTXORD) throw new Error(`order: ${failed || 'no order record'}`);
      });
    },
  };

  // One job at a time, in the order asked.
  let queue = Promise.resolve();
  process.on('message', (msg) => {
    queue = queue.then(async () => {
      try {
        const job = jobs[msg.type];
        if (!job) throw new Error(`unknown job ${msg.type}`);
        process.send({ id: msg.id, ok: true, result: await job(msg) });
      } catch (e) {
        process.send({ id: msg.id, ok: false, error: e.message });
      }
    });
  });
  process.on('disconnect', () => {
    if (ws) ws.terminate();
    process.exit(0);
  });
}

if (require.main === module) serve();

module.exports = { startJsClient, failureOf };
