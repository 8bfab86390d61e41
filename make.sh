#!/usr/bin/env bash
# The README's commands (`./make.sh run`, `./make.sh test`): make with its arguments.
# A fresh Debian machine has no make, so this installs it first; the Makefile's
# targets install everything else they need.
set -euo pipefail
cd "$(dirname "$0")"
if ! command -v make >/dev/null; then
  echo "make.sh: installing make"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends make >/dev/null
fi
exec make "$@"
