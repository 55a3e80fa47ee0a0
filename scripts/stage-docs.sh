#!/usr/bin/env bash
# Copies the documents a release carries into a folder and renders them to HTML:
#   bash scripts/stage-docs.sh FOLDER
# gives FOLDER/README.md and README.html, LICENSE, and FOLDER/docs/ with guide.md, guide.html, the
# editor picture and the guide's pictures. Both release archives take their documents from here.
# The HTML is made by cmark-gfm (scripts/install-deps.sh installs it); in it, links to the other
# Markdown files lead to their HTML versions, and headings carry the ids their #links use.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
folder="$1"
command -v cmark-gfm >/dev/null || { echo "stage-docs: cmark-gfm is missing (run scripts/install-deps.sh)" >&2; exit 1; }

mkdir -p "$folder/docs/pictures"
cp "$here/README.md" "$here/LICENSE" "$folder/"
cp "$here/docs/guide.md" "$here/docs/editor.png" "$folder/docs/"
shopt -s nullglob
cp "$here/docs/pictures/"*.png "$here/docs/pictures/"*.svg "$folder/docs/pictures/"

html() { # markdown-file: writes the .html beside it
  local source="$1" title
  title=$(sed -n 's/^# //p' "$source" | head -n 1)
  {
    printf '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>%s</title>\n' "$title"
    printf '<style>body{max-width:52em;margin:2em auto;padding:0 1em;font-family:sans-serif;line-height:1.45}'
    printf 'img{max-width:100%%}table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.25em .5em}'
    printf 'code,pre{background:#f3f3f3}pre{padding:.5em;overflow-x:auto}</style>\n</head>\n<body>\n'
    cmark-gfm --extension table --extension autolink --extension strikethrough "$source" |
      perl -pe '
        # Local links to Markdown files lead to their HTML versions.
        s{href="(?![a-z]+:)([^"#]*)\.md(#[^"]*)?"}{href="$1.html$2"}g;
        # Headings get the ids GitHub gives them: lower case, punctuation dropped, spaces as hyphens.
        s{<h([1-6])>(.*?)</h\1>}{
          my ($level, $inner) = ($1, $2);
          (my $id = lc $inner) =~ s/<[^>]*>//g;
          $id =~ s/&[a-z]+;//g; $id =~ s/[^a-z0-9 _-]//g; $id =~ s/ /-/g;
          "<h$level id=\"$id\">$inner</h$level>"
        }ge'
    printf '</body>\n</html>\n'
  } > "${source%.md}.html"
}
html "$folder/README.md"
html "$folder/docs/guide.md"
