#!/usr/bin/env python3
"""Fails when the product's code declares something at global scope.

Every class, struct, enum, function, variable and alias of the product lives in `namespace
veltrane` or one of its sub-namespaces. The global scope holds only what something outside
requires there: `main`, JUCE's `createPluginFilter`, entry points declared `extern "C"` (the
CLAP, LV2 and VST3 entry symbols, the fuzzers' entry), macro invocations (Google Benchmark's
registrations) and the names listed in ALLOWED below.

Checked: every .h and .cpp that git tracks, except the tests (fixtures stay global, as GoogleTest
has them) and the folders in SKIPPED. The reading is lexical, not a compiler's: comments,
strings and preprocessor lines are dropped, braces are matched, and each declaration at global
scope is named by its keyword or declarator. A name qualified with `::` defines something
declared elsewhere and is left to the check of that declaration.

Usage: check-namespaces.py [FILE...]   (no files: every tracked product file)
"""

import os
import re
import subprocess
import sys
from pathlib import Path

# Folders that are not the product's own code.
SKIPPED = (
    "tests/",
    # ABI-exact mirror of the CLAP C headers, whose struct names are global in C.
    "clap/abi/",
    # Stand-in for a system header of the Windows cross-build (cmake/windows).
    "cmake/",
)

# Global names that outside code requires, each with the reason. engine/CMakeLists.txt compiles
# the engine a second time (for AVX2) with `veltrane` renamed to `veltrane_avx2`.
ALLOWED = {
    "createPluginFilter": "JUCE's format wrappers call it by this global name",
    "main": "a program's entry point",
    "namespace veltrane_engine_builds": "shared by both engine builds, so outside the renamed namespace",
    "namespace veltrane_avx2": "the AVX2 engine build's name for `veltrane`, named by the baseline build",
}

# Foreign namespaces that the product may declare into (re-declarations of a library's own
# functions); nothing of the product's own is defined there.
FOREIGN_NAMESPACES = {"juce", "std"}

TOKEN = re.compile(
    r"""
    (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^\s()\\]{0,16})\((?:.|\n)*?\)(?P=delim)")
  | (?P<string>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])+')
  | (?P<number>\.?\d(?:[\w.]|'(?=\w)|[eEpP][+-])*)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<scope>::)
  | (?P<punct>\S)
    """,
    re.VERBOSE,
)
COMMENTS = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)


def tokens(text):
    """The file's tokens with line numbers, without comments and preprocessor lines."""
    # Comments first (kept as blank lines so numbers stay right), then preprocessor lines
    # including their backslash continuations. A string holding // or /* would confuse
    # this; none of the product's sources has one at global scope.
    text = COMMENTS.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    lines = text.split("\n")
    in_directive = False
    for i, line in enumerate(lines):
        if in_directive or line.lstrip().startswith("#"):
            in_directive = line.rstrip().endswith("\\")
            lines[i] = ""
    text = "\n".join(lines)
    line = 1
    position = 0
    for match in TOKEN.finditer(text):
        line += text.count("\n", position, match.start())
        position = match.start()
        kind = match.lastgroup if match.lastgroup != "delim" else "raw"
        yield kind, match.group(0), line


def skip_balanced(toks, i, opening, closing):
    """Index just past the bracket that closes the one at toks[i]."""
    depth = 0
    while i < len(toks):
        if toks[i][1] == opening:
            depth += 1
        elif toks[i][1] == closing:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def strip_prefixes(stmt):
    """Drops template heads, attributes and specifiers that come before what is declared."""
    i = 0
    while i < len(stmt):
        text = stmt[i][1]
        if text == "template" and i + 1 < len(stmt) and stmt[i + 1][1] == "<":
            depth = 0
            i += 1
            while i < len(stmt):
                if stmt[i][1] == "<":
                    depth += 1
                elif stmt[i][1] == ">":
                    depth -= 1
                    if depth == 0:
                        break
                i += 1
            i += 1
        elif text == "[" and i + 1 < len(stmt) and stmt[i + 1][1] == "[":
            i = skip_balanced(stmt, i, "[", "]")
        elif text in ("__attribute__", "alignas", "__declspec") and i + 1 < len(stmt) and stmt[i + 1][1] == "(":
            i = skip_balanced(stmt, i + 1, "(", ")")
        else:
            break
    return stmt[i:]


