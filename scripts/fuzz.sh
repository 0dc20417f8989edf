#!/usr/bin/env bash
# Fuzzing: builds the libFuzzer targets with clang (installed if missing) into build-fuzz/ and
# runs each for MINUTES (default 1) under AddressSanitizer and UndefinedBehaviorSanitizer,
# starting from its seed corpus in tests/fuzz/corpus/. Inputs that find new paths are kept in
# build-fuzz/corpus/; an input that breaks a target is written to build-fuzz/ and the script
# fails. Replay one with build-fuzz/tests/fuzz/fuzz_<name> FILE.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-1}"
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -eq 0 ]; then
  echo "usage: scripts/fuzz.sh [MINUTES]   (a whole number of minutes per target)" >&2
  exit 2
fi
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
out="$root/build-fuzz"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTAVREL_CORE_ONLY=ON -DTAVREL_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
  > /dev/null
cmake --build "$out" -j "$(nproc)"
status=0
for target in "$out"/tests/fuzz/fuzz_*; do
  name="$(basename "$target")"
  name="${name#fuzz_}"
  case "$name" in replay_*) continue ;; esac
  [ -x "$target" ] || continue
  mkdir -p "$out/corpus/$name"
  echo "Fuzzing $name for $minutes min"
  if ! "$target" -max_total_time=$((minutes * 60)) -print_final_stats=1 \
      -artifact_prefix="$out/$name-" "$out/corpus/$name" "$root/tests/fuzz/corpus/$name"; then
    echo "fuzz_$name found an input that breaks it (see $out/$name-*)" >&2
    status=1
  fi
done
exit $status
