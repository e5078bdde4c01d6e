'use strict';
// What nothing outside a call may do to a session: silence its callbacks
// (a CoreSdk collected while its Stock is still in use), hold a call up for
// ever (a request the gateway never answers), or pile up threads and
// sockets (sessions logged out, or dropped, by the hundred). Also the
// bounded echo of a hostile reply value and the one clock every "today"
// and "now" of the session reads.
const test = require('node:test');
const assert = require('node:assert');
const { execFile } = require('node:child_process');
const path = require('node:path');

const { startSandbox } = require('../../tools/sandbox/client');
const { zelan, testing, until } = require('./helpers');

const {
  CERT_FILE, CERT_PASS, PERSONAL_ID, ACCOUNT, PARTY, ORDER, ORDER_REPLY,
} = require('./session_lifetime_child');

const TIMEOUT_TEXT = 'The event waited for never came';
const linux = process.platform === 'linux';

// Runs session_lifetime_child.js and resolves to the JSON it prints.
function runChild(args, nodeArgs = []) {
  const child = path.join(__dirname, 'session_lifetime_child.js');
  return new Promise((resolve, reject) => {
    execFile(process.execPath, [...nodeArgs, child, ...args], { timeout: 170000, maxBuffer: 1 << 20 },
      (error, stdout, stderr) => {
        if (error) return reject(new Error(`${error.message}\n${stderr}`));
        const lines = stdout.trim().split('\n');
        resolve(JSON.parse(lines[lines.length - 1]));
      });
  });
}

let sandbox;
let url;
const script = (oprn, body, extra = {}) =>
  sandbox.command({ cmd: 'script', oprn, header: { Z: 0, _code: 0 }, body, ...extra });

test.before(async () => {
  sandbox = await startSandbox();
  url = `ws://127.0.0.1:${sandbox.wsPort}/TASP/XCPXWS`;
  await script('AthMFAAUTHN', { XPSAUTHN: { ptid: PERSONAL_ID }, XPPPARTYS: { XPPPARTYS: [PARTY] } });
  await script('GetNFOMacomExt', { TAStatus: { date: '', time: '', code: 1, count: 0, cause: 'none', erro: '1' } });
});
test.after(async () => {
  testing.setConnectorTimings(null, null);
  testing.pinClock(null);
  await sandbox.stop();
});

function loggedIn() {
  const sdk = new zelan.CoreSdk('lifetime', 30, 2, url);
  const login = sdk.login(PERSONAL_ID, 'password', CERT_FILE, CERT_PASS);
  assert.strictEqual(login.isSuccess, true, login.message);
  return sdk;
}

test('a session whose CoreSdk is out of reach lives on through its Stock', { timeout: 60000 }, async () => {
  const out = await runChild(['collected'], ['--expose-gc']);
  assert.strictEqual(out.sentinelCollected, true, 'a collection ran');
  assert.strictEqual(out.sdkCollectedWhileStockLived, false);
  assert.strictEqual(out.orderPlaced, true);
  assert.deepStrictEqual(out.orderReport, ['00000000077'], 'the pushed order report arrived');
  assert.ok(out.codes.includes('401'), `the "401" event arrived (${out.codes})`);
  assert.strictEqual(out.sdkCollectedAfterAll, true, 'with no object of it left, the session is collected');
});

test('a request the gateway never answers ends with Timeout; the session goes on', { timeout: 30000 }, async () => {
  testing.setConnectorTimings(300, null);
  const sdk = loggedIn();
  testing.setConnectorTimings(null, null);
  try {
    await script('SetXBFTXOrd', {}, { noReply: true });
    await script('XCPRecover', {}, { noReply: true });
    const cases = [
      ['an order', () => sdk.stock.placeOrder(ACCOUNT, ORDER)],
      ['a query', () => sdk.recoverEventData()],
    ];
    for (const [what, call] of cases) {
      const started = Date.now();
      assert.deepStrictEqual(call(), { isSuccess: false, message: TIMEOUT_TEXT }, what);
      const took = Date.now() - started;
      assert.ok(took >= 250 && took < 5000, `${what} waited ${took} ms`);
    }
    // The connection is still there: an answered request goes through.
    await script('SetXBFTXOrd', ORDER_REPLY);
    const placed = sdk.stock.placeOrder(ACCOUNT, ORDER);
    assert.strictEqual(placed.isSuccess, true, placed.message);
  } finally {
    sdk.logout();
    sdk.shutdown();
  }
});

