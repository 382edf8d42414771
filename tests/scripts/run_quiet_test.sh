#!/usr/bin/env bash
# scripts/run for 20 seconds on a fresh site, with a screen (a virtual X server), as a new user
# starts it: the sample site comes up and the simulated panel's card read reaches the watcher,
# and nothing in the run's output is a Qt warning or says that a part is not built.
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/orvessa-run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
log=$work/run.log
# A private home and runtime folder: the run's registry, settings and endpoints are its own.
env -u XDG_RUNTIME_DIR -u ORVESSA_SITE_ROOT -u ORVESSA_INI -u QT_QPA_PLATFORM \
  HOME="$work/home" ORVESSA_RUNTIME_DIR="$work/runtime" BUILD_DIR="$build_dir" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$source_dir/scripts/run" --for 20 "$work/site" >"$log" 2>&1 ||
  { echo "scripts/run failed; its output:"; cat "$log"; exit 1; }
bad=$(grep -E -n '^(Q[A-Za-z]+(::[A-Za-z]+)*: |qt\.[a-z.]+: )|[Nn]ot built' "$log" || true)
if [ -n "$bad" ]; then
  echo "the run printed Qt warnings or a \"not built\" text:"
  echo "$bad"
  exit 1
fi
grep -q "O 01-1P5" "$log" ||
  { echo "the card read's grant (\"O 01-1P5\") never reached the watcher; the run's output:"; cat "$log"; exit 1; }
echo "scripts/run: $(wc -l <"$log") lines, no Qt warning, the grant seen"
