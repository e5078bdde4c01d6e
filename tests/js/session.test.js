'use strict';
// CoreSdk against the sandbox gateway: construction, the logins, logout,
// recovery and the event callback.
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');

const { startSandbox } = require('../../tools/sandbox/client');
const { zelan, WATCHDOG, until } = require('./helpers');

const CERT = path.join(__dirname, '..', 'fixtures', 'cert', 'aes256.p12');
const ID = 'A123456789';

function loginReply(entries) {
  return { XPSAUTHN: { ptid: ID }, XPPPARTYS: { XPPPARTYS: entries } };
}
const ENTRY = { comp: 6460, ptid: '1234567', name: 'Wang', domn: 1, mode: 0, chst_25: 0 };

let sandbox;
let url;
test.before(async () => {
  sandbox = await startSandbox();
  process.env.SSL_CERT_FILE = sandbox.caFile;
  url = `wss://localhost:${sandbox.wssPort}/TASP/XCPXWS`;
});
test.after(async () => {
  await sandbox.stop();
});

async function script(oprn, body) {
  await sandbox.command({ cmd: 'script', oprn, header: { Z: 0, _code: 0 }, body });
}

test('a certificate login returns the accounts and reaches the event callback', WATCHDOG, async () => {
  await script('AthMFAAUTHN', loginReply([ENTRY]));
  await script('GetNFOMacomExt', { NFOMACOMS: { NFOMACOMS: [] } });
  const sdk = new zelan.CoreSdk('js-test', 30, 2, url);
  const events = [];
  sdk.innerSetOnEvent((err, value) => events.push(err ? err.message : value));

  const result = sdk.login(ID, 'pw', CERT, 'zelan-pass');
  assert.deepStrictEqual(Object.keys(result), ['isSuccess', 'data']);
  assert.strictEqual(result.isSuccess, true);
  assert.deepStrictEqual(result.data, [{ name: 'Wang', branchNo: '6460', account: '1234567', accountType: 'stock' }]);
  assert.deepStrictEqual(Object.keys(result.data[0]), ['name', 'branchNo', 'account', 'accountType']);
  await until(() => events.some((e) => e[0] === '200'), 'the logged-in event');

  await script('XCPRecover', { RECs: { RECs: [{ ptid: '1234567', comp: 6460, domn: 1, mode: 0, subj: 'XBFTXFIL', count: 2 }] } });
  const recovered = sdk.recoverEventData();
  assert.deepStrictEqual(recovered, {
    isSuccess: true,
    data: [{ branchNo: '6460', account: '1234567', accountType: 'stock', recoverType: 'filled', recoverCount: 2 }],
  });

  assert.strictEqual(sdk.logout(), true);
  await until(() => events.some((e) => e[0] === '302'), 'the manual-disconnect event');
  assert.ok(!events.some((e) => e[0] === '300'), 'a logout is not reported as a plain disconnection');
  const after = sdk.recoverEventData();
  assert.deepStrictEqual(after, { isSuccess: false, message: 'Not Login Error' });
  sdk.shutdown();
});

test('a refused login is a failed result, not a throw', WATCHDOG, async () => {
  await script('AthMFAAUTHN', { TAStatus: { date: '', time: '', code: 1, count: 0, cause: '密碼錯誤' } });
  const sdk = new zelan.CoreSdk('js-test', 30, 2, url);
  const result = sdk.login(ID, 'pw', CERT, 'zelan-pass');
  assert.deepStrictEqual(result, { isSuccess: false, message: 'Login Error, 密碼錯誤' });
  assert.deepStrictEqual(Object.keys(result), ['isSuccess', 'message']);
  const missing = sdk.login(ID, 'pw', '/no/such/file.p12');
  assert.strictEqual(missing.isSuccess, false);
  assert.ok(missing.message.startsWith('The cert file location my be wrong '), missing.message);
  assert.throws(() => sdk.login(ID, 'pw', 5), { code: 'StringExpected' });
  sdk.logout();
  sdk.shutdown();
});

