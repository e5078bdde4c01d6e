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
// The same file serves as the reference receiver of the fill stream: a
// client connected to the sandbox without logging in (the sandbox pushes
// its paced fills to any connection it is given), which parses every text
// as a user would and notes when each fill reached its handler.
//
// Parent side: startJsClient(...) -> {pid, paced(count, {gapUs, lead}), stop()};
// startJsFillReader(...) -> {pid, conn, pacedFills({count, warmup, intervalUs}), stop()}.
// Child side (this file run by fork): one {type: "start", ...} or
// {type: "connect", ...} message, then jobs ({type: "paced", ...}, or
// "listen" and "collect" around a stream), each answered with
// {type: "done", id, ok, result | error}.
const { fork } = require('child_process');
const fs = require('fs');
const { pacedRun } = require('./paced_loop');

// ---------------------------------------------------------------- parent side

// Forks this file as a client process: {pid, ask(msg) -> its result,
// stop()}. A job the child fails, or the child's end, rejects the ask.
function forkClient() {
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
  return {
    pid: child.pid,
    ask: (msg) => new Promise((resolve, reject) => {
      if (ended) {
        reject(ended);
        return;
      }
      const id = nextId++;
      waiting.set(id, { resolve, reject });
      child.send({ ...msg, id });
    }),
    stop() {
      if (ended) return Promise.resolve();
      return new Promise((resolve) => {
        child.once('exit', () => resolve());
        child.disconnect();
      });
    },
    kill: () => child.kill(),
  };
}

// Starts the client logged in to `url` with `loginText` (the SDK's DMA login
// request), ready to send `order` ({prefix, suffix, body}: the SDK's order
// request split around its identifier).
async function startJsClient({ url, caFile, loginText, loginId, order }) {
  const client = forkClient();
  try {
    await client.ask({ type: 'start', url, caFile, loginText, loginId, order });
  } catch (e) {
    client.kill();
    throw e;
  }
  return {
    pid: client.pid,
    // `lead` orders not counted, then `count`, each followed by a timer of
    // `gapUs` (0: back to back): {samples (µs), cpuUs, wallUs} over the
    // counted orders and their timers.
    paced(count, { gapUs = 0, lead = 0 } = {}) {
      return client.ask({ type: 'paced', count, gapUs, lead });
    },
    stop: () => client.stop(),
  };
}

// Starts a client connected to the sandbox's gateway at `url`, not logged
// in; `conn` is its connection there (the newest one: the caller opens no
// other meanwhile).
async function startJsFillReader({ url, caFile, sandbox }) {
  const client = forkClient();
  let conn;
  try {
    await client.ask({ type: 'connect', url, caFile });
    ({ latest: conn } = await sandbox.command({ cmd: 'connections' }));
  } catch (e) {
    client.kill();
    throw e;
  }
  return {
    pid: client.pid,
    conn,
    // `warmup` + `count` fills from the sandbox, one per `intervalUs`, the
    // sandbox asleep between them: each measured fill's latency from the end
    // of the sandbox's write to the client's handler (µs), and the client's
    // CPU time (all its threads) and wall time from the first measured fill
    // to the sandbox's answer after the last. The warm-up fills are only
    // checked for arrival.
    async pacedFills({ count, warmup = 0, intervalUs = 1000 }) {
      const total = warmup + count;
      await client.ask({ type: 'listen', total, warmup });
      const answer = await sandbox.command({ cmd: 'gateway_fills', mode: 'paced', count: total, intervalUs, conn,
        sleeping: true });
      const got = await client.ask({ type: 'collect' });
      return { ...fillLatencies(answer, got.arrived, warmup), sent: Math.max(0, answer.sent - warmup),
        strays: got.strays, errors: got.errors, cpuUs: got.cpuUs, wallUs: got.wallUs };
    },
    stop: () => client.stop(),
  };
}

// The measured fills' latencies (µs) from the sandbox's answer (`writtenNs`
// per fill, in order) and the arrivals (`arrived[n]`: ns as decimal text, or
// null), fills 1 to `warmup` left out: {latencyUs, delivered, warmupDelivered}.
function fillLatencies(answer, arrived, warmup) {
  const latencyUs = [];
  let warmupDelivered = 0;
  for (let n = 1; n <= answer.writtenNs.length; n++) {
    if (arrived[n] === null || arrived[n] === undefined) continue;
    if (n <= warmup) {
      warmupDelivered += 1;
      continue;
    }
    latencyUs.push(Number(BigInt(arrived[n]) - BigInt(answer.writtenNs[n - 1])) / 1e3);
  }
  return { latencyUs, delivered: latencyUs.length, warmupDelivered };
}

