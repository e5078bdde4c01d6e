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

module.exports = { stats, median, pairedRatio, fillOutliers };
