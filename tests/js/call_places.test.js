'use strict';
// A call never stalls, wherever a program makes it. Against the sandbox
// gateway, which answers every request at once while it pushes bursts of
// fills (100 every 3 ms) to the session, placeOrder, a query (bankRemain)
// and a conditional order (singleCondition) are made hundreds of times from
// each place where a program's input arrives (PLACES): a timer,
// setImmediate, process.nextTick and a promise continuation (each following
// fs I/O, as they do in a program), an fs callback, a net socket's "data"
// handler, an HTTP request handler, a child process's "message" handler, and
// the SDK's own fill and order callbacks; then logout() and a new login from
// each. A healthy call takes about a millisecond here, so one that takes
// over STALL_MS waited for something other than the gateway (no thread
// reading the socket), which is a fault. Meanwhile every fill pushed must arrive
// once and in order: each connection's bursts are a series of its own
// (the fill's orderNo), numbered 1, 2, ... (its filledNo); a series cut by
// a logout must have arrived as its first fills, in order. Each test's
// figures (calls, p50, max, calls over STALL_MS, per place and per call)
// are its diagnostic, and its assertion message when it fails.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { fork } = require('node:child_process');
const { performance } = require('node:perf_hooks');

const { zelan, testing, until, WATCHDOG: SHORT_WATCHDOG } = require('./helpers');
const { utcDate } = require('./gateway_frames');
const { startSandbox } = require('../../tools/sandbox/client');

// Far above a healthy call on a slow, busy machine, far below the one
// second a sleeping reader costs.
const STALL_MS = 400;
const ROUNDS = 200;          // rounds of the three calls from each place
const LOGOUT_ROUNDS = 4;     // logout() + login rounds from each place
const FILL_STRIDE = 10;      // the fill callback makes its calls on every 10th fill
const BURSTS = { count: 100, everyMs: 3 };
const DRAIN_MS = 60000;      // the longest wait for the fills already pushed
// A healthy place takes seconds; one that stalls now and then a second or
// (once seen) 29 s still ends within this, with its figures.
const WATCHDOG = { ...SHORT_WATCHDOG, timeout: 120000 };

const ORDER = {
  buySell: 'Buy', symbol: '2330', price: '580', quantity: 1000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
};
const CONDITION = {
  marketType: 'Reference', symbol: '2330', trigger: 'MatchedPrice', triggerValue: '580.5',
  comparison: 'GreaterThanOrEqual',
};

// The calls of one round, each timed on its own.
const CALLS = [
  ['placeOrder', (trader) => trader.sdk.stock.placeOrder(trader.account, ORDER)],
  ['bankRemain', (trader) => trader.sdk.accounting.bankRemain(trader.account)],
  ['singleCondition', (trader) => trader.sdk.stock.singleCondition(trader.account, utcDate(0), utcDate(30), 'Full',
    CONDITION, ORDER)],
];

// Resolves true once pred() holds, false after `ms`.
function waitFor(pred, ms) {
  return until(pred, 'the fills', ms).then(() => true, () => false);
}

// ---------------------------------------------------------------- the session

// One CoreSdk logged in to the sandbox gateway, its fills checked as they
// arrive, and hooks through which a place runs in its callbacks.
class Trader {
  constructor(sandbox, user) {
    this.sandbox = sandbox;
    this.user = user;
    this.sdk = new zelan.CoreSdk('call-places-test', 30, 2, `wss://localhost:${sandbox.wssPort}/TASP/XCPXWS`);
    this.account = null;
    this.conn = null;
    this.bursting = null;      // the series of the running bursts
    this.series = new Map();   // orderNo of a burst series -> {last, count}
    this.lastOrderFill = 0;    // the number of the last fill of an order ("F...")
    this.faults = [];
    this.onFill = null;
    this.onOrder = null;
  }

  fault(text) {
    if (this.faults.length < 20) this.faults.push(text);
  }

  takeFaults() {
    return this.faults.splice(0);
  }