test('construction fails with the texts of a bad URL and an unreachable gateway', WATCHDOG, () => {
  assert.throws(() => new zelan.CoreSdk('js-test', 30, 2, ''), (err) => {
    assert.strictEqual(err.code, 'GenericFailure');
    assert.ok(err.message.startsWith('ConfigUrl error, '), err.message);
    return true;
  });
  assert.throws(() => new zelan.CoreSdk('js-test', 30, 2, 'ws://127.0.0.1:1/'), { code: 'GenericFailure' });
  // A URL that parses but names another scheme fails when the connection is
  // opened, not as a bad URL.
  assert.throws(() => new zelan.CoreSdk('js-test', 30, 2, 'https://127.0.0.1:1/'), (err) => {
    assert.strictEqual(err.code, 'GenericFailure');
    assert.ok(!err.message.startsWith('ConfigUrl error, '), err.message);
    assert.ok(err.message.includes('unsupported URL scheme: https'), err.message);
    return true;
  });
  for (const bad of ['/TASP/XCPXWS', 'wss://', 'wss://h:99999/', 'wss://[::1/']) {
    assert.throws(() => new zelan.CoreSdk('js-test', 30, 2, bad), /^Error: ConfigUrl error, /, bad);
  }
});

test('the gateway URL is read as a browser reads it', WATCHDOG, async () => {
  // Blanks around it, capitals, backslashes and dot segments.
  const written = ` WSS:\\\\LOCALHOST:${sandbox.wssPort}\\x\\..\\TASP\\XCPXWS\n`;
  const sdk = new zelan.CoreSdk('js-test', 30, 2, written);
  const { handshakes } = await sandbox.command({ cmd: 'records' });
  const last = handshakes[handshakes.length - 1];
  assert.strictEqual(last.requestLine, 'GET /TASP/XCPXWS HTTP/1.1');
  assert.deepStrictEqual(last.headers[0], ['Host', `localhost:${sandbox.wssPort}`]);
  sdk.shutdown();
});

test('realtimeWsUrl falls back to the built-in endpoints', WATCHDOG, () => {
  const sdk = new zelan.CoreSdk('js-test', 30, 2, url);
  const realtime = new zelan.TovikRealtime();
  assert.strictEqual(sdk.realtimeWsUrl('speed'), realtime.realtimeWsSpeedUrl);
  assert.strictEqual(sdk.realtimeWsUrl('normal'), realtime.realtimeWsNormalUrl);
  assert.throws(() => sdk.realtimeWsUrl('Speed'), {
    code: 'GenericFailure',
    message: "invalid mode: Speed, expected 'speed' or 'normal'",
  });
  sdk.logout();
  sdk.shutdown();
});

test('each thread of a session has a name of its own', { ...WATCHDOG, skip: process.platform !== 'linux' }, async () => {
  const fs = require('fs');
  const names = () => fs.readdirSync('/proc/self/task').map((id) => {
    try { return fs.readFileSync(`/proc/self/task/${id}/comm`, 'utf8').trim(); } catch { return ''; }
  });
  const sdk = new zelan.CoreSdk('js-test', 30, 2, url);
  // Thread names are cut to 15 bytes by the system; each thread names
  // itself when it starts. Callbacks run on the JavaScript thread itself,
  // session events on the thread that posts them.
  const expected = ['zelan_dispatch', 'zelan_heartbeat', 'zelan_router'];
  let seen = [];
  await until(() => {
    seen = names();
    return expected.every((name) => seen.includes(name));
  }, `the thread names (seen: ${seen.join(', ')})`).catch(() => {});
  for (const name of expected) assert.ok(seen.includes(name), `${name} among ${seen.join(', ')}`);
  sdk.shutdown();
});

test('the sandbox gateway answers event recovery: a logged-in session has missed nothing', WATCHDOG, async () => {
  const gateway = await startSandbox({ args: ['--gateway'] });
  const { user } = await gateway.command({ cmd: 'gateway_user' });
  const sdk = new zelan.CoreSdk('recover-gateway', 30, 2, `ws://127.0.0.1:${gateway.wsPort}/TASP/XCPXWS`);
  try {
    assert.deepStrictEqual(sdk.recoverEventData(), { isSuccess: false, message: 'Not Login Error' });
    const login = sdk.login(user.personalId, user.password, user.certPath, user.certPass);
    assert.strictEqual(login.isSuccess, true, login.message);
    assert.deepStrictEqual(sdk.recoverEventData(), { isSuccess: true, data: [] });
  } finally {
    sdk.logout();
    sdk.shutdown();
    await gateway.stop();
  }
});