// ---------------------------------------------------------------- child side

// The failure text of a reply whose status block reports one, else "".
function failureOf(body) {
  const status = body.TAStatus;
  if (!status) return '';
  const bad = (status.code !== undefined && status.code !== 0) || (status.erro !== undefined && status.erro !== '0');
  return bad ? status.cause || 'failure' : '';
}

// A gateway text split into its header object and its body object, both
// parsed; throws where it is no such text. (The header is a flat object.)
function parseText(text) {
  const end = text.indexOf('}') + 1;
  return { header: JSON.parse(text.slice(0, end)), body: JSON.parse(text.slice(end)) };
}

// Opens a connection to `url` trusting the CA in `caFile`; resolves once open.
async function connect(WebSocket, { url, caFile }) {
  const ws = new WebSocket(url, { ca: fs.readFileSync(caFile), perMessageDeflate: false });
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  ws.on('error', () => {});  // shows as the close
  return ws;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function serve() {
  const WebSocket = require('ws');
  let ws = null;
  let awaited = null;  // {id, resolve, reject}
  let order = null;
  let nextOrder = 0;
  // The stream being received: {total, warmup, arrived (ns by fill number),
  // delivered, strays, errors, cpu0, wall0}; null outside one.
  let stream = null;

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

  const startCpu = (s) => {
    s.cpu0 = process.cpuUsage();
    s.wall0 = process.hrtime.bigint();
  };

  // A fill of the stream: its number is the digits after the "B" of its
  // "fxse" ("B00000012" -> 12).
  const onFillText = (data) => {
    const now = process.hrtime.bigint();
    const s = stream;
    if (!s) return;
    let body;
    try {
      ({ body } = parseText(data.toString()));
    } catch (e) {
      s.errors += 1;
      return;
    }
    const n = typeof body.fxse === 'string' && body.fxse[0] === 'B' ? Number(body.fxse.slice(1)) || 0 : 0;
    if (n < 1 || n > s.total || s.arrived[n] !== undefined) {
      s.strays += 1;
      return;
    }
    s.arrived[n] = now;
    s.delivered += 1;
    if (n === s.warmup && s.cpu0 === null) startCpu(s);
  };

  const jobs = {
    async start(msg) {
      order = msg.order;
      ws = await connect(WebSocket, msg);
      ws.on('message', onMessage);
      ws.on('close', () => {
        if (awaited) awaited.reject(new Error('the gateway closed the connection'));
        awaited = null;
      });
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

    // The fill stream's receiver: connected, no login.
    async connect(msg) {
      ws = await connect(WebSocket, msg);
      ws.on('message', onFillText);
      return {};
    },

    // Fills 1 to `total` are to come; the CPU time counts from fill
    // `warmup` (from now without warm-up fills).
    listen({ total, warmup }) {
      stream = { total, warmup, arrived: new Array(total + 1), delivered: 0, strays: 0, errors: 0, cpu0: null, wall0: 0n };
      if (warmup === 0) startCpu(stream);
      return {};
    },

    // The sandbox has sent the stream: the CPU and wall time since the
    // first measured fill, then, once all fills are in (or none came for
    // 3 s), their arrivals ({arrived[n]: ns as decimal text, or null}).
    async collect() {
      const s = stream;
      if (!s) throw new Error('no stream is being received');
      const cpu = s.cpu0 ? process.cpuUsage(s.cpu0) : null;
      const wallUs = s.cpu0 ? Number(process.hrtime.bigint() - s.wall0) / 1e3 : 0;
      let seen = s.delivered;
      let changed = Date.now();
      while (s.delivered < s.total && Date.now() - changed <= 3000) {
        await sleep(20);
        if (s.delivered !== seen) {
          seen = s.delivered;
          changed = Date.now();
        }
      }
      stream = null;
      return { arrived: Array.from(s.arrived, (t) => (t === undefined ? null : String(t))), strays: s.strays,
        errors: s.errors, cpuUs: cpu ? cpu.user + cpu.system : null, wallUs };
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

module.exports = { startJsClient, startJsFillReader, fillLatencies, failureOf };
