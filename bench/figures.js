'use strict';
// The bench's figures: summaries of samples, and the account of the late
// paced fills (bench/run.js).

function stats(samples) {
  const s = Float64Array.from(samples).sort();
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  const mean = s.reduce((a, b) => a + b, 0) / s.length;
  return { n: s.length, p50: at(0.5), p99: at(0.99), mean, min: s[0], max: s[s.length - 1] };
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const mid = Math.floor(s.length / 2);
  return s.length % 2 === 1 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

// The median over the rounds of each round's ratio `sdk[i] / floor[i]` (the
// p50s of the two sides of one round, run one after the other): a stretch
// of rounds in which the machine is slower weighs on both sides of each of
// them, where a ratio of the two sides' medians could take one side's median
// from the slow stretch and the other's from the fast one. Null without a
// round.
function pairedRatio(sdk, floor) {
  const ratios = [];
  for (let i = 0; i < Math.min(sdk.length, floor.length); i++) ratios.push(sdk[i] / floor[i]);
  return ratios.length > 0 ? median(ratios) : null;
}

// (3a) Whose are the late fills: for each measured fill, the SDK's latency,
// the floor client's over the same fill (written to it at the same moment)
// and whether a collection of the SDK's JavaScript heap overlapped it; each
// counted from the end of the sandbox's write to that client.
// `f`: the paced-fills job's answer (`fills`: [number, written ns, arrived
// ns], `alsoWrittenNs`); `floorTimes`: Map fill number -> ns.
// The SDK's slowest 1 % (at least one fill) are each put down to the machine (the floor was late
// too, by at least half the SDK's latency), to the collector (a pause
// overlapped it), or to us (neither).
function fillOutliers(f, floorTimes) {
  const rows = [];
  for (const [n, writtenNs, arrivedNs] of f.fills) {
    const alsoWritten = f.alsoWrittenNs[n - 1];
    if (!floorTimes.has(n) || alsoWritten === undefined) continue;
    const sdkUs = (arrivedNs - writtenNs) / 1e3;
    const floorUs = Number(floorTimes.get(n) - BigInt(alsoWritten)) / 1e3;
    const collected = f.gc.some(([start, end]) => start < arrivedNs && end > writtenNs);
    rows.push({ sdkUs, floorUs, collected });
  }
  if (rows.length === 0) return null;
  const ours = stats(rows.map((x) => x.sdkUs - x.floorUs));
  const slow = [...rows].sort((a, b) => b.sdkUs - a.sdkUs).slice(0, Math.ceil(rows.length / 100));
  const threshold = slow[slow.length - 1].sdkUs;
  const machine = slow.filter((x) => x.floorUs >= x.sdkUs / 2);
  const collector = slow.filter((x) => x.floorUs < x.sdkUs / 2 && x.collected);
  return {
    fills: rows.length, oursP50: ours.p50, oursP99: ours.p99, thresholdUs: threshold, slow: slow.length,
    machine: machine.length, collector: collector.length, ours: slow.length - machine.length - collector.length,
    gcPauses: f.gc.length,
  };
}

// ---------------------------------------------------------------- the verdict rows (bench/paced.js)

// The clients of an order row, side by side in each round: the minimal C++
// client, the plain JavaScript client on `ws`, and Stock.placeOrder.
const CLIENTS = ['cpp', 'js', 'sdk'];

// The verdict rows' goals: placeOrder's p50 against each other client's and
// its CPU time per order against the JavaScript client's, per shape; the fill
// stream's share of a core and its latency.
const PACED_GOAL = {
  paced: { toCpp: 1.3, toJs: 0.9, cpuToJs: 1.2 },
  backToBack: { toCpp: 2, toJs: 0.9 },
  stream: { percentOfCore: 10, p50Us: 50, p99Us: 1000 },
};

// A process's CPU time (µs) over `count` orders, per order; null without
// orders.
function cpuPerOrder(cpuUs, count) {
  return count > 0 && Number.isFinite(cpuUs) ? cpuUs / count : null;
}

// One order shape's figures from its rounds, each {cpp, js, sdk} of
// {samples (µs), cpuUs, wallUs}: per client the spread of all its samples,
// the p50 and the CPU time per order of each round, their medians, the CPU
// time per order over all rounds and the mean time from one order's start
// to the next (`periodUs`, the pace as it came out); and placeOrder's
// ratios, each the median of the rounds' ratios (pairedRatio): its p50 to
// the C++ client's and to the JavaScript client's, its CPU per order to
// the JavaScript client's.
function shapeFigures(rounds) {
  const clients = {};
  for (const name of CLIENTS) {
    const runs = rounds.map((r) => r[name]);
    const orders = runs.reduce((n, x) => n + x.samples.length, 0);
    const cpuUs = runs.reduce((n, x) => n + x.cpuUs, 0);
    const roundP50 = runs.map((x) => stats(x.samples).p50);
    const roundCpu = runs.map((x) => cpuPerOrder(x.cpuUs, x.samples.length));
    const { n, p50, p99, mean, max } = stats(runs.flatMap((x) => x.samples));
    clients[name] = { n, p50, p99, mean, max, roundP50, medianP50: median(roundP50), roundCpuPerOrderUs: roundCpu,
      cpuPerOrderUs: cpuPerOrder(cpuUs, orders), periodUs: runs.reduce((t, x) => t + x.wallUs, 0) / orders };
  }
  const { cpp, js, sdk } = clients;
  return {
    clients,
    ratios: {
      toCpp: pairedRatio(sdk.roundP50, cpp.roundP50),
      toJs: pairedRatio(sdk.roundP50, js.roundP50),
      cpuToJs: pairedRatio(sdk.roundCpuPerOrderUs, js.roundCpuPerOrderUs),
    },
  };
}

// The fill stream's figures: the session's CPU time over the stream as a
// percent of one core and per fill, and the fills' latency (µs).
function streamFigures({ cpuUs, wallUs, latencyUs, sent, delivered }) {
  return {
    sent, delivered, cpuUs, wallUs,
    percentOfCore: wallUs > 0 ? (100 * cpuUs) / wallUs : null,
    cpuPerFillUs: cpuPerOrder(cpuUs, delivered),
    fillsPerSecond: wallUs > 0 ? delivered / (wallUs / 1e6) : null,
    latency: latencyUs.length > 0 ? stats(latencyUs) : null,
  };
}

// A figure at or under its bound; a figure missing is no pass.
const within = (v, bound) => typeof v === 'number' && Number.isFinite(v) && v <= bound;
const fixed = (v, digits = 2) => (v === null || v === undefined ? '-' : v.toFixed(digits));
const micros = (v) => (v === undefined || v === null ? '-' : `${v >= 100 ? v.toFixed(0) : v.toFixed(1)} µs`);

// The verdicts of one pass (`pass`: {label, shapes: {key: {label, gapUs,
// figures}}, stream}), each {id, target, value, pass}; `id` names it in the
// results ("<pass key>/<shape key>/<ratio>", "<pass key>/stream/...").
function pacedVerdicts(pass, goal = PACED_GOAL) {
  const out = [];
  for (const [key, shape] of Object.entries(pass.shapes || {})) {
    const f = shape.figures;
    const g = shape.gapUs > 0 ? goal.paced : goal.backToBack;
    const head = `(6) ${shape.label}, ${pass.label}`;
    const p50 = (other) => `the rounds' p50s, medians: ${micros(f.clients.sdk.medianP50)} / ${micros(f.clients[other].medianP50)}`;
    out.push({ id: `${pass.key}/${key}/toCpp`, target: `${head}: placeOrder p50 ≤ ${g.toCpp} × the C++ client's`,
      value: `${fixed(f.ratios.toCpp)} (the rounds' ratios, median; ${p50('cpp')})`, pass: within(f.ratios.toCpp, g.toCpp) });
    out.push({ id: `${pass.key}/${key}/toJs`, target: `${head}: placeOrder p50 ≤ ${g.toJs} × the JS client's`,
      value: `${fixed(f.ratios.toJs)} (the rounds' ratios, median; ${p50('js')})`, pass: within(f.ratios.toJs, g.toJs) });
    if (g.cpuToJs !== undefined) {
      out.push({ id: `${pass.key}/${key}/cpuToJs`, target: `${head}: placeOrder CPU per order ≤ ${g.cpuToJs} × the JS client's`,
        value: `${fixed(f.ratios.cpuToJs)} (the rounds' ratios, median; over all rounds ${micros(f.clients.sdk.cpuPerOrderUs)}`
          + ` / ${micros(f.clients.js.cpuPerOrderUs)})`,
        pass: within(f.ratios.cpuToJs, g.cpuToJs) });
    }
  }
  const s = pass.stream;
  if (s) {
    const g = goal.stream;
    const head = `(7) fill stream, 1 per ms, ${pass.label}`;
    const whole = s.delivered === s.sent && s.sent > 0;
    out.push({ id: `${pass.key}/stream/cpu`, target: `${head}: the session's CPU ≤ ${g.percentOfCore} % of a core`,
      value: `${fixed(s.percentOfCore, 1)} % (${micros(s.cpuPerFillUs)} per fill)`,
      pass: within(s.percentOfCore, g.percentOfCore) });
    out.push({ id: `${pass.key}/stream/latency`,
      target: `${head}: fill latency p50 ≤ ${g.p50Us} µs and p99 ≤ ${g.p99Us} µs, all delivered`,
      value: s.latency ? `p50 ${micros(s.latency.p50)}, p99 ${micros(s.latency.p99)}, ${s.delivered} of ${s.sent}` : 'none delivered',
      pass: !!s.latency && whole && within(s.latency.p50, g.p50Us) && within(s.latency.p99, g.p99Us) });
  }
  return out;
}

module.exports = {
  stats, median, pairedRatio, fillOutliers, CLIENTS, PACED_GOAL, cpuPerOrder, shapeFigures, streamFigures, pacedVerdicts,
};
