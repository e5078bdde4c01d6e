'use strict';
// Texts of the gateway's that come back as a message, against a scripted
// sandbox gateway: kept byte for byte up to 4,096 bytes, cut at a character
// boundary past that and marked with the number of bytes cut off, whichever
// method the refusal answers and whichever pushed message carries the text
// (a report's message, a fill's error, the login's notice). Data fields keep
// the text whole.
const test = require('node:test');
const assert = require('node:assert');
const { execFile } = require('node:child_process');
const path = require('node:path');

const { startSandbox } = require('../../tools/sandbox/client');
const { until } = require('./until');
const { ACCOUNT, CERT_FILE, CERT_PASS, PERSONAL_ID, LOGIN_PARTY, FUTOPT_PARTY, startScriptedSession,
  endScriptedSession, script, push } = require('./gateway_frames');

const WATCHDOG = { timeout: 30000 };

const ORDER = {
  buySell: 'Buy', symbol: '2881', price: '66.5', quantity: 2000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
};

function refusal(cause) {
  return { TAStatus: { date: '20261213', time: '093000', code: 1, count: 0, erro: '1', cause } };
}

function advisoryRefusal(advisory) {
  return { RESPONSE: { reply: { replyCode: 'E01', advisory } } };
}

// A text of at least `bytes` bytes: "[E99]" and then three-byte characters.
function longText(bytes) {
  return `[E99]${'忙'.repeat(Math.ceil((bytes - 5) / 3))}`;
}

const FUTOPT = { name: 'Tester', branchNo: '1590', account: '9876543', accountType: 'futopt' };

// A long text and one of exactly 4,096 bytes, as they come back.
const LONG = longText(1 << 20);                       // 1,048,577 bytes
const AT_LIMIT = `[E99]${'x'.repeat(4091)}`;          // 4,096 bytes
// The limit falls inside the 1,364th character: 4,094 bytes are kept.
const LONG_CUT = `${Buffer.from(LONG).subarray(0, 4094).toString()}\u2026 (1044483 bytes left out)`;
const TEXT_CASES = [[LONG, LONG_CUT], [AT_LIMIT, AT_LIMIT]];

// Asserts that `actual` is exactly `expected`; a failure shows their sizes
// and ends rather than a megabyte of text.
function sameText(actual, expected, what) {
  const shown = (t) => (typeof t === 'string'
    ? `${Buffer.byteLength(t)} bytes ending ${JSON.stringify(t.slice(-40))}` : String(t));
  assert.ok(actual === expected, `${what}: got ${shown(actual)}, expected ${shown(expected)}`);
}

let sandbox;
let sdk;

test.before(async () => {
  ({ sandbox, sdk } = await startScriptedSession('gateway-texts-test',
    { parties: [LOGIN_PARTY, FUTOPT_PARTY] }));
});

test.after(async () => {
  await endScriptedSession(sandbox, sdk);
});

// Each method with the gateway method that answers it and the answer that
// refuses it with a given text.
const METHODS = [
  ['Stock.placeOrder', 'SetXBFTXOrd', refusal, () => sdk.stock.placeOrder(ACCOUNT, ORDER)],
  ['Accounting.inventories', 'WktXBFTXAcc', refusal, () => sdk.accounting.inventories(ACCOUNT)],
  ['Stock.getConditionOrder (cause)', 'GetXBFTXOrd', refusal, () => sdk.stock.getConditionOrder(ACCOUNT)],
  ['Stock.getConditionOrder (advisory)', 'GetXBFTXOrd', advisoryRefusal,
    () => sdk.stock.getConditionOrder(ACCOUNT)],
];

test('a gateway text over 4,096 bytes comes back cut and marked; one of 4,096 whole', WATCHDOG, async () => {
  for (const [name, oprn, answer, call] of METHODS) {
    for (const [text, message] of TEXT_CASES) {
      await script(sandbox, oprn, answer(text));
      assert.deepStrictEqual(call(), { isSuccess: false, message }, `${name}, ${Buffer.byteLength(text)} bytes`);
    }
  }
});

// A cancellation's advisory is its success data, not a message: whole.
test('the advisory a cancellation returns as its data stays whole', WATCHDOG, async () => {
  const cancels = [
    ['Stock', () => sdk.stock.cancelConditionOrders(ACCOUNT, 'g-7')],
    ['FutOpt', () => sdk.futopt.cancelConditionOrders(FUTOPT, 'g-7')],
  ];
  try {
    for (const [name, cancel] of cancels) {
      await script(sandbox, 'AtxXBFTXORD', { RESPONSE: { reply: { replyCode: '0', advisory: LONG } } });
      const result = cancel();
      assert.strictEqual(result.isSuccess, true, name);
      sameText(result.data, LONG, name);
    }
  } finally {
    await sandbox.command({ cmd: 'clear' });
  }
});

