#!/usr/bin/env bash
# Whole-process comparison of `tavrel --run` recording 1,000,000 points (120 s at 20 us steps)
# and saving them, against two yardsticks timed in the same call, in turn:
#   - bench_bare_run: the bare loop of the model's arithmetic, recording and writing the same
#     points as a plain process;
#   - the peer simulator NEURON (Debian package `neuron`, installed if missing) running the
#     same patch with its fixed step (patch.hoc beside this script), at its best: its compiled
#     loop (ParallelContext.psolve). Its interpreted run() loop, the way its tutorials step a
#     model, is timed beside it; both must write the identical trace, or the script stops.
# Each command runs RUNS times (default 5) after one warm-up; the figures are the median wall
# and processor (user + system) seconds of the finished child, and the ratios of the medians.
# The fair figure is NEURON (psolve) / tavrel.
# Usage: bench/peer/compare.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs="${1:-5}"
"$root/scripts/install-deps.sh" neuron libbenchmark-dev
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$root/build" --target tavrel bench_bare_run > /dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'repeated\nrate 50 Hz\nstimulate\nrecord 1000000 points\nsave full.tvl\n' > "$work/full.tvs"
cp "$root/bench/peer/patch.hoc" "$work/"
cd "$work"
python3 - "$runs" "$root/build/app/tavrel" "$root/build/bench/app/bench_bare_run" <<'PY'
import filecmp, os, statistics, subprocess, sys, time

runs, tavrel, bare = int(sys.argv[1]), sys.argv[2], sys.argv[3]
commands = {
    "tavrel --run": [tavrel, "--run", "full.tvs", "--seed", "1"],
    "bare loop": [bare, "full.raw"],
    "NEURON psolve": ["nrniv", "-nogui", "-nobanner", "patch.hoc"],
    "NEURON run()": ["nrniv", "-nogui", "-nobanner", "-c", "interpreted=1", "patch.hoc"],
}

def once(argv):
    start = time.monotonic()
    p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit(f"{argv[0]} failed with exit status {p.returncode}")
    return wall, usage.ru_utime + usage.ru_stime

figures = {name: ([], []) for name in commands}
for name, argv in commands.items():
    once(argv)  # warm-up
for _ in range(runs):  # in turn, so a drift of the machine's speed touches all alike
    for name, argv in commands.items():
        wall, cpu = once(argv)
        figures[name][0].append(wall)
        figures[name][1].append(cpu)

# The two ways of stepping the peer computed the same thing, point for point.
if not filecmp.cmp("patch-vm.bin", "patch-vm-run.bin", shallow=False):
    sys.exit("NEURON's psolve and run() traces differ; the comparison is not fair")
size = os.path.getsize("patch-vm.bin")

median = {name: (statistics.median(w), statistics.median(c)) for name, (w, c) in figures.items()}
print(f"{'command':<14} {'wall s':>8} {'cpu s':>8}   (median of {runs})")
for name, (w, c) in median.items():
    print(f"{name:<14} {w:8.3f} {c:8.3f}")
print(f"NEURON psolve and run() traces identical ({size} bytes)")
t, b = median["tavrel --run"], median["bare loop"]
n, i = median["NEURON psolve"], median["NEURON run()"]
print(f"tavrel / bare loop:              {t[1] / b[1]:.2f}x cpu, {t[0] / b[0]:.2f}x wall")
print(f"NEURON run() / NEURON psolve:    {i[1] / n[1]:.2f}x cpu, {i[0] / n[0]:.2f}x wall")
print(f"NEURON psolve / tavrel (fair):   {n[1] / t[1]:.2f}x cpu, {n[0] / t[0]:.2f}x wall")
PY
