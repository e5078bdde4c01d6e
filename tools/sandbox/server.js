#!/usr/bin/env node
'use strict';
// The sandbox gateway: a scriptable WebSocket server for tests.
//
// One process serves three listeners on 127.0.0.1, each on an ephemeral port:
//   wss        TLS with a certificate for "localhost" signed by the test CA
//   ws         plain TCP
//   untrusted  TLS with a certificate for "localhost" signed by a CA nobody trusts
// and prints one ready line on stdout:
//   {"event":"ready","wssPort":N,"wsPort":N,"untrustedPort":N,"caFile":"..."}
//
// It is driven by JSON commands, one per line on stdin; each command may carry
// an "id", and gets exactly one answer line on stdout:
//   {"id":...,"ok":true,...} or {"id":...,"ok":false,"error":"..."}
// It records every handshake request and every frame it receives, answers
// requests by script, and pushes, closes, drops, resets and stalls on command
// (see COMMANDS below). It ends by itself when its stdin closes.
//
// Started with --gateway it also answers, after the scripts, the methods of a
// plausible trading gateway (gateway_script.js: logins, stock orders, cancels,
// queries, pushed order reports and fills) and takes the gateway_* commands;
// --verbose makes the gateway tell on stderr what it does.
const http = require('http');
const https = require('https');
const readline = require('readline');
const { WebSocketServer } = require('ws');
const { ensureCerts } = require('./certs');

const certs = ensureCerts();
const gateway = process.argv.includes('--gateway')
  ? require('./gateway_script').createGateway({ verbose: process.argv.includes('--verbose') })
  : null;

const state = {
  handshakes: [],        // {conn, t, listener, requestLine, headers: [[name, value], ...]}
  frames: [],            // {conn, t, type: text|binary|ping|pong|close|reset, data?, code?, reason?, bytes?}
  scripts: new Map(),    // _oprn -> {header, body | bodyText, binary, delayMs, noReply}
  answerPings: true,
  greeting: null,        // a text sent the moment a connection opens
  handshakeAnswers: [],  // queued non-101 answers: {status, headers, count}
  clients: new Map(),    // conn -> ws
  closed: [],            // conns whose TCP connection ended
  latest: 0,
  nextConn: 1,
  waiters: [],
  httpRequests: [],      // {listener, method, url, headers, body}
  httpReply: null,       // {status, body}: the answer to plain HTTP requests
};

// ---------------------------------------------------------------- requests

// Splits "header JSON immediately followed by body JSON" at the end of the
// first value. Returns null when the text is not two JSON values.
function splitFrame(text) {
  let depth = 0;
  let inString = false;
  let escaped = false;
  let start = -1;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (start < 0) {
      if (/\s/.test(c)) continue;
      start = i;
    }
    if (inString) {
      if (escaped) escaped = false;
      else if (c === '\\') escaped = true;
      else if (c === '"') inString = false;
      continue;
    }
    if (c === '"') inString = true;
    else if (c === '{' || c === '[') depth++;
    else if (c === '}' || c === ']') {
      depth--;
      if (depth === 0) {
        try {
          return { header: JSON.parse(text.slice(start, i + 1)), body: JSON.parse(text.slice(i + 1)) };
        } catch (e) {
          return null;
        }
      }
    }
  }
  return null;
}

function answerRequest(ws, text) {
  const parts = splitFrame(text);
  if (!parts || typeof parts.header !== 'object' || parts.header === null) return;
  const script = state.scripts.get(parts.header._oprn);
  if (!script && gateway) {
    gateway.handle(ws, parts.header, parts.body, text);
    return;
  }
  if (!script || script.noReply) return;
  const header = { ...(script.header || {}), _requestID: parts.header._requestID };
  const body = script.bodyText !== undefined ? script.bodyText : JSON.stringify(script.body ?? {});
  const reply = JSON.stringify(header) + body;
  const send = () => {
    if (ws.readyState === ws.OPEN) ws.send(script.binary ? Buffer.from(reply) : reply, { binary: !!script.binary });
  };
  if (script.delayMs) setTimeout(send, script.delayMs);
  else send();
}

