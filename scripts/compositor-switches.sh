#!/usr/bin/env bash
# Ends and starts the compositing manager over and over with the focus dim, a toast and the ring
# shown, at the full count (the test run takes two of each): 20 ends and 20 starts under each of
# xcompmgr and picom, and 20 switches off and on of xfwm4's own, a screenshot series after each.
# About eight minutes. Run after a build of
# the quorbelle and x11_tests targets; QB_COMPOSITOR_SNAPSHOTS=FOLDER keeps the first black
# screenshot of each failing switch.
set -euo pipefail
cd "$(dirname "$0")/.."
QB_COMPOSITOR_SWITCHES="${QB_COMPOSITOR_SWITCHES:-20}" \
  build/Quorbelle/x11_tests \
  --gtest_filter='Compositors/X11CompositorChangeTests.NoPanelEverShowsBlack*:WindowManagers/X11OwnCompositorTests.NoPanelEverShowsBlack*'
