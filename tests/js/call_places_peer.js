'use strict';
// The far end of call_places.test.js, a process of its own (fork), so that
// what it sends reaches the test process as I/O, in the poll phase of its
// event loop:
//   {http: url}   GETs url again and again, each request once the last was
//                 answered, until an answer reads "done"; then sends
//                 {httpDone: requests} (or {httpError: text})
//   "end"         ends the process
//   anything else is sent back as it is
const http = require('node:http');

function get(url, agent) {
  return new Promise((resolve, reject) => {
    http.get(url, { agent }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => resolve(body));
    }).on('error', reject);
  });
}

async function drive(url) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  let requests = 0;
  try {
    for (;;) {
      requests += 1;
      if ((await get(url, agent)) === 'done') return requests;
    }
  } finally {
    agent.destroy();
  }
}

process.on('message', (message) => {
  if (message === 'end') {
    process.disconnect();
  } else if (message !== null && typeof message === 'object' && typeof message.http === 'string') {
    drive(message.http).then((requests) => process.send({ httpDone: requests }),
      (err) => process.send({ httpError: String(err && err.stack ? err.stack : err) }));
  } else {
    process.send(message);
  }
});
