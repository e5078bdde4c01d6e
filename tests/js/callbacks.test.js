'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { testing, WATCHDOG, testSdk, blockFor, until, throwsExactly } = require('./helpers');

const SETTERS = ['innerSetOnOrder', 'innerSetOnOrderChanged', 'setOnFilled',
  'innerSetOnFutoptOrder', 'innerSetOnFutoptOrderChanged', 'setOnFutoptFilled', 'innerSetOnEvent'];

test('each setter registers the callback of its slot: (null, value) and (error)', WATCHDOG, async () => {
  const sdk = testSdk();
  const calls = SETTERS.map(() => []);
  SETTERS.forEach((setter, slot) => {
    assert.strictEqual(sdk[setter]((...args) => calls[slot].push(args)), undefined);
  });
  for (let slot = 0; slot < SETTERS.length; slot += 1) {
    testing.injectTexts(sdk, slot, `slot${slot}-`, 2);
    testing.injectError(sdk, slot, `failure ${slot}`);
  }
  await until(() => calls.every((c) => c.length === 3), 'all deliveries');
  calls.forEach((c, slot) => {
    assert.deepStrictEqual(c[0], [null, `slot${slot}-0`]);
    assert.deepStrictEqual(c[1], [null, `slot${slot}-1`]);
    assert.strictEqual(c[2].length, 1);
    assert.ok(c[2][0] instanceof Error);
    assert.strictEqual(c[2][0].message, `failure ${slot}`);
    assert.strictEqual(c[2][0].code, 'GenericFailure');
  });
  sdk.shutdown();
});

test('session events arrive as [code, message]', WATCHDOG, async () => {
  const sdk = testSdk();
  const seen = [];
  sdk.innerSetOnEvent((err, value) => seen.push([err, value]));
  testing.injectEvent(sdk, '100', 'connected');
  testing.injectEvent(sdk, '200', 'logged in');
  await until(() => seen.length === 2, 'events');
  assert.deepStrictEqual(seen, [[null, ['100', 'connected']], [null, ['200', 'logged in']]]);
  sdk.shutdown();
});

test('1,000 messages sent while the JavaScript thread is blocked all arrive, in order', WATCHDOG, async () => {
  const sdk = testSdk();
  const seen = [];
  const events = [];
  sdk.setOnFilled((err, value) => seen.push(value));
  sdk.innerSetOnEvent((err, value) => events.push(value[1]));
  testing.injectTexts(sdk, 2, 'fill-', 1000);
  for (let i = 0; i < 100; i += 1) testing.injectEvent(sdk, '301', `pong missed ${i}`);
  // Everything waits on the callback channel meanwhile.
  blockFor(500);
  assert.strictEqual(seen.length, 0, 'nothing runs while the thread is blocked');
  await until(() => seen.length === 1000 && events.length === 100, 'the burst');
  assert.deepStrictEqual(seen, Array.from({ length: 1000 }, (_, i) => `fill-${i}`));
  assert.deepStrictEqual(events, Array.from({ length: 100 }, (_, i) => `pong missed ${i}`));
  sdk.shutdown();
});

test('a message for an empty slot is dropped, not kept for a later callback', WATCHDOG, async () => {
  const sdk = testSdk();
  const events = [];
  sdk.innerSetOnEvent((err, value) => events.push(value[1]));
  testing.injectTexts(sdk, 2, 'early-', 1);
  testing.injectEvent(sdk, '100', 'marker');
  await until(() => events.length === 1, 'the marker');
  const fills = [];
  sdk.setOnFilled((err, value) => fills.push(value));
  testing.injectTexts(sdk, 2, 'late-', 1);
  await until(() => fills.length === 1, 'the late fill');
  assert.deepStrictEqual(fills, ['late-0']);
  sdk.shutdown();
});

test('a second registration replaces the first', WATCHDOG, async () => {
  const sdk = testSdk();
  const first = [];
  const second = [];
  sdk.innerSetOnOrder((err, v) => first.push(v));
  sdk.innerSetOnOrder((err, v) => second.push(v));
  testing.injectTexts(sdk, 0, 'o', 3);
  await until(() => second.length === 3, 'orders');
  assert.deepStrictEqual(first, []);
  sdk.shutdown();
});

test('a setter given a non-function throws and keeps the earlier callback', WATCHDOG, async () => {
  const sdk = testSdk();
  const seen = [];
  sdk.innerSetOnEvent((err, v) => seen.push(v[0]));
  throwsExactly(() => sdk.innerSetOnEvent(5), 'FunctionExpected',
    'argument 1 `callback`: expected a function, received Number(5)');
  testing.injectEvent(sdk, '100', 'connected');
  await until(() => seen.length === 1, 'the event');
  sdk.shutdown();
});

