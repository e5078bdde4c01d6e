'use strict';
// The bench's accounts of where time goes: the late paced fills put down to
// the machine, the collector or the SDK, and an order's road in the parts the
// SDK controls beside the floor client's. A wrong account sends the speed
// work after the wrong cause. And the core the order rows' two callers share.
const test = require('node:test');
const assert = require('node:assert');
const { fillOutliers, pairedRatio, cpuPerOrder, shapeFigures, streamFigures, pacedVerdicts, PACED_GOAL } = require('../../bench/figures');
const { road, slowest } = require('../../bench/stages');
const cores = require('../../bench/cores');
const { fillLatencies } = require('../../bench/js_client');

test('the slowest fills are put down to the machine, the collector or the SDK, fill by fill', () => {
  // 200 fills: written at n ms, the floor's copy 1 µs later. The SDK
  // takes 20 µs and the floor 10 µs, but for the slowest two: fill 7 (the
  // floor late too) and fill 50 (a collection overlapping it, the floor on
  // time). A pause that ends before fill 90 is written accounts for nothing.
  const ms = 1e6;
  const fills = [];
  const alsoWrittenNs = [];
  const floorTimes = new Map();
  for (let n = 1; n <= 200; n++) {
    const written = n * ms;
    const sdkUs = { 7: 3000, 50: 2500 }[n] ?? 20;
    const floorUs = n === 7 ? 2800 : 10;
    fills.push([n, written, written + sdkUs * 1e3]);
    alsoWrittenNs[n - 1] = String(written + 1e3);
    floorTimes.set(n, BigInt(written + 1e3 + floorUs * 1e3));
  }
  const gc = [[50 * ms + 1e5, 50 * ms + 2e5], [89 * ms, 89.5 * ms]];
  const out = fillOutliers({ fills, alsoWrittenNs, gc }, floorTimes);
  assert.deepStrictEqual(
    { slow: out.slow, machine: out.machine, collector: out.collector, ours: out.ours, gcPauses: out.gcPauses, fills: out.fills },
    { slow: 2, machine: 1, collector: 1, ours: 0, gcPauses: 2, fills: 200 });
  assert.strictEqual(out.thresholdUs, 2500);
  assert.strictEqual(out.oursP50, 10);

  // Without the pause, fill 50 is ours (the other of the slowest two, an
  // ordinary fill, had the floor at half its time: the machine's); a fill
  // the floor did not read is left out of the account.
  floorTimes.delete(7);
  const alone = fillOutliers({ fills, alsoWrittenNs, gc: [] }, floorTimes);
  assert.deepStrictEqual([alone.fills, alone.slow, alone.machine, alone.collector, alone.ours], [199, 2, 1, 0, 1]);
  assert.strictEqual(fillOutliers({ fills, alsoWrittenNs, gc }, new Map()), null);
});

test("an order's road is cut into the parts the SDK controls, each beside the floor's same part", () => {
  // Two orders (ns marks), one without its routing mark; the floor's in µs.
  const sdk = [
    { js_call: 0, body_made: 10e3, frame_written: 30e3, reply_read: 80e3, reply_routed: 85e3, js_return: 100e3 },
    { js_call: 0, body_made: 14e3, frame_written: 40e3, reply_read: 90e3, js_return: 120e3 },
  ];
  const floor = [{ start: 0, written: 6, read: 40, parsed: 50 }, { start: 0, written: 8, read: 50, parsed: 58 }];
  assert.deepStrictEqual(road(sdk, floor).map((p) => [p.sdkUs, p.floorUs]), [
    [12, null],      // JS arguments → body: the floor has no such part
    [23, 7],         // body → frame written, against the floor's making and writing
    [50, 38],        // the gateway and the wire, on each side
    [5, null],       // routing: only the order that marked it
    [15, 9],         // routed → JS result (the first order only), against the floor's parse
  ]);
  assert.deepStrictEqual(road(sdk, null).map((p) => p.floorUs), [null, null, null, null, null]);
});

