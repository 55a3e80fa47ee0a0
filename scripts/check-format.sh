#!/usr/bin/env bash
# Fails when any C++ file of the project (every .h and .cpp git tracks) differs from what the
# project's .clang-format makes of it. Run `clang-format -i` on the files it names.
# Then fails when the product's code declares anything at global scope instead of in namespace
# veltrane (scripts/check-namespaces.py, which names what must stay global).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
unformatted=()
while IFS= read -r -d '' file; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z -- '*.h' '*.cpp')
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${unformatted[@]}" >&2
  exit 1
fi
python3 "$here/scripts/check-namespaces.py"