test('shutdown empties the slots and stops the callback pump; twice is fine', WATCHDOG, async () => {
  const sdk = testSdk();
  const seen = [];
  sdk.innerSetOnEvent((err, v) => seen.push(v));
  assert.strictEqual(sdk.shutdown(), undefined);
  assert.strictEqual(sdk.shutdown(), undefined);
  assert.strictEqual(testing.callbackPumpState(sdk), 'stopped');
  testing.injectEvent(sdk, '100', 'connected');
  await new Promise((r) => setTimeout(r, 200));
  assert.deepStrictEqual(seen, []);
});

test('a callback may replace callbacks or shut the session down in the middle of a burst', WATCHDOG, async () => {
  const sdk = testSdk();
  const first = [];
  const second = [];
  sdk.setOnFilled((err, v) => {
    first.push(v);
    if (v === 'a-2') sdk.setOnFilled((e, w) => {
      second.push(w);
      if (w === 'a-5') sdk.shutdown();
    });
  });
  testing.injectTexts(sdk, 2, 'a-', 10);
  await until(() => testing.callbackPumpState(sdk) === 'stopped', 'the shutdown');
  await new Promise((r) => setTimeout(r, 50));
  // Each delivery goes to the callback registered when its turn comes; after
  // shutdown() nothing more is delivered.
  assert.deepStrictEqual(first, ['a-0', 'a-1', 'a-2']);
  assert.deepStrictEqual(second, ['a-3', 'a-4', 'a-5']);
});

test('the callback pump sees the channel end when it loses its senders', WATCHDOG, async () => {
  const sdk = testSdk();
  const seen = [];
  sdk.innerSetOnEvent((err, v) => seen.push(v));
  testing.injectEvent(sdk, '100', 'connected');
  testing.closeChannel(sdk);
  await until(() => testing.callbackPumpState(sdk) === 'drained', 'the drained channel');
  // What was queued before the last sender left is still delivered.
  assert.deepStrictEqual(seen, [['100', 'connected']]);
  sdk.shutdown();
  assert.strictEqual(testing.callbackPumpState(sdk), 'stopped');
});

// SdkEvent kinds in their declaration order.
const KIND = {
  LoggedIn: 0, LoginFailed: 1, LogoutAttempt: 2, Connected: 3, Disconnected: 4,
  ManualDisconnect: 5, PongMissed: 6, Error: 7, ChangePass: 8, UserDefTooLong: 9,
  UserDefInvalid: 10, ApiKeyChanged: 11,
};

test('session events become their [code, message] pairs', WATCHDOG, async () => {
  const sdk = testSdk();
  const seen = [];
  sdk.innerSetOnEvent((err, value) => seen.push(value));
  const cases = [
    [KIND.LoggedIn, '', 0, ['200', 'logged in']],
    [KIND.LogoutAttempt, '', 0, null],
    [KIND.Error, '', 0, null],
    [KIND.LoginFailed, '', 0, ['303', 'login failed']],
    [KIND.Connected, '', 0, ['100', 'connected']],
    [KIND.Disconnected, '', 0, ['300', 'disconnect']],
    [KIND.ManualDisconnect, '', 0, ['302', 'manual disconnect']],
    [KIND.PongMissed, '', 0, ['301', 'pong missed']],
    [KIND.ChangePass, '請變更密碼', 0, ['201', '請變更密碼']],
    [KIND.UserDefTooLong, 'ABCDEFGHIJKL', 0, ['400',
      '[委託單資訊] 自訂欄位長度超過10位元，您的文字[ABCDEFGHIJKL]，系統將進行自動截取；請檢視自訂欄位的長度。']],
    [KIND.UserDefInvalid, 'a b', 0, ['401',
      '[委託單資訊] 自訂欄位包含無效字元[a b]，已清空該欄位；請使用英數字 (a-z, A-Z, 0-9)。']],
    [KIND.ApiKeyChanged, '', 1, ['304', 'API Key 異動 (Revoked)，已強制登出']],
    [KIND.ApiKeyChanged, '', 0, ['304', 'API Key 異動 (Modified)，已強制登出']],
  ];
  for (const [kind, text, change] of cases) testing.injectSdkEvent(sdk, kind, text, change);
  const expected = cases.map((c) => c[3]).filter((p) => p !== null);
  await until(() => seen.length === expected.length, 'the events');
  assert.deepStrictEqual(seen, expected);
  sdk.shutdown();
});