// ---------------------------------------------------------------- recording

function record(list, entry) {
  if (typeof entry === 'object') entry.t = Date.now();  // arrival time, ms since the epoch
  list.push(entry);
  checkWaiters();
}

function matches(entry, filter) {
  return Object.entries(filter || {}).every(([k, v]) => entry[k] === v);
}

function listFor(kind) {
  if (kind === 'frames') return state.frames;
  if (kind === 'handshakes') return state.handshakes;
  if (kind === 'closed') return state.closed.map((conn) => ({ conn }));
  throw new Error(`unknown record kind ${kind}`);
}

function checkWaiters() {
  state.waiters = state.waiters.filter((w) => {
    const found = listFor(w.kind).filter((e) => matches(e, w.filter));
    if (found.length < w.count) return true;
    clearTimeout(w.timer);
    w.resolve({ records: found });
    return false;
  });
}

// ---------------------------------------------------------------- connections

function onConnection(ws, conn) {
  state.clients.set(conn, ws);
  state.latest = conn;
  if (state.greeting !== null) ws.send(state.greeting);
  ws.on('message', (data, isBinary) => {
    const text = data.toString('utf8');
    record(state.frames, isBinary ? { conn, type: 'binary', data: data.toString('hex') } : { conn, type: 'text', data: text });
    if (!isBinary) answerRequest(ws, text);
  });
  ws.on('ping', (data) => {
    record(state.frames, { conn, type: 'ping', data: data.toString('hex') });
    if (state.answerPings) ws.pong(data);
  });
  ws.on('pong', (data) => record(state.frames, { conn, type: 'pong', data: data.toString('hex') }));
  ws.on('close', (code, reason) => {
    state.clients.delete(conn);
  });
  ws.on('error', () => {});
  // The Close frame as received (code 1005 means "no status code").
  ws._receiver.on('conclude', (code, reason) => {
    record(state.frames, { conn, type: 'close', code, reason: reason.toString('utf8') });
  });
  ws._socket.on('close', () => record(state.closed, conn));
}

const wsServer = new WebSocketServer({ noServer: true, autoPong: false, maxPayload: 256 * 1024 * 1024 });

function onUpgrade(listener) {
  return (req, socket, head) => {
    const conn = state.nextConn++;
    const headers = [];
    for (let i = 0; i < req.rawHeaders.length; i += 2) headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
    record(state.handshakes, { conn, listener, requestLine: `${req.method} ${req.url} HTTP/${req.httpVersion}`, headers });
    const answer = state.handshakeAnswers[0];
    if (answer) {
      if (answer.count > 0 && --answer.count === 0) state.handshakeAnswers.shift();
      let text = `HTTP/1.1 ${answer.status} Sandbox\r\n`;
      for (const [k, v] of Object.entries(answer.headers || {})) text += `${k}: ${v}\r\n`;
      text += 'Content-Length: 0\r\nConnection: close\r\n\r\n';
      socket.end(text);
      return;
    }
    // With a greeting, the 101 answer and the first frame leave in one write.
    if (state.greeting !== null) socket.cork();
    wsServer.handleUpgrade(req, socket, head, (ws) => {
      onConnection(ws, conn);
      if (state.greeting !== null) process.nextTick(() => socket.uncork());
    });
  };
}

// Plain HTTP requests (the market-data token exchange posts here): recorded,
// and answered with the scripted reply ({"cmd":"http_reply"}), else 404.
function onRequest(listener) {
  return (req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks).toString('utf8');
      record(state.httpRequests, { listener, method: req.method, url: req.url, headers: req.headers, body });
      const answer = state.httpReply || { status: 404, body: '' };
      res.writeHead(answer.status, { 'Content-Type': 'application/json' });
      res.end(answer.body);
    });
  };
}

