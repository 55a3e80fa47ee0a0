#!/usr/bin/env bash
# The Linux VST3 module exports the three entry points of the VST3 module interface and no
# other symbol, so nothing inside it clashes with a host's or another plug-in's code.
set -euo pipefail
exports=$(nm -D --defined-only "$1" | awk '{ print $NF }' | sort | tr '\n' ' ')
if [ "$exports" != "GetPluginFactory ModuleEntry ModuleExit " ]; then
  echo "the module exports: $exports" >&2
  exit 1
fi
echo "exports: $exports"
