#!/usr/bin/env bash
# qmllint over the application's QML module: Qt's app_core_qmllint target of the
# build in build/ (or the folder VELMORA_BUILD_DIR names), with the levels of
# src/.qmllint.ini. Failing the run: unknown properties, unused imports, bad
# signal handlers, required properties, aliases, deprecated types, and a
# binding to a property that does not exist (Qt 6.4 files it among its type
# errors, picked out here). Shown as information only: unqualified access
# (Qt 6.4 reports every id of the file used inside a delegate, and has no
# `pragma ComponentBehavior: Bound` yet), the other type errors (members of
# QVariantMap, QStringList and QJSValue, and our namespaced C++ types, that
# its type files do not describe), ids under a control's deferred
# contentItem, and the import of Qt5Compat.GraphicalEffects (Debian ships no
# type file for its private part).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$here/build}
log=$build/qmllint.log
status=0
cmake --build "$build" --target app_core_qmllint >"$log" 2>&1 || status=$?
failing='^Warning:|^Info: .*: Binding assigned to "'
grep -E -A2 "$failing" "$log" || true
count=$(grep -cE "$failing" "$log" || true)
echo "qmllint: $count failing, $(grep -c '^Info:' "$log" || true) information only (the whole output: $log)"
[ "$count" -eq 0 ] || status=1
exit $status
