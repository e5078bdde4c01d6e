#!/usr/bin/env node
'use strict';
// `npm run demo`: starts the sandbox gateway (its test CA and a throwaway user
// certificate are made on first use under tools/sandbox/.certs/), runs an
// example against it and exits with the example's exit code.
//   node examples/demo.js [quickstart|apikey|futopt]
const { spawn } = require('child_process');
const path = require('path');
const { startSandbox } = require('../tools/sandbox/client');

async function main() {
  const name = process.argv[2] || 'quickstart';
  if (!['quickstart', 'apikey', 'futopt'].includes(name)) throw new Error(`no example named ${name}`);
  const sandbox = await startSandbox({ args: ['--gateway'] });
  try {
    const { user } = await sandbox.command({ cmd: 'gateway_user' });
    const url = `wss://localhost:${sandbox.wssPort}/TASP/XCPXWS`;
    process.stdout.write(`sandbox gateway at ${url} (test CA ${sandbox.caFile})\n`);
    process.stdout.write(`running examples/${name}.js\n`);
    const env = {
      ...process.env,
      SSL_CERT_FILE: sandbox.caFile,  // the connection trusts the sandbox's test CA
      ZELAN_GATEWAY_URL: url,
      ZELAN_PERSONAL_ID: user.personalId,
      ZELAN_PASSWORD: user.password,
      ZELAN_API_KEY: user.apiKey,
      ZELAN_CERT_PATH: user.certPath,
      ZELAN_CERT_PASS: user.certPass,
    };
    const child = spawn(process.execPath, [path.join(__dirname, `${name}.js`)], { env, stdio: 'inherit' });
    // A synchronous call that never returns cannot time itself out: the
    // launcher ends the example after a minute.
    const watchdog = setTimeout(() => {
      process.stderr.write(`examples/${name}.js did not finish within 60 s; stopping it\n`);
      child.kill('SIGKILL');
    }, 60000);
    const code = await new Promise((resolve) => {
      child.on('exit', (status, signal) => resolve(status ?? (signal ? 1 : 0)));
    });
    clearTimeout(watchdog);
    return code;
  } finally {
    await sandbox.stop();
  }
}

main().then((code) => process.exit(code), (e) => {
  process.stderr.write(`demo failed: ${e.stack || e}\n`);
  process.exit(1);
});
