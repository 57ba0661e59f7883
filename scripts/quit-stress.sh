#!/usr/bin/env bash
# Quits and lost X servers at random moments around window moves, at the full count (the test
# run takes a few of each): 200 quits and 50 lost servers, each ending the program within a
# second. About eight minutes. Run after a build of the quorbelle and x11_tests targets.
set -euo pipefail
cd "$(dirname "$0")/.."
QB_QUIT_TRIES="${QB_QUIT_TRIES:-200}" QB_LOST_SERVER_TRIES="${QB_LOST_SERVER_TRIES:-50}" \
  QT_QPA_PLATFORM=offscreen build/Quorbelle/x11_tests --gtest_filter='X11QuitTests.*'
