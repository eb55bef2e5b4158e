# Sourced by scripts/run-tests: the stages of the test command. Each stage
# runs to its end whatever the ones before it did; stage_summary prints one
# line per stage and the total, and fails when any stage failed.
#
#   stage NAME COMMAND...   runs the command, its output shown as it comes
#   stage_summary           the lines, then "N passed, N failed" alone
#
# A stage whose output holds ctest's summary line ("97% tests passed, 3 tests
# failed out of 100") counts those tests; any other stage counts as one.

stage_lines=()
stage_passed=0
stage_failed=0

stage() {
  local name=$1
  shift
  local log
  log=$(mktemp)
  local start=$SECONDS
  echo "run-tests: stage $name"
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local took="$((SECONDS - start)) s"
  local counts
  counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests* failed out of \([0-9]*\)$/\1 \2/p' "$log" | tail -n 1)
  rm -f "$log"
  local line
  if [ -n "$counts" ]; then
    local failed=${counts% *} total=${counts#* }
    stage_passed=$((stage_passed + total - failed))
    stage_failed=$((stage_failed + failed))
    line="$((total - failed)) passed, $failed failed"
    # A failure that is no test's (ctest's own error after the tests).
    if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
      stage_failed=$((stage_failed + 1))
      line="$line, and the stage failed (exit $status)"
    fi
  elif [ "$status" -eq 0 ]; then
    stage_passed=$((stage_passed + 1))
    line="passed"
  else
    stage_failed=$((stage_failed + 1))
    line="failed (exit $status; its output is above)"
  fi
  stage_lines+=("run-tests: $name: $line ($took)")
}

stage_summary() {
  local line
  for line in "${stage_lines[@]}"; do
    echo "$line"
  done
  echo "$stage_passed passed, $stage_failed failed"
  [ "$stage_failed" -eq 0 ]
}
