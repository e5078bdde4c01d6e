#!/usr/bin/env node
'use strict';
// `npm run sandbox`: runs the sandbox gateway standalone in gateway mode and
// prints what a program needs to talk to it. Ends on Ctrl-C.
//   node tools/sandbox/gateway.js [--quiet]
const { startSandbox } = require('./client');

async function main() {
  const quiet = process.argv.includes('--quiet');
  const sandbox = await startSandbox({ args: ['--gateway', ...(quiet ? [] : ['--verbose'])] });
  const { user } = await sandbox.command({ cmd: 'gateway_user' });
  const url = `wss://localhost:${sandbox.wssPort}/TASP/XCPXWS`;
  const lines = [
    'zelan sandbox gateway is running (Ctrl-C to stop).',
    '',
    `  gateway URL         ${url}`,
    `  CA file             ${sandbox.caFile}   (trust it: SSL_CERT_FILE)`,
    `  personal id         ${user.personalId}`,
    `  password            ${user.password}`,
    `  API key             ${user.apiKey}`,
    `  certificate         ${user.certPath}`,
    `  certificate pass    ${user.certPass}`,
    '',
    'The examples read these from the environment; in another shell:',
    '',
    `  export ZELAN_GATEWAY_URL='${url}'`,
    `  export SSL_CERT_FILE='${sandbox.caFile}'`,
    `  export ZELAN_PERSONAL_ID='${user.personalId}'`,
    `  export ZELAN_PASSWORD='${user.password}'`,
    `  export ZELAN_API_KEY='${user.apiKey}'`,
    `  export ZELAN_CERT_PATH='${user.certPath}'`,
    `  export ZELAN_CERT_PASS='${user.certPass}'`,
    '  node examples/quickstart.js      # or examples/apikey.js',
    '',
    'These secrets are throwaway ones made for this machine\'s sandbox only.',
    '',
  ];
  process.stdout.write(lines.join('\n'));
  const stop = () => sandbox.stop().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main().catch((e) => {
  process.stderr.write(`sandbox gateway failed: ${e.stack || e}\n`);
  process.exit(1);
});