// ---------------------------------------------------------------- pushed messages

const STOCK_ORDER = {
  _oxtp: 0, domn: 1, date: '20261213', lino: 0, sess: 0, txse: '00000000001', comp: 6460,
  sett: '1234567', comm: 'x0001', asty: 1, symb: '2881', losh: 1, txpt: 0, txpr: 66.5,
  txsh: 2000, txcn: 0, txst: 10, txtr: 0, clor: 'Note1', txtm: '093000000',
};
const FUTOPT_ORDER = {
  _oxtp: 0, domn: 2, date: '20261213', lino: 1, sess: 0, txse: 'F0000001', comp: 1590,
  sett: '9876543', comm: 'K0001', asty: 1, mark: 'TAIMEX', symb: 'FITX', txun: 1, curr: 'TWD',
  exdt: 202612, losh: 1, txpt: 0, txpr: 22000, txsh: 2, txvs: 2, txcn: 0, txtr: 0, txst: 10,
  txex: 0, txem: 0, txtm: '093000000',
};
const STOCK_FILL = {
  domn: 1, date: '20261213', comp: 6460, sett: '1234567', comm: 'x0001', symb: '2881', losh: 1,
  txtr: 0, txse: '00000000001', fxse: 'f1', agpr: 66.5, agsh: 1000, fxpr: 66.5, fxtm: '093001000',
};
const FUTOPT_FILL = {
  domn: 2, date: '20261213', comp: 1590, sett: '9876543', comm: 'K0001', symb: 'FITX', losh: 1,
  txtr: 0, txse: 'F0000001', fxse: 'g1', agpr: 22000, agsh: 1, fxpr: 22000, fxtm: '093001000',
  exdt: 202612,
};

// Each pushed message kind of both classes: the callback that gets it, its
// topic and body, and the gateway text's keys (code, text). An order or
// order-change report gives {isSuccess: false, message, data} with the text
// whole in data.errorMessage; a fill gives an Error.
const PUSHED = [
  ['Stock order report', 'innerSetOnOrder', 'XBFTXORD', STOCK_ORDER, ['txen', 'txec']],
  ['Stock order-changed report', 'innerSetOnOrderChanged', 'XBFTXORD', { ...STOCK_ORDER, _oxtp: 15 },
    ['tten', 'ttec']],
  ['Stock fill', 'setOnFilled', 'XBFTXFIL', STOCK_FILL, ['txen', 'txec']],
  ['FutOpt order report', 'innerSetOnFutoptOrder', 'XBFTXORD', FUTOPT_ORDER, ['txen', 'txec']],
  ['FutOpt order-changed report', 'innerSetOnFutoptOrderChanged', 'XBFTXORD', { ...FUTOPT_ORDER, _oxtp: 15 },
    ['tten', 'ttec']],
  ['FutOpt fill', 'setOnFutoptFilled', 'XBFTXFIL', FUTOPT_FILL, ['txen', 'txec']],
];

test('a gateway text in a pushed report or fill is cut as a message is; the record keeps it whole', WATCHDOG,
  async () => {
    const seen = [];
    for (const [, setter] of PUSHED) sdk[setter]((err, value) => seen.push({ setter, err, value }));
    try {
      for (const [name, setter, subject, body, [codeKey, textKey]] of PUSHED) {
        for (const [text, message] of TEXT_CASES) {
          const what = `${name}, ${Buffer.byteLength(text)} bytes`;
          // "[E99]" and the rest: the report's message is "[{code}]{text}".
          const rest = text.slice('[E99]'.length);
          seen.length = 0;
          await push(sandbox, `TW.${PERSONAL_ID}.${subject}`, { ...body, [codeKey]: 'E99', [textKey]: rest });
          await until(() => seen.length > 0, what, 10000);
          assert.strictEqual(seen.length, 1, what);
          const [{ setter: reached, err, value }] = seen;
          assert.strictEqual(reached, setter, what);
          if (subject === 'XBFTXFIL') {
            assert.ok(err instanceof Error, what);
            sameText(err.message, message, what);
          } else {
            assert.strictEqual(err, null, what);
            assert.strictEqual(value.isSuccess, false, what);
            sameText(value.message, message, what);
            sameText(value.data.errorMessage, rest, `${what}, errorMessage`);
          }
        }
      }
    } finally {
      for (const [, setter] of PUSHED) sdk[setter](() => {});
    }
  });