  login() {
    const { personalId, password, certPath, certPass } = this.user;
    const login = this.sdk.login(personalId, password, certPath, certPass);
    this.account = login.isSuccess ? login.data.find((a) => a.accountType === 'stock') : null;
    if (login.isSuccess) {
      this.sdk.setOnFilled((err, fill) => this.filled(err, fill));
      this.sdk.innerSetOnOrder((err, result) => this.ordered(err, result));
    }
    return login;
  }

  // logout() and a new login, each timed.
  relogin(timings) {
    timings.time('logout', () => {
      const done = this.sdk.logout();
      return { isSuccess: done === true, message: `logout() returned ${done}` };
    });
    timings.time('login', () => this.login());
  }

  filled(err, fill) {
    if (err) {
      this.fault(`the fill callback got an error: ${err.message}`);
      return;
    }
    const number = Number(fill.filledNo.slice(1));
    if (fill.filledNo.startsWith('B')) {
      let series = this.series.get(fill.orderNo);
      if (!series) {
        series = { last: 0, count: 0 };
        this.series.set(fill.orderNo, series);
      }
      if (number <= series.last) {
        this.fault(`series ${fill.orderNo}: fill ${number} arrived again or out of order, after fill ${series.last}`);
      } else if (number > series.last + 1) {
        this.fault(`series ${fill.orderNo}: fills ${series.last + 1} to ${number - 1} lost ` +
          `(fill ${number} arrived after fill ${series.last})`);
      }
      series.last = number;
      series.count += 1;
    } else {
      // The fills of the orders placed: the gateway numbers them all in one
      // series, in the order it sends them.
      if (number <= this.lastOrderFill) {
        this.fault(`order fill ${fill.filledNo} arrived again or out of order, after F${this.lastOrderFill}`);
      }
      this.lastOrderFill = number;
    }
    if (this.onFill) this.onFill();
  }

  ordered(err, result) {
    if (err) this.fault(`the order callback got an error: ${err.message}`);
    else if (!result.isSuccess) this.fault(`the order callback got a failure: ${result.message}`);
    if (this.onOrder) this.onOrder();
  }

  received(series) {
    const s = this.series.get(series);
    return s ? s.count : 0;
  }

  // Starts bursts of fills on this session's connection; resolves with the
  // name of its series.
  async startBursts() {
    this.conn = (await this.sandbox.command({ cmd: 'connections' })).latest;
    const { series } = await this.sandbox.command({ cmd: 'gateway_fills', mode: 'bursts', ...BURSTS, conn: this.conn });
    this.bursting = series;
    return series;
  }

  // Stops the bursts and waits until every fill sent has arrived.
  async stopBursts() {
    const { series, sent } = await this.sandbox.command({ cmd: 'gateway_fills', mode: 'stop', conn: this.conn });
    await waitFor(() => this.received(series) >= sent, DRAIN_MS);
    const arrived = this.received(series);
    if (arrived !== sent) this.fault(`series ${series}: ${arrived} fills arrived of the ${sent} sent`);
    return { series, sent };
  }
}

// ---------------------------------------------------------------- timings

const fixed = (ms) => ms.toFixed(2);

class Timings {
  constructor() {
    this.calls = [];   // {name, ms}
    this.failed = [];  // texts
  }

  // Times fn(), which returns a result ({isSuccess, ...}).
  time(name, fn) {
    const start = performance.now();
    let result;
    try {
      result = fn();
    } catch (err) {
      result = { isSuccess: false, message: `threw ${err.message}` };
    }
    this.calls.push({ name, ms: performance.now() - start });
    if (!result || result.isSuccess !== true) {
      if (this.failed.length < 20) this.failed.push(`${name} failed: ${result && result.message}`);
    }
    return result;
  }

  static line(label, calls) {
    const ms = calls.map((c) => c.ms).sort((a, b) => a - b);
    const over = calls.filter((c) => c.ms > STALL_MS).length;
    return `${label}: ${ms.length} calls, p50 ${fixed(ms[Math.floor(ms.length / 2)] ?? 0)} ms, ` +
      `max ${fixed(ms[ms.length - 1] ?? 0)} ms, ${over} over ${STALL_MS} ms`;
  }

