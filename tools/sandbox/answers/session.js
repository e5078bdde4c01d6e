'use strict';
// The session's own requests that are not logins.
//
//   XCPRecover  (no interface)  the events missed during a gap: the sandbox
//                               keeps every connection's reports flowing, so a
//                               logged-in session has missed none (an empty
//                               list); a script may answer otherwise.
module.exports = (ctx) => {
  const { ok, failure, session } = ctx;
  return (ws, header) => {
    if (header._oprn !== 'XCPRecover') return null;
    if (!session(ws).loggedIn) return failure('XCPRecover', '尚未登入');
    return ok('XCPRecover', { RECs: { RECs: [] } });
  };
};
