'use strict';
// The README says only what is true of this build: its table of methods
// marks as available exactly those that do not throw "not implemented yet",
// it calls nothing built "not built", the calls it says send several
// requests send that many, and its API examples run against the sandbox
// gateway. When a method lands, `node scripts/methods.js` prints the new
// table.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { zelan, until } = require('./helpers');
const { methodTable, markdown } = require('../../scripts/methods');
const { startSandbox } = require('../../tools/sandbox/client');
const { splitFrame } = require('./gateway_frames');

const README = fs.readFileSync(path.join(__dirname, '..', '..', 'README.md'), 'utf8');
const METHODS_BLOCK = /<!-- methods:start -->\n([\s\S]*?)\n<!-- methods:end -->/;

test('the README\'s table of methods matches the build', () => {
  const m = METHODS_BLOCK.exec(README);
  assert.ok(m, 'the README has the table between its markers');
  assert.strictEqual(m[1], markdown(methodTable(zelan)),
    'the README\'s table is out of date: replace it with the output of "node scripts/methods.js"');
});

test('the README starts with its two commands', () => {
  const first = /```sh\n(.*)\n(.*)\n```/.exec(README);
  assert.ok(first && README.indexOf(first[0]) < README.indexOf('\n## '), 'the commands come first');
  assert.match(first[1], /^npm run setup && npm run demo\s+#/);
  assert.match(first[2], /^npm test\s+#/);
  // .ci/run runs the same two commands and nothing before them.
  const ci = fs.readFileSync(path.join(__dirname, '..', '..', '.ci', 'run'), 'utf8');
  const commands = ci.split('\n').filter((l) => l.trim() && !l.startsWith('#') && !/^(set |cd )/.test(l));
  assert.deepStrictEqual(commands, ['npm run setup && npm run demo', 'npm test']);
});

// ---------------------------------------------------------------- links

// The anchor GitHub gives a heading: lowercased, without punctuation but
// "-" and "_", blanks as "-"; a repeated one gets "-1", "-2", ...
function headingAnchors(text) {
  const seen = new Map();
  const anchors = new Set();
  const prose = text.replace(/```[\s\S]*?```/g, '');
  for (const [, title] of prose.matchAll(/^#{1,6} (.*)$/gm)) {
    const base = title.trim().toLowerCase().replace(/[^\p{L}\p{N}\s_-]/gu, '').replace(/\s/g, '-');
    const n = seen.get(base) ?? 0;
    seen.set(base, n + 1);
    anchors.add(n === 0 ? base : `${base}-${n}`);
  }
  return anchors;
}

// The links of a markdown file (`file`, relative to the repository) that
// lead nowhere: a "#anchor" without its heading, a path without its file, or
// a path's "#anchor" without its heading there. Links to the web are left out.
function deadLinks(root, file) {
  const text = fs.readFileSync(path.join(root, file), 'utf8');
  const dead = [];
  for (const [, target] of text.replace(/```[\s\S]*?```/g, '').matchAll(/\]\(([^)\s]+)\)/g)) {
    if (/^[a-z]+:/i.test(target)) continue;
    const [where, anchor] = target.split('#');
    const linked = where ? path.join(path.dirname(file), where) : file;
    if (!fs.existsSync(path.join(root, linked))) {
      dead.push(target);
    } else if (anchor !== undefined) {
      const ok = linked.endsWith('.md') && headingAnchors(fs.readFileSync(path.join(root, linked), 'utf8')).has(anchor);
      if (!ok) dead.push(target);
    }
  }
  return dead;
}

test('the README\'s and the benchmark\'s links lead to their headings and files', () => {
  const root = path.join(__dirname, '..', '..');
  for (const file of ['README.md', 'bench/README.md', 'bench/HISTORY.md', 'ARCHITECTURE.md']) {
    assert.deepStrictEqual(deadLinks(root, file), [], file);
  }
  // The anchors of headings as GitHub makes them, and links it would not follow.
  assert.deepStrictEqual([...headingAnchors('## Set up and test\n### FutOpt (`sdk.futopt`), Accounting\n'
    + '```sh\n# no heading\n```\n## Errors\n### Errors\n')],
  ['set-up-and-test', 'futopt-sdkfutopt-accounting', 'errors', 'errors-1']);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-links-'));
  try {
    fs.mkdirSync(path.join(dir, 'bench'));
    fs.writeFileSync(path.join(dir, 'bench', 'README.md'), '# The benchmark\n## Current figures\n');
    fs.writeFileSync(path.join(dir, 'README.md'), '## Benchmark\n[a](#benchmark) [b](#timeouts) '
      + '[c](bench/README.md#current-figures) [d](bench/README.md#benchmark) [e](bench/HISTORY.md) '
      + '[f](https://example.com/x#y)\n');
    assert.deepStrictEqual(deadLinks(dir, 'README.md'), ['#timeouts', 'bench/README.md#benchmark', 'bench/HISTORY.md']);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// ---------------------------------------------------------------- "not built"

const NOT_BUILT = /\bnot (?:yet )?(?:built|available|implemented|supported)\b|\bdeclared\b[^.]*\bnot\b|\bnot yet\b|\bnot built yet\b/i;

// The README's claims that something is not built, each with the built
// classes and methods it names. `table` is methodTable's result
// ({class: {available, pending}}): a claim is
// wrong when it names a built class or method, and any claim is wrong when
// nothing is unbuilt. The table of methods and quoted texts (the error
// message a missing method would throw) are no claims.
function falseNotBuiltClaims(text, table) {
  const built = new Set();
  let unbuilt = 0;
  for (const [cls, { available, pending }] of Object.entries(table)) {
    built.add(cls);
    for (const m of available) {
      built.add(m);
      built.add(`${cls}.${m}`);
    }
    unbuilt += pending.length;
  }
  const prose = text.replace(METHODS_BLOCK, '').replace(/```[\s\S]*?```/g, '').replace(/"[^"\n]*"/g, '""');
  const wrong = [];
  for (const paragraph of prose.split(/\n\s*\n/)) {
    if (!NOT_BUILT.test(paragraph)) continue;
    // `Stock.placeOrder`, `sdk.stock.placeOrder()`, `placeOrder`: the full name or its last part.
    const named = [...paragraph.matchAll(/`(?:sdk\.)?([\w.]+)(?:\(\))?`/g)].map((m) => m[1])
      .map((n) => (built.has(n) ? n : n.split('.').pop()))
      .filter((n) => built.has(n));
    if (unbuilt === 0 || named.length > 0) wrong.push({ paragraph: paragraph.trim(), named });
  }
  return wrong;
}

test('the README calls nothing built "not built"', () => {
  const table = methodTable(zelan);
  assert.deepStrictEqual(falseNotBuiltClaims(README, table), []);

  // The claims it catches, on a table where Stock.marginQuota is missing.
  const partial = {
    CoreSdk: { available: ['login'], pending: [] },
    Stock: { available: ['placeOrder'], pending: ['marginQuota'] },
  };
  const allBuilt = { Stock: { available: ['placeOrder', 'marginQuota'], pending: [] } };
  const cases = [
    // [text, table, the built names it wrongly calls unbuilt, or null when no claim is wrong]
    ['Futures/options orders are declared but not built yet: see below.', allBuilt, []],
    ['Declared, not built yet: margin quota and transfers.', allBuilt, []],
    ['`Stock.placeOrder` is not built yet.', partial, ['Stock.placeOrder']],
    ['Not yet: `sdk.stock.placeOrder()` and `marginQuota`.', partial, ['placeOrder']],
    ['`marginQuota` is not built yet.', partial, null],
    ['A missing method throws "`{Class}.{method}` is not implemented yet".', allBuilt, null],
    ['`marginQuota` is built.\n\nEverything is built.', allBuilt, null],
  ];
  for (const [text, tableOf, expected] of cases) {
    const wrong = falseNotBuiltClaims(text, tableOf);
    if (expected === null) assert.deepStrictEqual(wrong, [], text);
    else assert.deepStrictEqual(wrong.map((w) => w.named), [expected], text);
  }
});

// ---------------------------------------------------------------- requests per call

// The calls that the Timeouts section's table says send several requests,
// each with the number it gives: [[name, count], ...].
function multiRequestCalls(text) {
  const start = text.indexOf('\n### Timeouts\n');
  const section = text.slice(start, text.indexOf('\n### ', start + 1));
  const calls = [];
  for (const row of section.matchAll(/^\| ((?:`\w+`(?:, )?)+) \| (\d+):/gm)) {
    for (const [, name] of row[1].matchAll(/`(\w+)`/g)) calls.push([name, Number(row[2])]);
  }
  return calls;
}

// How each such call is made on the sandbox gateway, every request answered:
// `sdk` is a fresh session, `login` a certificate login's result on it.
const MULTI_REQUEST_RUNS = {
  login: (sdk, user) => sdk.login(user.personalId, user.password, user.certPath, user.certPass),
  apikeyLogin: (sdk, user) => sdk.apikeyLogin(user.personalId, user.apiKey, user.certPath, user.certPass),
  dmaLogin: (sdk, user) => sdk.dmaLogin(user.personalId, user.password),
  apikeyDmaLogin: (sdk, user) => sdk.apikeyDmaLogin(user.personalId, user.apiKey),
  realizedGainsAndLoses: (sdk, user, login) =>
    sdk.accounting.realizedGainsAndLoses(login.data.find((a) => a.accountType === 'stock')),
  realizedGainsAndLosesSummary: (sdk, user, login) =>
    sdk.accounting.realizedGainsAndLosesSummary(login.data.find((a) => a.accountType === 'stock')),
};
const LOGINS = new Set(['login', 'apikeyLogin', 'dmaLogin', 'apikeyDmaLogin']);

test('the calls the README says send several requests send that many', { timeout: 60000 }, async () => {
  const calls = multiRequestCalls(README);
  assert.ok(calls.length > 0, 'the Timeouts section has its table of calls');
  const gateway = await startSandbox({ args: ['--gateway'] });
  // A DMA login reads its settings file from the working directory.
  const cwd = process.cwd();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-readme-'));
  fs.writeFileSync(path.join(dir, 'dma_setting.json'), '{}');
  process.chdir(dir);
  try {
    const { user } = await gateway.command({ cmd: 'gateway_user' });
    for (const [name, count] of calls) {
      const run = MULTI_REQUEST_RUNS[name];
      assert.ok(run, `no way to check the README's count for ${name}`);
      const sdk = new zelan.CoreSdk('readme-requests', 30, 2, `ws://127.0.0.1:${gateway.wsPort}/TASP/XCPXWS`);
      try {
        const login = LOGINS.has(name) ? null : MULTI_REQUEST_RUNS.login(sdk, user);
        await gateway.command({ cmd: 'clear' });
        const result = run(sdk, user, login);
        assert.strictEqual(result.isSuccess, true, `${name}: ${result.message}`);
        const { frames } = await gateway.command({ cmd: 'records' });
        const requests = frames.filter((f) => f.type === 'text').map((f) => splitFrame(f.data).header._oprn);
        assert.strictEqual(requests.length, count, `${name} sent ${requests.join(', ')}`);
      } finally {
        sdk.logout();
        sdk.shutdown();
      }
    }
  } finally {
    process.chdir(cwd);
    fs.rmSync(dir, { recursive: true, force: true });
    await gateway.stop();
  }
});

// ---------------------------------------------------------------- a reset

// The texts the Timeouts section gives a call that meets a TCP reset: the
// system's reason over wss:// and over ws://, the closed connection's, and
// that of a call made after the disconnection was seen.
function resetTexts(text) {
  const start = text.indexOf('\nA connection reset by the peer');
  assert.ok(start > 0, 'the Timeouts section has its paragraph on a reset');
  const paragraph = text.slice(start, text.indexOf('\n\n', start + 1));
  const quoted = [...paragraph.matchAll(/"([^"]+)"/g)].map((m) => m[1].replace(/\s+/g, ' '));
  const texts = {
    wss: quoted.find((q) => q.startsWith('IO error: TLS error: ')),
    ws: quoted.find((q) => q.startsWith('IO error: ') && !q.includes('TLS')),
    closed: quoted.find((q) => q.startsWith('Unable to make method calls')),
    later: quoted.find((q) => q === 'Not Login Error'),
  };
  for (const [which, quote] of Object.entries(texts)) assert.ok(quote, `the paragraph quotes the ${which} text`);
  return texts;
}

const MiB = 1 << 20;
// What the paragraph says of each case, over each scheme: the request (the
// symbol of an unanswered quote query), how much of it arrives before the
// reset (0: the reset comes before the call, which waits for event "300"),
// whether it arrives whole, and which texts the call may get ("os": the
// system's reason).
const RESET_CASES = [
  ['a request that went out whole', '2330', 100, true, ['closed']],
  ['a 48 MiB request whose rest waited for room', 'x'.repeat(48 * MiB), 40 * MiB, false, ['closed']],
  ['a 48 MiB request cut in its first bytes', 'x'.repeat(48 * MiB), 16 * 1024, false, ['os', 'closed']],
  ['a call after the disconnection was seen', '2330', 0, false, ['later']],
];

test('a call that meets a TCP reset gets the texts the README gives it', { timeout: 120000 }, async () => {
  const texts = resetTexts(README);
  const gateway = await startSandbox({ args: ['--gateway'] });
  const saved = process.env.SSL_CERT_FILE;
  process.env.SSL_CERT_FILE = gateway.caFile;
  try {
    const { user } = await gateway.command({ cmd: 'gateway_user' });
    // The quote query goes unanswered: its call waits until the reset.
    await gateway.command({ cmd: 'script', oprn: 'GetNFSLists', noReply: true });
    const urls = {
      wss: `wss://localhost:${gateway.wssPort}/TASP/XCPXWS`,
      ws: `ws://127.0.0.1:${gateway.wsPort}/TASP/XCPXWS`,
    };
    for (const [scheme, url] of Object.entries(urls)) {
      const allowed = { ...texts, os: texts[scheme] };
      for (const [name, symbol, afterBytes, whole, outcomes] of RESET_CASES) {
        const what = `${scheme}: ${name}`;
        const sdk = new zelan.CoreSdk('readme-reset', 30, 2, url);
        const events = [];
        sdk.innerSetOnEvent((err, [code]) => events.push(code));
        try {
          const login = sdk.login(user.personalId, user.password, user.certPath, user.certPass);
          assert.strictEqual(login.isSuccess, true, `${what}: ${login.message}`);
          const account = login.data.find((a) => a.accountType === 'stock');
          await gateway.command({ cmd: 'clear' });
          await gateway.command({ cmd: 'reset', afterBytes });
          if (afterBytes === 0) await until(() => events.includes('300'), `${what}: event "300"`);
          const result = sdk.stock.querySymbolQuote(account, symbol);
          assert.strictEqual(result.isSuccess, false, what);
          assert.ok(outcomes.some((o) => allowed[o] === result.message),
            `${what}: got "${result.message}", expected ${outcomes.map((o) => `"${allowed[o]}"`).join(' or ')}`);
          const { frames } = await gateway.command({ cmd: 'records' });
          const arrived = frames.some((f) => f.type === 'text' && splitFrame(f.data)?.header._oprn === 'GetNFSLists');
          assert.strictEqual(arrived, whole, `${what}: the request arrived whole`);
          if (afterBytes > 0) {
            const reset = frames.find((f) => f.type === 'reset');
            assert.ok(reset && reset.bytes >= afterBytes && reset.bytes < Buffer.byteLength(symbol) + 1024,
              `${what}: reset after ${reset && reset.bytes} bytes`);
          }
        } finally {
          sdk.shutdown();
        }
      }
    }
  } finally {
    if (saved === undefined) delete process.env.SSL_CERT_FILE;
    else process.env.SSL_CERT_FILE = saved;
    await gateway.stop();
  }
});

// ---------------------------------------------------------------- the examples

// The API section's examples: its first block (the set-up every example
// follows) and, for each "###" section, its blocks in order ("####" ones stay
// in their section). A block right after "<!-- not run here: why -->" is
// left out.
function apiExamples(text) {
  const start = text.indexOf('\n## API\n');
  const end = text.indexOf('\n## ', start + 1);
  const api = text.slice(start, end < 0 ? undefined : end);
  const sections = [];
  let current = { title: '(set-up)', blocks: [], skipped: [] };
  const fence = /^(<!-- not run here: ([^>]*) -->\n)?```js\n([\s\S]*?)^```$|^### (.*)$/gm;
  for (const m of api.matchAll(fence)) {
    if (m[4] !== undefined) {
      sections.push(current);
      current = { title: m[4], blocks: [], skipped: [] };
    } else if (m[1]) {
      current.skipped.push(m[2].trim());
    } else {
      current.blocks.push(m[3]);
    }
  }
  sections.push(current);
  const [setup, ...rest] = sections;
  return { setup: setup.blocks.join('\n'), sections: rest.filter((s) => s.blocks.length + s.skipped.length > 0) };
}

// The examples' futures and options contracts are those of December 2026,
// when they were written, and the SDK refuses a contract whose year is over.
// Run in a later year, each quoted expiry ('202612') and symbol year digit
// ('TXFL6', 'TXO20000L6', 'TXFC7') is moved on by the years since, so that
// the examples keep trading the same months, yet to come.
const EXAMPLES_YEAR = 2026;
function examplesOfThisYear(code, year = new Date().getFullYear()) {
  const years = Math.max(0, year - EXAMPLES_YEAR);
  if (years === 0) return code;
  return code
    .replace(/'(20\d\d)(0[1-9]|1[0-2])'/g, (_, y, m) => `'${Number(y) + years}${m}'`)
    .replace(/'([A-Z]{3}\d{0,5}[A-X])(\d)'/g, (_, head, d) => `'${head}${(Number(d) + years) % 10}'`);
}

test('the examples\' contracts move on to the year they run in, and nothing else does', () => {
  const code = "convertSymbol('FITX', '202612'); { symbol: 'TXFL6' }, 'TXO20505L6', 'TXFC7', "
    + "queryTransfers(account, '20261201', '20261213', '2317'); 'B0000001'";
  const cases = [
    [2026, code],
    [2027, "convertSymbol('FITX', '202712'); { symbol: 'TXFL7' }, 'TXO20505L7', 'TXFC8', "
      + "queryTransfers(account, '20261201', '20261213', '2317'); 'B0000001'"],
    [2029, "convertSymbol('FITX', '202912'); { symbol: 'TXFL9' }, 'TXO20505L9', 'TXFC0', "
      + "queryTransfers(account, '20261201', '20261213', '2317'); 'B0000001'"],
  ];
  for (const [year, expected] of cases) assert.strictEqual(examplesOfThisYear(code, year), expected, String(year));
});

// The addon as the examples' require('zelan_js') gives it, with every result
// of the session's methods watched: a result that is no success is noted.
function watchedAddon(failures) {
  const watch = (target, where) => new Proxy(target, {
    get(obj, prop) {
      const value = Reflect.get(obj, prop, obj);
      if (typeof value === 'function') {
        return (...args) => {
          const result = value.apply(obj, args);
          if (result && typeof result === 'object' && result.isSuccess === false) {
            failures.push(`${where}.${String(prop)}: ${result.message}`);
          }
          return result;
        };
      }
      if (value && typeof value === 'object' && ['stock', 'futopt', 'accounting', 'futoptAccounting'].includes(prop)) {
        return watch(value, `${where}.${prop}`);
      }
      return value;
    },
  });
  const addon = require('../..');
  function CoreSdk(...args) {
    return watch(new addon.CoreSdk(...args), 'sdk');
  }
  return { ...addon, CoreSdk };
}

test('the README\'s API examples run against the sandbox gateway', { timeout: 120000 }, async (t) => {
  const { setup, sections } = apiExamples(README);
  assert.match(setup, /new CoreSdk\(/, 'the set-up block makes the session');
  assert.ok(sections.length >= 10, `the API sections with examples: ${sections.map((s) => s.title)}`);
  for (const s of sections) {
    assert.ok(s.blocks.length > 0 || s.skipped.every((why) => why.length > 0), s.title);
  }

  const gateway = await startSandbox({ args: ['--gateway'] });
  const saved = { ...process.env };
  try {
    const { user } = await gateway.command({ cmd: 'gateway_user' });
    Object.assign(process.env, {
      SSL_CERT_FILE: gateway.caFile,
      ZELAN_GATEWAY_URL: `wss://localhost:${gateway.wssPort}/TASP/XCPXWS`,
      ZELAN_PERSONAL_ID: user.personalId,
      ZELAN_PASSWORD: user.password,
      ZELAN_API_KEY: user.apiKey,
      ZELAN_CERT_PATH: user.certPath,
      ZELAN_CERT_PASS: user.certPass,
    });
    const quiet = { log: () => {}, error: () => {} };
    for (const section of sections.filter((s) => s.blocks.length > 0)) {
      await t.test(section.title, () => {
        const failures = [];
        const addon = watchedAddon(failures);
        const requireAddon = (name) => {
          assert.strictEqual(name, 'zelan_js');
          return addon;
        };
        // Each section in a scope of its own, after the set-up; the set-up's
        // session is logged out after it.
        const body = examplesOfThisYear(`${setup}\ntry {\n{\n${section.blocks.join('\n')}\n}\n} finally { sdk.logout(); }`);
        // eslint-disable-next-line no-new-func
        new Function('require', 'console', body)(requireAddon, quiet);
        assert.deepStrictEqual(failures, [], `calls of "${section.title}" that failed`);
      });
    }
  } finally {
    for (const k of Object.keys(process.env)) if (!(k in saved)) delete process.env[k];
    Object.assign(process.env, saved);
    await gateway.stop();
  }
});

module.exports = { falseNotBuiltClaims, apiExamples, multiRequestCalls, examplesOfThisYear };