test('logout ends the session\'s threads and sockets before it returns; login reconnects',
  { timeout: 30000, skip: !linux }, async () => {
    const fs = require('node:fs');
    const names = () => fs.readdirSync('/proc/self/task').map((id) => {
      try { return fs.readFileSync(`/proc/self/task/${id}/comm`, 'utf8').trim(); } catch { return ''; }
    }).filter((name) => name.startsWith('zelan_') && name !== 'zelan_log_write');
    // The threads of the sessions earlier tests ended leave the system's
    // list a moment after their logout; counted from before they do, this
    // session's threads of the same names would go unseen.
    const sessionThreads = ['zelan_dispatch', 'zelan_heartbeat', 'zelan_router'];
    await until(() => !names().some((n) => sessionThreads.includes(n)), 'earlier sessions\' threads to be gone');
    const before = names();
    const sdk = loggedIn();
    const events = [];
    sdk.innerSetOnEvent((err, value) => events.push(value[0]));
    // Each thread takes its name when it first runs, which on a busy machine
    // may come a moment after login returns.
    const added = () => names().filter((n) => !before.includes(n)).sort();
    await until(() => added().length === 3, 'the session\'s threads to take their names');
    assert.deepStrictEqual(added(), sessionThreads);
    sdk.logout();
    // Their work is over when logout returns; the system takes the exiting
    // threads off its list a moment later.
    await until(() => names().length === before.length, 'the session\'s threads to be gone', 500);
    assert.deepStrictEqual(names(), before, 'no thread of the session is left');
    const again = sdk.login(PERSONAL_ID, 'password', CERT_FILE, CERT_PASS);
    assert.strictEqual(again.isSuccess, true, again.message);
    await until(() => names().length === before.length + 3, 'the new session\'s threads to take their names');
    assert.strictEqual(names().length, before.length + 3);
    sdk.logout();
    await until(() => events.filter((code) => code === '302').length === 2, `both logouts reported (${events})`);
    sdk.shutdown();
  });

test('300 sessions logged out keep threads and open files level', { timeout: 180000, skip: !linux }, async () => {
  const out = await runChild(['churn-logout', '300']);
  assert.strictEqual(out.failures, 0);
  assert.ok(out.end.threads - out.start.threads <= 4, JSON.stringify(out));
  assert.ok(out.end.fds - out.start.fds <= 8, JSON.stringify(out));
  assert.ok(out.peak.threads - out.start.threads <= 8, JSON.stringify(out));
});

test('300 sessions shut down and dropped stay bounded', { timeout: 180000, skip: !linux }, async () => {
  const out = await runChild(['churn-drop', '300']);
  assert.strictEqual(out.failures, 0);
  // Unbounded, 300 live sessions would hold 900 threads and as many sockets.
  assert.ok(out.peak.threads - out.start.threads <= 100, JSON.stringify(out));
  assert.ok(out.peak.fds - out.start.fds <= 140, JSON.stringify(out));
});

test('an error quotes at most 256 bytes of a hostile reply value', { timeout: 30000 }, async () => {
  const sdk = loggedIn();
  try {
    const huge = 'x'.repeat(10 << 20);
    await script('XCPRecover', { RECs: { RECs: [{ ptid: '1234567', comp: 6460, domn: 1, mode: 0, subj: 'XBFTXFIL', count: huge }] } });
    const result = sdk.recoverEventData();
    assert.strictEqual(result.isSuccess, false);
    assert.ok(result.message.length < 1000, `a message of ${result.message.length} bytes`);
    assert.ok(result.message.includes(`"${'x'.repeat(256)}"\u2026 (${(10 << 20) - 256} bytes left out)`), result.message);
  } finally {
    sdk.logout();
    sdk.shutdown();
  }
});

test('the session\'s "today" and "now" come from the one clock', { timeout: 30000 }, async () => {
  const sdk = loggedIn();
  const local = (d) => `${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}`;
  try {
    // Maintenance's date when the reply has none: the local date of now.
    await script('MTMXPXFIAST', { XPXFIAST: { ptid: '1234567', comp: 6460 } });
    const moments = [
      new Date(2025, 11, 31, 23, 30),              // 31 December, 23:30 local
      new Date(2026, 0, 1, 0, 0, 30),              // just past local midnight
      new Date(Date.UTC(2025, 11, 31, 16, 30)),    // 00:30 on 1 January at UTC+8
      new Date(Date.UTC(2025, 11, 31, 15, 59, 59)),  // 23:59:59 on 31 December at UTC+8
    ];
    for (const moment of moments) {
      testing.pinClock(moment.getTime());
      const result = sdk.accounting.maintenance(ACCOUNT);
      assert.strictEqual(result.isSuccess, true, result.message);
      assert.strictEqual(result.data.date, local(moment), moment.toISOString());
    }
    // Certificate expiry (the test certificate ends on 8 December 2046).
    testing.pinClock(Date.UTC(2046, 11, 8, 14, 24, 46));
    const expired = sdk.login(PERSONAL_ID, 'password', CERT_FILE, CERT_PASS);
    assert.deepStrictEqual(expired, { isSuccess: false, message: 'Cert Expired' });
    testing.pinClock(Date.UTC(2046, 11, 8, 14, 24, 45));
    const valid = sdk.login(PERSONAL_ID, 'password', CERT_FILE, CERT_PASS);
    assert.strictEqual(valid.isSuccess, true, valid.message);
  } finally {
    testing.pinClock(null);
    sdk.logout();
    sdk.shutdown();
  }
});

test('a certificate path that is not a file fails at once', { timeout: 10000, skip: !linux }, () => {
  const fs = require('node:fs');
  const os = require('node:os');
  const { execFileSync } = require('node:child_process');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-fifo-'));
  const fifo = path.join(dir, 'cert.p12');
  execFileSync('mkfifo', [fifo]);
  const sdk = new zelan.CoreSdk('lifetime', 30, 2, url);
  try {
    const started = Date.now();
    const result = sdk.login(PERSONAL_ID, 'password', fifo, CERT_PASS);
    assert.ok(Date.now() - started < 1000, `took ${Date.now() - started} ms`);
    assert.strictEqual(result.isSuccess, false);
    assert.strictEqual(result.message, 'cert file read error');
  } finally {
    sdk.logout();
    sdk.shutdown();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