def declared_name(stmt):
    """The name a declaration introduces, or None when it introduces none at this scope."""
    words = [t[1] for t in stmt]
    if not words:
        return None
    first = words[0]
    if first == "static_assert":
        return None
    if re.fullmatch(r"[A-Z][A-Z0-9_]*", first) and len(words) > 1 and words[1] == "(":
        return None  # a macro invocation
    if first in ("class", "struct", "union", "enum"):
        rest = strip_prefixes(stmt[2:] if words[1:2] in (["class"], ["struct"]) else stmt[1:])
        name = []
        for kind, word, _ in rest:
            if (kind != "ident" and word != "::") or word == "final":
                break
            name.append(word)
        return "".join(name) or None
    if first == "using":
        if len(words) > 2 and words[2] == "=":
            return words[1]
        return None  # a using-directive or using-declaration: judged by the caller
    # A function or variable: the declarator name stands before the first "(" (a function),
    # or before "=", "{", "[", "," or the end (a variable).
    depth = 0
    for i, word in enumerate(words):
        if word == "<":
            depth += 1
        elif word == ">" and depth > 0:
            depth -= 1
        elif depth == 0 and word in ("(", "=", "{", "[", ",", ";", ":"):
            # Walk back over the (possibly qualified) name; two identifiers in a row mean the
            # first belongs to the type.
            j = i
            name = []
            while j > 0 and (stmt[j - 1][0] == "ident" or words[j - 1] in ("::", "~")):
                if words[j - 1] not in ("::", "~") and name and name[0] != "::":
                    break
                name.insert(0, words[j - 1])
                j -= 1
            if j > 0 and words[j - 1] == "operator":
                return "operator"
            return "".join(name) or None
    return words[-1] if stmt[-1][0] == "ident" else None


def check(path, text=None):
    """Problems in one file, as "path:line: text"."""
    if text is None:
        text = Path(path).read_text(encoding="utf-8", errors="replace")
    toks = list(tokens(text))
    header = path.endswith(".h")
    problems = []
    # One entry per open brace: "global" (an anonymous namespace at global scope) keeps the
    # scope global; anything else hides its contents from the check.
    scopes = []
    stmt = []

    def at_global():
        return all(s == "global" for s in scopes)

    def report(line, what):
        problems.append(f"{path}:{line}: {what} at global scope")

    def judge(stmt):
        if stmt and stmt[0][1] == "extern" and len(stmt) > 1 and stmt[1][0] == "string":
            return  # a C entry point or a declaration of one
        if stmt and stmt[0][1] == "using" and len(stmt) > 1 and stmt[1][1] == "namespace":
            if header:
                report(stmt[0][2], "`using namespace` in a header")
            return
        body = strip_prefixes(stmt)
        name = declared_name(body)
        if name is None and body and body[0][1] == "using" and header:
            report(body[0][2], "using-declaration in a header")
        if name is None or "::" in name or name in ALLOWED:
            return
        report(body[0][2], f"`{name}`")

    i = 0
    while i < len(toks):
        kind, word, line = toks[i]
        if not at_global():
            if word == "{":
                scopes.append("other")
            elif word == "}":
                scopes.pop()
            i += 1
            continue
        if word == "}":
            if scopes:
                scopes.pop()
            stmt = []
            i += 1
            continue
        if word == ";":
            judge(stmt)
            stmt = []
            i += 1
            continue
        if word == "{":
            words = [t[1] for t in stmt]
            if words[:1] == ["namespace"] or words[:2] == ["inline", "namespace"]:
                named = [w for w in words if w not in ("inline", "namespace")]
                outer = named[0] if named else None
                if outer is None:
                    scopes.append("global")
                elif outer == "veltrane" or outer in FOREIGN_NAMESPACES:
                    scopes.append("inside")
                else:
                    if f"namespace {outer}" not in ALLOWED:
                        report(stmt[0][2], f"namespace `{outer}` outside veltrane")
                    scopes.append("inside")
                stmt = []
                i += 1
                continue
            if len(stmt) == 2 and words[0] == "extern" and stmt[1][0] == "string":
                scopes.append("inside")  # C entry points, global by nature
                stmt = []
                i += 1
                continue
            # A class body, function body, or braced initializer: the declaration is complete
            # enough to name; its block is skipped.
            judge(stmt + [toks[i]])
            i = skip_balanced(toks, i, "{", "}")
            words = [t[1] for t in strip_prefixes(stmt)]
            is_function = "(" in words and "=" not in words[: words.index("(")]
            if is_function and words[0] not in ("class", "struct", "union", "enum"):
                stmt = []
                continue
            # The rest up to ";" (declarators after a class body, a call of a lambda) belongs
            # to the same declaration: skip it.
            while i < len(toks) and toks[i][1] != ";":
                i = skip_balanced(toks, i, "{", "}") if toks[i][1] == "{" else i + 1
            stmt = []
            i += 1
            continue
        stmt.append(toks[i])
        i += 1
    return problems