function listen(server, listener) {
  server.on('upgrade', onUpgrade(listener));
  server.on('request', onRequest(listener));
  server.on('clientError', (err, socket) => socket.destroy());
  server.on('tlsClientError', () => {});
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

// ---------------------------------------------------------------- commands

function client(cmd) {
  const conn = cmd.conn ?? state.latest;
  const ws = state.clients.get(conn);
  if (!ws) throw new Error(`no open connection ${conn}`);
  return ws;
}

const COMMANDS = {
  // {"cmd":"http_reply","status":200,"body":"..."}: how plain HTTP requests are answered.
  http_reply: (cmd) => { state.httpReply = { status: cmd.status ?? 200, body: cmd.body ?? '' }; return {}; },
  // {"cmd":"http_requests"} -> {"requests":[...]}: the plain HTTP requests received.
  http_requests: () => ({ requests: state.httpRequests }),
  // {"cmd":"records"} -> {"handshakes":[...],"frames":[...],"closed":[...]}
  records: () => ({ handshakes: state.handshakes, frames: state.frames, closed: state.closed }),
  // {"cmd":"clear"}: forget what was recorded.
  clear: () => { state.handshakes = []; state.frames = []; state.closed = []; return {}; },
  // {"cmd":"wait","kind":"frames|handshakes|closed","count":N,"filter":{"type":"ping"},"timeoutMs":M}
  // -> {"records":[...]} once N matching records exist; an error after M ms.
  wait: (cmd) => new Promise((resolve, reject) => {
    const w = { kind: cmd.kind, count: cmd.count ?? 1, filter: cmd.filter, resolve };
    listFor(w.kind);
    w.timer = setTimeout(() => {
      state.waiters = state.waiters.filter((x) => x !== w);
      reject(new Error(`timed out waiting for ${w.count} ${w.kind} matching ${JSON.stringify(w.filter || {})}`));
    }, cmd.timeoutMs ?? 10000);
    state.waiters.push(w);
    checkWaiters();
  }),
  // {"cmd":"script","oprn":"X","header":{...},"body":{...}|"bodyText":"...","binary":b,"delayMs":n,"noReply":b}
  // Requests whose header's "_oprn" is X are answered with the header (plus
  // the request's "_requestID") immediately followed by the body.
  script: (cmd) => { state.scripts.set(cmd.oprn, cmd); return {}; },
  // {"cmd":"set","answerPings":false,"greeting":"text"|null}
  set: (cmd) => {
    if ('answerPings' in cmd) state.answerPings = !!cmd.answerPings;
    if ('greeting' in cmd) state.greeting = cmd.greeting;
    return {};
  },
  // {"cmd":"push","text":"...","binary":b,"conn":n}: one Text (or Binary) frame.
  push: (cmd) => { client(cmd).send(cmd.binary ? Buffer.from(cmd.text, 'utf8') : cmd.text, { binary: !!cmd.binary }); return {}; },
  // {"cmd":"push_hex","hex":"...","conn":n}: one Binary frame with these bytes.
  push_hex: (cmd) => { client(cmd).send(Buffer.from(cmd.hex, 'hex'), { binary: true }); return {}; },
  // {"cmd":"fragments","parts":["a","b"],"binary":b}: one message in several frames.
  fragments: (cmd) => {
    const ws = client(cmd);
    cmd.parts.forEach((p, i) => ws.send(p, { binary: !!cmd.binary, fin: i === cmd.parts.length - 1 }));
    return {};
  },
  // {"cmd":"ping","hex":"..."}: a Ping from the server.
  ping: (cmd) => { client(cmd).ping(Buffer.from(cmd.hex || '', 'hex')); return {}; },
  // {"cmd":"raw","hex":"..."}: bytes written as they are (bad frames).
  raw: (cmd) => { client(cmd)._socket.write(Buffer.from(cmd.hex, 'hex')); return {}; },
  // {"cmd":"close","code":n,"reason":"..."}: a Close frame (no code when absent).
  close: (cmd) => { client(cmd).close(cmd.code, cmd.reason); return {}; },
  // {"cmd":"terminate"}: drop the TCP connection without a Close frame.
  terminate: (cmd) => { client(cmd).terminate(); return {}; },
  // {"cmd":"reset","afterBytes":N}: end the TCP connection with a reset (RST)
  // instead of a close, once N more bytes have come from it (at once
  // without N), the chunk that reaches N read first; the reset is recorded
  // as a frame {type: "reset", bytes: how many had come since the command}.
  reset: (cmd) => {
    const ws = client(cmd);
    const conn = cmd.conn ?? state.latest;
    // Under TLS the TCP socket is the TLS socket's parent.
    const tcp = ws._socket._parent || ws._socket;
    const after = cmd.afterBytes ?? 0;
    let bytes = 0;
    const reset = () => {
      ws._socket.off('data', count);
      record(state.frames, { conn, type: 'reset', bytes });
      tcp.resetAndDestroy();
    };
    // Added after the WebSocket's own listener: a chunk is read (and a
    // whole message in it recorded) before the reset.
    const count = (chunk) => {
      bytes += chunk.length;
      if (bytes >= after) reset();
    };
    if (after <= 0) reset();
    else ws._socket.on('data', count);
    return {};
  },
  // {"cmd":"stall"}: stop reading from the connection (our Close and later
  // frames go unanswered; the client's writes eventually find a full socket).
  stall: (cmd) => { client(cmd)._socket.pause(); return {}; },
  // {"cmd":"handshake_answer","status":302,"headers":{"Location":"..."},"count":N}
  // The next N handshakes (all of them when N is -1) get this answer instead of 101.
  handshake_answer: (cmd) => {
    state.handshakeAnswers.push({ status: cmd.status, headers: cmd.headers, count: cmd.count ?? 1 });
    return {};
  },
  // {"cmd":"connections"} -> {"open":[conn,...],"latest":n}
  connections: () => ({ open: [...state.clients.keys()], latest: state.latest }),
};

// Gateway mode: the gateway's own commands (gateway_user, gateway_set, gateway_fills,
// gateway_last_request).
if (gateway) {
  for (const [name, fn] of Object.entries(gateway.commands)) COMMANDS[name] = (cmd) => fn(cmd, client);
}

async function handleLine(line) {
  if (!line.trim()) return;
  let cmd;
  try {
    cmd = JSON.parse(line);
  } catch (e) {
    process.stdout.write(`${JSON.stringify({ ok: false, error: `bad command line: ${e.message}` })}\n`);
    return;
  }
  const id = cmd.id ?? null;
  try {
    const fn = COMMANDS[cmd.cmd];
    if (!fn) throw new Error(`unknown command ${cmd.cmd}`);
    const result = await fn(cmd);
    process.stdout.write(`${JSON.stringify({ id, ok: true, ...result })}\n`);
  } catch (e) {
    process.stdout.write(`${JSON.stringify({ id, ok: false, error: e.message })}\n`);
  }
}

async function main() {
  const wssPort = await listen(https.createServer(certs.server), 'wss');
  const wsPort = await listen(http.createServer(), 'ws');
  const untrustedPort = await listen(https.createServer(certs.rogue), 'untrusted');
  const rl = readline.createInterface({ input: process.stdin });
  rl.on('line', (line) => { handleLine(line); });
  rl.on('close', () => process.exit(0));
  const ready = { event: 'ready', wssPort, wsPort, untrustedPort, caFile: certs.caFile };
  if (gateway) ready.gateway = true;
  process.stdout.write(`${JSON.stringify(ready)}\n`);
}

main().catch((e) => {
  process.stderr.write(`sandbox failed to start: ${e.stack || e}\n`);
  process.exit(1);
});
