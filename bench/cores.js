'use strict';
// The callers' core of the order rows (bench/run.js). The cores of this
// kind of virtual machine are not equally fast, nor for long: an RSA
// signature took 275 µs on one and 360 µs on another at the same moment.
// The SDK's caller keeps its core through a round (it waits for each reply
// without sleeping) while the floor client sleeps in every read and is put
// wherever the system finds room, so an unequal core weighed on one side
// only. Both callers (the SDK worker's JavaScript thread, which makes the
// body, signs it and waits for the reply; the floor client's one thread)
// therefore run on one core set aside for them, in turn, as the rounds
// alternate; every other thread of those processes and of the bench gateway
// runs on the other cores, so that nothing busy moves onto the callers'
// core while a floor client sleeps in its read. Once the order rows are
// measured, `releaseAll` gives every pinned process all its cores again:
// the fill rows that follow run as the system places them. Linux only, through
// `taskset` (util-linux); elsewhere, or with fewer than 4 cores, nothing is
// pinned and the plan says why.
const { execFileSync } = require('child_process');
const fs = require('fs');

// "0-3,6" -> [0, 1, 2, 3, 6]; null for a text that is no such list.
function parseList(text) {
  const out = [];
  for (const part of text.trim().split(',')) {
    const m = /^(\d+)(?:-(\d+))?$/.exec(part);
    if (!m) return null;
    const [a, b] = [Number(m[1]), Number(m[2] ?? m[1])];
    if (b < a) return null;
    for (let c = a; c <= b; c++) out.push(c);
  }
  return out;
}

// The cores this process may use (Linux), or {skipped: why}.
function usable(status = null) {
  if (status === null) {
    if (process.platform !== 'linux') return { skipped: 'not Linux' };
    try {
      status = fs.readFileSync('/proc/self/status', 'utf8');
    } catch (e) {
      return { skipped: `no /proc/self/status (${e.code || e.message})` };
    }
  }
  const m = /^Cpus_allowed_list:\s*(\S+)/m.exec(status);
  const cores = m ? parseList(m[1]) : null;
  return cores ? { cores } : { skipped: 'the usable cores are unknown' };
}

// The verdict rows' small machine: {list: "0,1,2", all: "..."}, the first
// `count` usable cores, on which every process of that pass runs; or
// {skipped: why} where the machine has fewer than `count` + 1 usable cores
// (the pass would be the same as the one on all cores) or is not Linux.
function narrowPlan(count = 3, status = null) {
  const u = usable(status);
  if (u.skipped) return { skipped: u.skipped };
  if (u.cores.length <= count) return { skipped: `${u.cores.length} usable cores (fewer than ${count + 1})` };
  return { list: u.cores.slice(0, count).join(','), all: u.cores.join(',') };
}

// Every thread of the running process `pid` onto the cores `list`; the
// threads and processes it starts later inherit them. Throws where taskset
// fails.
function pinProcess(pid, list) {
  execFileSync('taskset', ['-a', '-p', '-c', list, String(pid)], { stdio: 'ignore' });
}

// The cores process `pid` may run on ("0-2"), or null when unknown.
function allowedList(pid) {
  try {
    const m = /^Cpus_allowed_list:\s*(\S+)/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? m[1] : null;
  } catch (e) {
    return null;
  }
}

// {caller, others: "list"} from the cores this process may use (the last
// one for the callers), or {skipped: why}. `status`: the text of
// /proc/self/status (read when not given).
function plan(status = null) {
  const u = usable(status);
  if (u.skipped) return { skipped: u.skipped };
  const { cores } = u;
  if (cores.length < 4) return { skipped: `${cores.length} usable cores (fewer than 4)` };
  const caller = cores[cores.length - 1];
  return { caller, others: cores.filter((c) => c !== caller).join(','), all: cores.join(','), pinned: [] };
}

function taskset(list, tid) {
  execFileSync('taskset', ['-p', '-c', list, String(tid)], { stdio: 'ignore' });
}

function threadsOf(pid) {
  return fs.readdirSync(`/proc/${pid}/task`).map(Number);
}

// Applies `fn` where the plan allows; a failure (no taskset, a process
// gone) turns the plan into a skipped one, and nothing more is pinned.
function apply(p, fn) {
  if (p.skipped) return;
  try {
    fn();
  } catch (e) {
    const { pinned, all } = p;
    p.skipped = `taskset failed (${e.code || e.message})`;
    for (const key of ['caller', 'others', 'all', 'pinned']) delete p[key];
    release(pinned, all);
  }
}

// Every thread of the processes `pids` back on the cores `all`, as far as
// they still run.
function release(pids, all) {
  for (const pid of pids) {
    try {
      for (const tid of threadsOf(pid)) taskset(all, tid);
    } catch (e) {
      // gone meanwhile: nothing to give back
    }
  }
}

// Gives every process pinned so far all its cores again (the plan stays,
// for the record).
function releaseAll(p) {
  if (p.skipped) return;
  release(p.pinned, p.all);
  p.pinned = [];
}

// Every thread of `pid` off the callers' core (threads it makes later
// inherit it).
function keepAway(p, pid) {
  apply(p, () => {
    p.pinned.push(pid);
    for (const tid of threadsOf(pid)) taskset(p.others, tid);
  });
}

// The main thread of `pid` on the callers' core, its other threads off it.
function pinCaller(p, pid) {
  apply(p, () => {
    p.pinned.push(pid);
    for (const tid of threadsOf(pid)) taskset(tid === pid ? String(p.caller) : p.others, tid);
  });
}

module.exports = { plan, parseList, keepAway, pinCaller, releaseAll, narrowPlan, pinProcess, allowedList };