  // One line for the place, then one per kind of call.
  summary(place) {
    const names = [...new Set(this.calls.map((c) => c.name))];
    return [Timings.line(place, this.calls),
      ...names.map((name) => `  ${Timings.line(name, this.calls.filter((c) => c.name === name))}`)].join('\n');
  }

  problems() {
    const stalls = this.calls.filter((c) => c.ms > STALL_MS)
      .map((c) => `${c.name} took ${fixed(c.ms)} ms (call ${this.calls.indexOf(c) + 1})`);
    return [...stalls, ...this.failed];
  }
}

// The figures as a diagnostic of the test, then one assertion on all that
// went wrong.
function verdict(t, place, timings, trader) {
  const summary = timings.summary(place);
  for (const line of summary.split('\n')) t.diagnostic(line);
  const problems = [...timings.problems(), ...trader.takeFaults()];
  assert.ok(problems.length === 0, `${summary}\n${problems.join('\n')}`);
}

// ---------------------------------------------------------------- the places

// Each place runs step() in its own kind of callback, again each time
// step() returns true; run() resolves after the last. `context`: the
// trader and the peer process.

function repeat(step, schedule) {
  return new Promise((resolve) => {
    const go = () => {
      if (step()) schedule(go);
      else resolve();
    };
    schedule(go);
  });
}

// An echo server in this process: the client's "data" handler runs step()
// and writes the next byte.
function fromSocketData(step) {
  return new Promise((resolve, reject) => {
    const server = net.createServer((socket) => {
      socket.setNoDelay(true);
      socket.pipe(socket);
    });
    server.listen(0, '127.0.0.1', () => {
      const client = net.connect(server.address().port, '127.0.0.1', () => {
        client.setNoDelay(true);
        client.write('.');
      });
      client.on('data', () => {
        if (step()) {
          client.write('.');
          return;
        }
        client.destroy();
        server.close();
        resolve();
      });
      client.on('error', reject);
    });
  });
}

// An HTTP server in this process, its requests sent one after the other by
// the peer process; the handler runs step().
function fromHttpRequests(step, { peer }) {
  return new Promise((resolve, reject) => {
    const server = http.createServer((req, res) => {
      req.resume();
      res.end(step() ? 'more' : 'done');
    });
    const finish = () => {
      peer.off('message', onMessage);
      server.closeAllConnections();
      server.close();
    };
    const onMessage = (m) => {
      if (m && m.httpDone !== undefined) {
        finish();
        resolve();
      } else if (m && m.httpError !== undefined) {
        finish();
        reject(new Error(`the peer's requests failed: ${m.httpError}`));
      }
    };
    peer.on('message', onMessage);
    server.listen(0, '127.0.0.1', () => peer.send({ http: `http://127.0.0.1:${server.address().port}/` }));
  });
}

// The peer process sends back each message; its "message" handler runs
// step() and sends the next.
function fromChildMessages(step, { peer }) {
  return new Promise((resolve) => {
    const onMessage = (m) => {
      if (m !== 'round') return;
      if (step()) {
        peer.send('round');
        return;
      }
      peer.off('message', onMessage);
      resolve();
    };
    peer.on('message', onMessage);
    peer.send('round');
  });
}

// The session's fill callback runs step() on every FILL_STRIDE-th fill.
function fromFillCallback(step, { trader }) {
  return new Promise((resolve) => {
    let fills = 0;
    trader.onFill = () => {
      fills += 1;
      if (fills % FILL_STRIDE !== 0) return;
      if (!step()) {
        trader.onFill = null;
        resolve();
      }
    };
  });
}

// The session's order callback runs step() on each order report; an order
// placed from a timer brings the first report, and each round's order the
// next. Should the reports stop coming (a failed order sends none), the
// timer places another.
function fromOrderCallback(step, { trader }) {
  return new Promise((resolve) => {
    const kick = () => trader.sdk.stock.placeOrder(trader.account, ORDER);
    let steps = 0;
    let seen = 0;
    const timer = setInterval(() => {
      if (steps === seen) kick();
      seen = steps;
    }, 1000);
    trader.onOrder = () => {
      steps += 1;
      if (!step()) {
        trader.onOrder = null;
        clearInterval(timer);
        resolve();
      }
    };
    setTimeout(kick, 0);
  });
}