test('the slowest share of samples is taken by their own span, at least one', () => {
  const rows = [{ a: 0, b: 5 }, { a: 10, b: 40 }, { a: 0, b: 20 }, { a: 3 }];
  assert.deepStrictEqual(slowest(rows, 'a', 'b', 0.5), [{ a: 10, b: 40 }, { a: 0, b: 20 }]);
  assert.deepStrictEqual(slowest(rows, 'a', 'b', 0.01), [{ a: 10, b: 40 }]);
});

// Runs bench/markdown.js on `results`; its output.
function markdown(results) {
  const { execFileSync } = require('node:child_process');
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-md-'));
  const file = path.join(dir, 'results.json');
  fs.writeFileSync(file, JSON.stringify(results));
  try {
    return execFileSync(process.execPath, [path.join(__dirname, '..', '..', 'bench', 'markdown.js'), file], { encoding: 'utf8' });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The last cell of the table row that starts with `start`.
function verdictCell(out, start) {
  const row = out.split('\n').find((line) => line.startsWith(`| ${start} |`));
  assert.ok(row, `a row "${start}" in:\n${out}`);
  return row.split(' | ').pop().replace(/ \|$/, '');
}

const machine = { cpu: 'cpu', cores: 2, memory: '1 MiB', os: 'os', node: 'v20', loadAverage: [0, 0, 0] };

test("bench/README.md's tables give each transport its own verdict", () => {
  // Verdicts that differ between wss and ws: "(1b) ws" must not take the
  // verdict of "(1b) wss: ...", which comes first. The unsigned rows of the
  // awake gateway are extra rows: no verdict, whatever the results hold.
  const verdicts = [
    ['(1a) wss: unsigned placeOrder p50 ≤ 1.3 × floor p50', false],
    ['(1b) wss: signed placeOrder p50 ≤ 1.1 × the floor signing each order', false],
    ['(1b) ws: signed placeOrder p50 ≤ 1.1 × the floor signing each order', true],
    ['(3b) ≥ 300,000 fills/s', true],
  ].map(([target, pass]) => ({ target, value: '', pass }));
  const signed = { medianP50: { sdk: 500, floor: 200 }, sdk: { p99: 900 }, signingFloor: { medianP50: 480, ratio: 1.04 } };
  const orders = { wss: { signed }, ws: { signed } };
  const out = markdown({ date: '2026-12-15T00:00:00Z', machine, signature: { p50: 260 }, orders, verdicts });
  assert.strictEqual(verdictCell(out, '(1b) `placeOrder`, `login` (signed), wss, p50'), '**FAIL**');
  assert.strictEqual(verdictCell(out, '(1b) `placeOrder`, `login` (signed), ws, p50'), 'PASS');
  assert.strictEqual(verdictCell(out, '(1a) extra: wss'), '');
});

test("the order rows' callers get the last usable core, the rest the others, or no pinning and why", () => {
  const status = (list) => `Name:\tnode\nCpus_allowed:\tff\nCpus_allowed_list:\t${list}\nMems_allowed_list:\t0\n`;
  assert.deepStrictEqual(cores.plan(status('0-7')),
    { caller: 7, others: '0,1,2,3,4,5,6', all: '0,1,2,3,4,5,6,7', pinned: [] });
  // A process already limited to some cores (taskset, a container) keeps to them.
  assert.deepStrictEqual(cores.plan(status('0,2-4,9')), { caller: 9, others: '0,2,3,4', all: '0,2,3,4,9', pinned: [] });
  for (const [list, why] of [['0-2', /3 usable cores/], ['0,1', /2 usable cores/], ['0-x', /unknown/], ['5-3', /unknown/]]) {
    assert.match(cores.plan(status(list)).skipped, why, list);
  }
  assert.match(cores.plan('Name:\tnode\n').skipped, /unknown/);
});

test("an order row is judged on its rounds' own ratios, so that a slow stretch of the machine weighs on both sides", () => {
  // Five fast rounds, then four slow ones in which both sides take longer
  // (a run of the bench): the two sides' medians fall in different
  // stretches (392 / 316 = 1.24), while all rounds but one have the SDK
  // within 8 % of its floor.
  const sdk = [314, 454, 316, 325, 317, 392, 430, 402, 422];
  const floor = [298, 312, 316, 303, 310, 383, 404, 388, 397];
  assert.strictEqual(Math.round(pairedRatio(sdk, floor) * 100) / 100, 1.05);
  // Only paired rounds count; no round gives no ratio.
  assert.strictEqual(pairedRatio([200, 100, 999], [100, 100]), 1.5);
  assert.strictEqual(pairedRatio([], []), null);
});

// One client's run of a round: `p50` µs per order (as all its samples),
// `cpuUs` over `n` orders.
const runOf = (p50, cpuUs, n = 4) => ({ samples: Array(n).fill(p50), cpuUs, wallUs: n * 1000 });

test("a shape's ratios are the medians of the rounds' own ratios, its CPU per order the process's time over its orders", () => {
  // Three rounds; the third a slow stretch for all three clients. The SDK
  // is 1.5 × the C++ client and 0.75 × the JS client in each round, and
  // takes 2, 2 and 4 × the JS client's CPU time per order.
  const rounds = [
    { cpp: runOf(100, 400), js: runOf(200, 800), sdk: runOf(150, 1600) },
    { cpp: runOf(110, 400), js: runOf(220, 800), sdk: runOf(165, 1600) },
    { cpp: runOf(300, 400), js: runOf(600, 400), sdk: runOf(450, 1600) },
  ];
  const f = shapeFigures(rounds);
  assert.strictEqual(f.ratios.toCpp, 1.5);
  assert.strictEqual(Math.round(f.ratios.toJs * 100) / 100, 0.75);
  assert.strictEqual(f.ratios.cpuToJs, 2);
  // CPU per order over all rounds: 4,800 µs over 12 orders, against
  // 2,000 over 12; per round 400 / 200 / 100 µs for the JS client.
  assert.strictEqual(f.clients.sdk.cpuPerOrderUs, 400);
  assert.strictEqual(Math.round(f.clients.js.cpuPerOrderUs * 100) / 100, 166.67);
  assert.deepStrictEqual(f.clients.js.roundCpuPerOrderUs, [200, 200, 100]);
  assert.deepStrictEqual(f.clients.cpp.roundP50, [100, 110, 300]);
  assert.strictEqual(f.clients.cpp.medianP50, 110);
  assert.strictEqual(f.clients.sdk.periodUs, 1000);
  assert.strictEqual(f.clients.sdk.n, 12);

  assert.strictEqual(cpuPerOrder(1000, 4), 250);
  assert.strictEqual(cpuPerOrder(1000, 0), null);
  assert.strictEqual(cpuPerOrder(undefined, 4), null);
});

test("a fill stream's CPU is the session's share of a core over the stream's wall time", () => {
  const s = streamFigures({ cpuUs: 150000, wallUs: 2000000, latencyUs: [10, 20, 30, 40], sent: 2000, delivered: 2000 });
  assert.strictEqual(s.percentOfCore, 7.5);
  assert.strictEqual(s.cpuPerFillUs, 75);
  assert.strictEqual(s.fillsPerSecond, 1000);
  assert.strictEqual(s.latency.p50, 30);
  const none = streamFigures({ cpuUs: 0, wallUs: 0, latencyUs: [], sent: 5, delivered: 0 });
  assert.deepStrictEqual([none.percentOfCore, none.cpuPerFillUs, none.latency], [null, null, null]);
});

test("the plain JavaScript client's fill latencies leave out the warm-up fills and those that never came", () => {
  // Times near a long uptime, where a Number no longer holds every
  // nanosecond: the latencies must still come out to the nanosecond.
  const base = 2n ** 60n;
  const writtenNs = [0, 1, 2, 3, 4].map((n) => String(base + BigInt(n) * 1000000n));
  const arrived = [null, String(base + 5000n), String(base + 1000000n + 7001n), null, String(base + 3000000n + 150250n), null];
  const out = fillLatencies({ writtenNs }, arrived, 1);
  // Fill 1 is the warm-up, fills 3 and 5 never came.
  assert.deepStrictEqual(out, { latencyUs: [7.001, 150.25], delivered: 2, warmupDelivered: 1 });
  assert.deepStrictEqual(fillLatencies({ writtenNs }, [null], 0), { latencyUs: [], delivered: 0, warmupDelivered: 0 });
});

test('the verdict rows pass at their bounds and fail above them or without a figure', () => {
  const figures = (toCpp, toJs, cpuToJs) => ({
    clients: Object.fromEntries(['cpp', 'js', 'sdk'].map((k) => [k, { medianP50: 100, cpuPerOrderUs: 50 }])),
    ratios: { toCpp, toJs, cpuToJs },
  });
  const stream = (percentOfCore, p50, p99, delivered = 100) => ({ sent: 100, delivered, percentOfCore, cpuPerFillUs: 1,
    latency: p50 === null ? null : { p50, p99 } });
  const judge = (shapes, s) => Object.fromEntries(pacedVerdicts({ key: 'all', label: 'all cores', shapes, stream: s })
    .map((v) => [v.id, v.pass]));
  const g = PACED_GOAL;
  // At the bounds: all pass. Back to back has no CPU verdict.
  assert.deepStrictEqual(judge({
    backToBack: { label: 'back to back', gapUs: 0, figures: figures(g.backToBack.toCpp, g.backToBack.toJs, 9) },
    every1ms: { label: '1 per 1 ms', gapUs: 1000, figures: figures(g.paced.toCpp, g.paced.toJs, g.paced.cpuToJs) },
  }, stream(g.stream.percentOfCore, g.stream.p50Us, g.stream.p99Us)), {
    'all/backToBack/toCpp': true, 'all/backToBack/toJs': true,
    'all/every1ms/toCpp': true, 'all/every1ms/toJs': true, 'all/every1ms/cpuToJs': true,
    'all/stream/cpu': true, 'all/stream/latency': true,
  });
  // A paced shape judged by the paced goals, not the back-to-back ones:
  // 1.5 × the C++ client passes back to back only.
  assert.deepStrictEqual(judge({
    backToBack: { label: 'back to back', gapUs: 0, figures: figures(1.5, 0.91, 1) },
    every10ms: { label: '1 per 10 ms', gapUs: 10000, figures: figures(1.5, 0.5, 1.21) },
  }, stream(10.1, 50, 1000)), {
    'all/backToBack/toCpp': true, 'all/backToBack/toJs': false,
    'all/every10ms/toCpp': false, 'all/every10ms/toJs': true, 'all/every10ms/cpuToJs': false,
    'all/stream/cpu': false, 'all/stream/latency': true,
  });
  // A missing figure or a lost fill is no pass.
  assert.deepStrictEqual(judge({ every1ms: { label: '1 per 1 ms', gapUs: 1000, figures: figures(null, NaN, undefined) } },
    stream(null, 10, 100, 99)), {
    'all/every1ms/toCpp': false, 'all/every1ms/toJs': false, 'all/every1ms/cpuToJs': false,
    'all/stream/cpu': false, 'all/stream/latency': false,
  });
  assert.strictEqual(judge({}, stream(1, null, null))['all/stream/latency'], false);
});

test('the verdict rows\' small pass takes the first three usable cores, or is skipped below four', () => {
  const status = (list) => `Name:\tnode\nCpus_allowed_list:\t${list}\n`;
  assert.deepStrictEqual(cores.narrowPlan(3, status('0-7')), { list: '0,1,2', all: '0,1,2,3,4,5,6,7' });
  assert.deepStrictEqual(cores.narrowPlan(3, status('2,4-6')), { list: '2,4,5', all: '2,4,5,6' });
  assert.match(cores.narrowPlan(3, status('0-2')).skipped, /3 usable cores \(fewer than 4\)/);
  assert.match(cores.narrowPlan(3, 'Name:\tnode\n').skipped, /unknown/);
});

test("bench/README.md's verdict rows show each client's CPU per order, one verdict cell per shape and pass, and the plain client's fills under the session's without a verdict", () => {
  const client = (p50, cpu) => ({ medianP50: p50, p99: 3 * p50, cpuPerOrderUs: cpu });
  const shape = (label, gapUs) => ({ label, gapUs, orders: 10,
    figures: { clients: { cpp: client(150, 40), js: client(250, 300), sdk: client(500, 2000) },
      ratios: { toCpp: 3.33, toJs: 2, cpuToJs: 6.67 } } });
  const pass = { key: 'all', label: 'all cores', shapes: { backToBack: shape('back to back', 0), every1ms: shape('1 per 1 ms', 1000) },
    stream: { sent: 10, delivered: 10, percentOfCore: 190, cpuPerFillUs: 1900, latency: { p50: 40, p99: 900 } },
    // The same fills to the plain JavaScript client: far over the stream's
    // goals, yet a reference only.
    streamJs: { sent: 10, delivered: 9, percentOfCore: 21.4, cpuPerFillUs: 214, latency: { p50: 155, p99: 4000 } },
    // Calls that send nothing: a reference beside the shapes.
    coldCalls: { empty: { p50: 2.5, p99: 15 }, object: { p50: 2.25, p99: 20 }, getter: { p50: 9.5, p99: 40 },
      refused: { p50: 50, p99: 180 } } };
  const verdicts = pacedVerdicts(pass);
  assert.deepStrictEqual(verdicts.filter((v) => v.id.startsWith('all/stream')).map((v) => v.id),
    ['all/stream/cpu', 'all/stream/latency']);
  verdicts.find((v) => v.id === 'all/stream/latency').pass = true;
  const out = markdown({ date: '2026-12-15T00:00:00Z', machine, paced: { passes: [pass], narrow: { skipped: '2 usable cores' } },
    verdicts });
  assert.strictEqual(verdictCell(out, '(6) 1 per 1 ms, all cores'), '**FAIL** (toCpp, toJs, cpuToJs)');
  assert.strictEqual(verdictCell(out, '(7) fill stream, 1 per ms, all cores'), '**FAIL** (cpu)');
  // The reference row comes right under the session's, its figures in the
  // JS client's column, no verdict in its last cell.
  const lines = out.split('\n');
  const at = lines.findIndex((line) => line.startsWith('| (7) fill stream, 1 per ms, all cores |'));
  const reference = '(7) for reference: a plain JS `ws` client, the same fills, all cores';
  const cells = lines[at + 1].split('|').slice(1, -1).map((cell) => cell.trim());
  assert.strictEqual(cells.length, 7);
  assert.strictEqual(cells[0], reference);
  assert.strictEqual(cells[2], 'client CPU 21.4 % of a core (214 µs per fill); fill written to handler p50 155 µs, p99 4000 µs, 9 of 10');
  assert.deepStrictEqual([cells[1], cells[3], cells[4], cells[6]], ['', '', '', '']);
  const row = out.split('\n').find((line) => line.startsWith('| (6) 1 per 1 ms, all cores |'));
  assert.match(row, /\| 500 µs \(p99 1500 µs\); CPU 2000 µs \|/);
  assert.match(out, /\| \(6\), \(7\) on 3 cores \| skipped: 2 usable cores \|/);
  // No verdict comes of the calls that send nothing.
  assert.ok(!verdicts.some((v) => /send nothing|cold/.test(`${v.id} ${v.target}`)));
  const cold = lines.find((line) => line.startsWith('| for reference: calls that send nothing, 1 per 1 ms, all cores |'));
  assert.ok(cold, out);
  assert.deepStrictEqual(cold.split('|').slice(1, -1).map((cell) => cell.trim()), [
    'for reference: calls that send nothing, 1 per 1 ms, all cores', '',
    'empty call 2.5 µs (p99 15.0 µs); object literal 2.3 µs (p99 20.0 µs)',
    'getter `sdk.stock` 9.5 µs (p99 40.0 µs); `placeOrder` refused before sending 50.0 µs (p99 180 µs)',
    '', '', 'reference, no verdict']);
});
