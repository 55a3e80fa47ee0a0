#!/usr/bin/env bash
# Only the engine's AVX2 build (namespace veltrane_avx2), which runs after a CPU check, may hold
# AVX instructions: anything else with them (a shared template the linker took from that build,
# say) would stop the plug-in on a CPU without AVX2. Checks every binary given, which must keep
# its symbols. OBJDUMP names the disassembler (x86_64-w64-mingw32-objdump for Windows files).
# Windows programs link FLAC statically, whose AVX2 and FMA kernels FLAC itself picks after its
# own CPU check; those are allowed too.
set -euo pipefail
status=0
for binary in "$@"; do
  offenders=$("${OBJDUMP:-objdump}" -d --no-show-raw-insn -C "$binary" | awk -v own='veltrane_avx2::' \
    -v flac='<FLAC__[a-z0-9_]*_intrin_(avx2|fma)' '
    /^[0-9a-f]+ <.*>:$/ { function_line = $0; next }
    /^ +[0-9a-f]+:\t(v[a-z0-9]+ |.*%[yz]mm)/ { if (function_line ~ own) wide++; else if (function_line !~ flac) seen[function_line] = 1 }
    END { for (f in seen) print f; if (wide == 0) print "no AVX instruction at all: the AVX2 build is missing" }')
  if [ -n "$offenders" ]; then
    echo "$binary:" >&2
    echo "$offenders" >&2
    status=1
  else
    echo "$binary: AVX instructions only in the engine's AVX2 build"
  fi
done
exit $status