const PLACES = [
  { name: 'a timer', run: (step) => repeat(step, (go) => setTimeout(go, 0)) },
  { name: 'setImmediate', run: (step) => repeat(step, (go) => setImmediate(go)) },
  { name: 'process.nextTick after an fs callback',
    run: (step) => repeat(step, (go) => fs.stat(__filename, () => process.nextTick(go))) },
  { name: 'a promise continuation after fs I/O',
    run: async (step) => {
      do {
        await fs.promises.stat(__filename);
      } while (step());
    } },
  { name: 'an fs.stat callback', run: (step) => repeat(step, (go) => fs.stat(__filename, go)) },
  { name: "a net socket's data handler", run: fromSocketData },
  { name: 'an HTTP request handler', run: fromHttpRequests },
  { name: "a child process's message handler", run: fromChildMessages },
  { name: "the SDK's fill callback", run: fromFillCallback },
  { name: "the SDK's order callback", run: fromOrderCallback },
];

// ---------------------------------------------------------------- the tests

let sandbox;
let trader;
let peer;

// The session's logs (every fill is logged) go to a directory of this run's
// own, removed at the end, rather than to the checkout's ./log.
const logHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-call-places-'));

test.before(async () => {
  process.chdir(logHome);
  // A new login's connection settles for 500 ms before its first request;
  // here it goes at once, so that a login is timed as a call is.
  testing.setConnectorTimings(null, 0);
  sandbox = await startSandbox({ args: ['--gateway'] });
  process.env.SSL_CERT_FILE = sandbox.caFile;
  const { user } = await sandbox.command({ cmd: 'gateway_user' });
  peer = fork(path.join(__dirname, 'call_places_peer.js'), { stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
  trader = new Trader(sandbox, user);
  const login = trader.login();
  assert.strictEqual(login.isSuccess, true, login.message);
  // In the first second or so of a session under bursts its reading can
  // fall behind them (seen on a busy machine), and a call then waits
  // behind a backlog of fills for hundreds of ms. The places are measured
  // on a session past that.
  await trader.startBursts();
  await PLACES[0].run(() => {
    for (const [, call] of CALLS) call(trader);
    return trader.received(trader.bursting) < 30000;
  }, { trader, peer });
  await trader.stopBursts();
  assert.deepStrictEqual(trader.takeFaults(), []);
});

test.after(async () => {
  if (trader) {
    trader.sdk.logout();
    trader.sdk.shutdown();
  }
  if (peer && peer.connected) {
    const exited = new Promise((resolve) => peer.once('exit', resolve));
    peer.send('end');
    await exited;
  }
  if (sandbox) await sandbox.stop();
  try {
    fs.rmSync(logHome, { recursive: true, force: true });
  } catch {
    // A system that keeps open files from removal keeps the directory.
  }
});

for (const place of PLACES) {
  test(`calls from ${place.name} never stall; every fill arrives once, in order`, WATCHDOG, async (t) => {
    const timings = new Timings();
    await trader.startBursts();
    let rounds = 0;
    await place.run(() => {
      for (const [name, call] of CALLS) timings.time(name, () => call(trader));
      rounds += 1;
      return rounds < ROUNDS;
    }, { trader, peer });
    await trader.stopBursts();
    verdict(t, place.name, timings, trader);
  });
}

for (const place of PLACES) {
  test(`logout() from ${place.name} and a new login never stall; fills arrive once, in order`, WATCHDOG, async (t) => {
    const timings = new Timings();
    for (let round = 0; round < LOGOUT_ROUNDS && trader.account; round += 1) {
      // Logged out mid-burst: the series ends with the connection, whatever
      // of it arrived before must be its first fills, in order.
      const series = await trader.startBursts();
      if (!(await waitFor(() => trader.received(series) >= 300, DRAIN_MS))) {
        trader.fault(`series ${series}: ${trader.received(series)} fills arrived in ${DRAIN_MS} ms`);
      }
      await place.run(() => {
        trader.relogin(timings);
        return false;
      }, { trader, peer });
    }
    verdict(t, place.name, timings, trader);
  });
}