# The checker's own cases: source text, whether it is a header, and the names it must report.
CASES = [
    ("class Global {};", False, ["Global"]),
    ("class Forward;", False, ["Forward"]),
    ("template <typename T> struct Box { T value; };", True, ["Box"]),
    ("enum class Mode { a, b };", True, ["Mode"]),
    ("struct Point { int x; } origin;", False, ["Point"]),
    ("constexpr double rate = 48000.0;", True, ["rate"]),
    ("auto table = [] { return 1; }();", False, ["table"]),
    ("void helper (int) noexcept;", True, ["helper"]),
    ("using Alias = int;", True, ["Alias"]),
    ("namespace fs = std::filesystem;", False, ["fs"]),
    ("namespace { int hidden() { return 1; } }", False, ["hidden"]),
    ("namespace other { class Foreign {}; }", False, ["namespace `other` outside veltrane"]),
    ("using namespace veltrane;", True, ["`using namespace` in a header"]),
    ("using namespace veltrane;", False, []),
    ("namespace veltrane { class Inside {}; }", True, []),
    ("namespace veltrane::clap { struct A; void f(); }", True, []),
    ("namespace veltrane { namespace { int helper(); } }", False, []),
    ("namespace juce { void declaredByJuce(); }", False, []),
    ('extern "C" int entry (int) { return 0; }', False, []),
    ('extern "C" { const int table = 1; }', False, []),
    ("int main (int argc, char** argv) { return 0; }", False, []),
    ("juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return nullptr; }", False, []),
    ("void veltrane::Thing::method() {}", False, []),
    ("BENCHMARK (run)->Unit (benchmark::kMillisecond);", False, []),
    ("static_assert (sizeof (int) == 4);", True, []),
    ("#define DECLARE(x) \\\n  struct x;\nnamespace veltrane {}", True, []),
    ("// class Commented {};\n/* struct Also {}; */", True, []),
    ('namespace veltrane { const char* t = R"(} class Escaped {)"; }', False, []),
    ("namespace veltrane { constexpr int n = 1'000; char c = '{'; } class After {};", False, ["After"]),
]


def self_test():
    """Names of the cases the checker gets wrong."""
    wrong = []
    for text, header, expected in CASES:
        found = [p.split(": ", 1)[1].removesuffix(" at global scope") for p in check("case.h" if header else "case.cpp", text)]
        if found != [e if " " in e else f"`{e}`" for e in expected]:
            wrong.append(f"{text!r}: expected {expected}, found {found}")
    return wrong


def product_files():
    listed = subprocess.run(
        ["git", "ls-files", "-z", "--", "*.h", "*.cpp"], capture_output=True, check=True, text=True
    ).stdout
    return [f for f in listed.split("\0") if f and not f.startswith(SKIPPED)]


def main():
    broken = self_test()
    if broken:
        print("check-namespaces.py misreads its own cases:", *broken, sep="\n  ", file=sys.stderr)
        return 2
    if sys.argv[1:]:
        files = sys.argv[1:]
    else:
        os.chdir(Path(__file__).resolve().parent.parent)
        files = product_files()
    problems = [p for f in files for p in check(f)]
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(
            "Put these in namespace veltrane (or a sub-namespace); what must stay global is listed "
            "in scripts/check-namespaces.py.",
            file=sys.stderr,
        )
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
