#!/usr/bin/env bash
# Checks a Windows plug-in file as a host and a user's machine see it: it exports its format's
# entry points and nothing else, it needs no DLL beyond Windows' own (no MinGW runtime), and it
# carries a version resource with the product's name, maker and version.
#   check-dll.sh FILE EXPORT...     (the exports in alphabetical order)
#   check-dll.sh Veltrane.clap clap_entry
set -euo pipefail
dll=$1
shift
expected="$*"
headers=$(x86_64-w64-mingw32-objdump -p "$dll")

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ { table = 1; next } table && NF == 0 { exit } table { print $NF }' \
  <<<"$headers")
if [ "$(echo $exports)" != "$expected" ]; then
  echo "check-dll: $(basename "$dll") exports" $exports "instead of $expected" >&2
  exit 1
fi

imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
# Windows' own libraries; the MinGW runtime (libstdc++-6, libgcc_s_seh-1, libwinpthread-1,
# zlib1) must not appear.
system='^(kernel32|user32|gdi32|advapi32|shell32|shlwapi|ole32|oleaut32|comdlg32|comctl32|imm32|winmm|ws2_32|wsock32|version|uuid|wininet|dxgi|d2d1|dwrite|d3d11|msvcrt|winspool\.drv|opengl32|crypt32|rpcrt4|setupapi|iphlpapi|netapi32|dwmapi|usp10|uxtheme|shcore|bcrypt|api-ms-win-[a-z0-9-]+)(\.dll)?$'
foreign=$(grep -Ev "$system" <<<"$imports" || true)
if [ -n "$foreign" ]; then
  echo "check-dll: needs DLLs that Windows does not have:" $foreign >&2
  exit 1
fi

# The version resource's strings are UTF-16 in the file.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=$(sed -n 's/^project(Veltrane VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
resource_strings=$(strings -el "$dll")
for text in "ProductName" "Veltrane" "CompanyName" "Orrinwood" "ProductVersion" "$version"; do
  if ! grep -qx "$text" <<<"$resource_strings"; then
    echo "check-dll: the version resource lacks \"$text\"" >&2
    exit 1
  fi
done
echo "check-dll: $(basename "$dll"): exports $expected only; imports" $imports "; $(stat -c %s "$dll") bytes"
