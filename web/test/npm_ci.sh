#!/bin/sh
# Installs the test's npm packages as the lock file pins them. Where the npm registry cannot be
# reached at all (no route, no name, a certificate this machine does not trust), the page's tests
# are skipped with that reason: they cannot be set up here, which says nothing of the page.
log=npm-ci.log
if "$@" >"$log" 2>&1; then
  cat "$log"
  exit 0
fi
cat "$log"
reason=$(sed -n 's/^npm \(ERR!\|error\) code \(SELF_SIGNED_CERT_IN_CHAIN\|UNABLE_TO_GET_ISSUER_CERT_LOCALLY\|UNABLE_TO_VERIFY_LEAF_SIGNATURE\|DEPTH_ZERO_SELF_SIGNED_CERT\|CERT_[A-Z_]*\|ENOTFOUND\|ECONNREFUSED\|ECONNRESET\|ETIMEDOUT\|EAI_AGAIN\|ENETUNREACH\)$/\2/p' "$log" | head -n 1)
if [ -n "$reason" ]; then
  echo "SKIPPED: the npm registry cannot be reached from here ($reason): the page's tests are not run" |
    tee -a "$log"
  exit 77
fi
exit 1
