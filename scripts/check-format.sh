#!/usr/bin/env bash
# Fails when a C++ file in the checked folders differs from what the project's .clang-format
# makes of it. Run `clang-format -i` on the files it names.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
checked=(engine tests/engine tools/engine-demo bench)
unformatted=()
while IFS= read -r -d '' file; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(find "${checked[@]}" \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${unformatted[@]}" >&2
  exit 1
fi
