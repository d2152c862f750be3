#!/usr/bin/env bash
# Start to first shown window, as a whole process: the mean of N starts of
# `vexlon --no-splash --quit-when-shown [FILE.str]` (needs a display, e.g.
# Xvfb, or QT_QPA_PLATFORM=offscreen).
set -euo pipefail
program=${VEXLON:-build/vexlon/vexlon}
runs=${RUNS:-10}
"$program" --no-splash --quit-when-shown "$@" 2>/dev/null # warm the file cache
start=$(date +%s%N)
for _ in $(seq "$runs"); do "$program" --no-splash --quit-when-shown "$@" 2>/dev/null; done
end=$(date +%s%N)
echo "start to first shown window: $(( (end - start) / runs / 1000000 )) ms (mean of $runs)"
