#!/usr/bin/env node
'use strict';
// `npm pack` runs this before packing: it brings the addon in ./build up to
// date and copies it to prebuilds/<platform>-<arch>/zelan_js.node, where the
// loader and the install step of the packed package look for it. After
// packing, `node scripts/prebuild.js --clean` removes the copy again, so that
// a source checkout keeps loading and rebuilding its own build.
const fs = require('fs');
const path = require('path');
const { ROOT, BUILD_DIR, jobs, run, buildAddon } = require('./build');
const { prebuiltFile } = require('./prebuilt');

const PREBUILDS = path.join(ROOT, 'prebuilds');

function main() {
  if (process.argv.includes('--clean')) {
    fs.rmSync(PREBUILDS, { recursive: true, force: true });
    return;
  }
  if (fs.existsSync(path.join(BUILD_DIR, 'CMakeCache.txt'))) {
    // Configured already: bring the addon target alone up to date.
    run('cmake', ['--build', BUILD_DIR, '--target', 'zelan_js', '--parallel', String(jobs())]);
  } else {
    buildAddon({ tests: false });
  }
  const built = path.join(BUILD_DIR, 'Release', 'zelan_js.node');
  const target = prebuiltFile(ROOT);
  fs.mkdirSync(path.dirname(target), { recursive: true });
  // Copied beside, then renamed into place: a process that loads the addon
  // meanwhile (the tests run in parallel) never maps a half-written file.
  const partial = `${target}.${process.pid}.partial`;
  fs.copyFileSync(built, partial);
  fs.renameSync(partial, target);
  process.stdout.write(`prebuilt binary: ${path.relative(ROOT, target)}\n`);
}

main();