// The login's password-change notice: the event ["201", text] and the same
// line printed on stdout, by a process of its own so that its stdout can be
// read: the login's result, the "201" events and what was printed before the
// child's own last line.
function loginNotice(url) {
  const child = `
    const zelan = require(${JSON.stringify(path.join(__dirname, '..', '..'))});
    const sdk = new zelan.CoreSdk('notice-test', 30, 2, ${JSON.stringify(url)});
    const events = [];
    sdk.innerSetOnEvent((err, value) => { if (value[0] === '201') events.push(value); });
    const login = sdk.login(${JSON.stringify(PERSONAL_ID)}, 'password', ${JSON.stringify(CERT_FILE)},
      ${JSON.stringify(CERT_PASS)});
    const started = Date.now();
    (function wait() {
      if (events.length === 0 && Date.now() - started < 10000) return setTimeout(wait, 5);
      sdk.logout();
      sdk.shutdown();
      process.stdout.write(JSON.stringify({ login: login.isSuccess, events }) + '\\n');
    })();`;
  return new Promise((resolve, reject) => {
    execFile(process.execPath, ['-e', child], { maxBuffer: 64 << 20 }, (error, stdout, stderr) => {
      if (error) return reject(new Error(`${error.message}\n${stderr}`));
      const last = stdout.lastIndexOf('\n', stdout.length - 2);
      resolve({ printed: stdout.slice(0, last + 1), ...JSON.parse(stdout.slice(last + 1)) });
    });
  });
}

test('the login\'s password-change notice is cut as a message is, in its event and on stdout', WATCHDOG,
  async () => {
    const own = await startSandbox();
    try {
      await script(own, 'GetNFOMacomExt',
        { TAStatus: { date: '', time: '', code: 1, count: 0, cause: 'none', erro: '1' } });
      const url = `ws://127.0.0.1:${own.wsPort}/TASP/XCPXWS`;
      // The notice ("{auec}，{auea}") is the long text with "，請變更密碼" after
      // it (1,048,595 bytes), or exactly 4,096 bytes with nothing after the
      // comma.
      const kept = Buffer.from(LONG).subarray(0, 4094).toString();
      const cases = [
        [LONG, '請變更密碼', `${kept}\u2026 (1044501 bytes left out)`],
        [AT_LIMIT.slice(0, -3), undefined, `${AT_LIMIT.slice(0, -3)}，`],
      ];
      for (const [auec, auea, notice] of cases) {
        const what = `a notice of ${Buffer.byteLength(`${auec}，${auea ?? ''}`)} bytes`;
        await script(own, 'AthMFAAUTHN', {
          XPSAUTHN: { ptid: PERSONAL_ID, lmor: 'wss://127.0.0.1', auec, auea },
          XPPPARTYS: { XPPPARTYS: [LOGIN_PARTY] },
        });
        const { printed, login, events } = await loginNotice(url);
        assert.strictEqual(login, true, what);
        assert.deepStrictEqual(events.map(([code]) => code), ['201'], what);
        sameText(events[0][1], notice, `${what}, event "201"`);
        sameText(printed, `${notice}\n`, `${what}, stdout`);
      }
    } finally {
      await own.stop();
    }
  });

// One limit for a frame and a message, 64 MiB: a reply of 20 MiB is read as
// any other; one over the limit is read through and dropped, fails its own
// call with both sizes, and the session goes on answering.
test('a reply over 64 MiB fails its own call and the session lives on', { timeout: 120000 }, async () => {
  await script(sandbox, 'SetXBFTXOrd', refusal(`[E99]${'x'.repeat(20 << 20)}`));
  const within = sdk.stock.placeOrder(ACCOUNT, ORDER);
  assert.strictEqual(within.isSuccess, false);
  assert.match(within.message, /^\[E99\]x+\u2026 \(\d+ bytes left out\)$/);

  await script(sandbox, 'SetXBFTXOrd', refusal(`[E99]${'x'.repeat(70 << 20)}`));
  const over = sdk.stock.placeOrder(ACCOUNT, ORDER);
  assert.strictEqual(over.isSuccess, false);
  const [, size] = /^the reply was too large: (\d+) bytes, the limit is 67108864 bytes$/.exec(over.message) ?? [];
  assert.ok(Number(size) > 70 << 20, over.message);

  await script(sandbox, 'SetXBFTXOrd', refusal('[E99]fine'));
  assert.deepStrictEqual(sdk.stock.placeOrder(ACCOUNT, ORDER), { isSuccess: false, message: '[E99]fine' });
});
