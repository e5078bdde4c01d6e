'use strict';
// The floor of the order round trip: a plain WebSocket client (the `ws`
// package) that logs in by hand and then sends the same signed stock order
// request to the same sandbox gateway, one at a time, timing each request
// until its reply has arrived and been parsed. The body is signed once: the
// floor leaves out the per-order signature, which is measured on its own.
const fs = require('fs');
const WebSocket = require('ws');
const wire = require('./wire');

function connect(url, caFile) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(url, { ca: fs.readFileSync(caFile), perMessageDeflate: false });
    ws.once('open', () => resolve(ws));
    ws.once('error', reject);
  });
}

// A request/reply channel over one socket: call(header, body) resolves with
// the parsed reply whose "_requestID" matches.
function channel(ws) {
  const waiting = new Map();
  let next = 0;
  ws.on('message', (data, isBinary) => {
    if (isBinary) return;
    const reply = wire.parseFrame(data.toString('utf8'));
    const id = reply.header._requestID;
    const resolve = id !== undefined && waiting.get(id);
    if (resolve) {
      waiting.delete(id);
      resolve(reply);
    }
  });
  return {
    // Sends a request whose body text is already made.
    callText(oprn, intf, bodyText) {
      const id = String(next++);
      const header = { _oprn: oprn, _requestID: id };
      if (intf) header._intf = intf;
      return new Promise((resolve) => {
        waiting.set(id, resolve);
        ws.send(JSON.stringify(header) + bodyText);
      });
    },
    call(oprn, intf, body) {
      return this.callText(oprn, intf, JSON.stringify(Object.fromEntries(Object.entries(body).sort())));
    },
  };
}

function failed(reply) {
  const s = reply.body && reply.body.TAStatus;
  return s && (s.code !== 0 || (s.erro ?? '0') !== '0') ? (s.cause ?? 'failure') : null;
}

// Logs in, then times `count` orders after `warmup` untimed ones.
// Returns the round trips in microseconds.
async function measureFloor({ url, caFile, user, key, order, count, warmup }) {
  const ws = await connect(url, caFile);
  try {
    const rpc = channel(ws);
    let reply = await rpc.call('AthMFAAUTHN', null, wire.loginPhaseOne(user, 'bench-floor'));
    if (failed(reply)) throw new Error(`floor login (password): ${failed(reply)}`);
    reply = await rpc.call('AthMFAAUTHN', null, wire.loginPhaseTwo(user, key));
    if (failed(reply)) throw new Error(`floor login (certificate): ${failed(reply)}`);
    const account = reply.body.XPPPARTYS.XPPPARTYS.find((a) => a.domn === 1);
    const body = wire.signBody(wire.stockOrderBody({ branchNo: String(account.comp), account: account.ptid }, order),
      key, user.serial);
    const bodyText = JSON.stringify(Object.fromEntries(Object.entries(body).sort()));
    const samples = [];
    for (let i = 0; i < warmup + count; i++) {
      const started = process.hrtime.bigint();
      reply = await rpc.callText('SetXBFTXOrd', 'ICPXBF', bodyText);
      const elapsed = Number(process.hrtime.bigint() - started) / 1e3;
      if (failed(reply) || !reply.body.XBFTXORD) throw new Error(`floor order: ${failed(reply) || 'no order record'}`);
      if (i >= warmup) samples.push(elapsed);
    }
    return samples;
  } finally {
    ws.terminate();
  }
}

module.exports = { measureFloor };
