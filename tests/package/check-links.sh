#!/usr/bin/env bash
# Follows every local link and picture of the Markdown and HTML files in a folder (an unpacked
# release archive): each must name a file inside the folder, and a #fragment in an HTML file must
# name an id of the HTML file it leads to. Web links are not followed. The guide (the README also tells how to build from source) must
# find every file of the source tree it names (`docs/...`, `tests/...`) in the folder, unless its
# paragraph says the file is not in the archives.
#   check-links.sh FOLDER
set -euo pipefail
folder=$(cd "$1" && pwd)
found=$(find "$folder" -name '*.md' -o -name '*.html' | sort)
[ -n "$found" ] || { echo "check-links: no documents in $folder"; exit 1; }

echo "$found" | perl -e '
  use strict; use warnings;
  my ($root, $broken, $links) = ($ARGV[0], 0, 0);
  sub slurp { open my $f, "<", $_[0] or return ""; local $/; <$f> }
  while (my $file = <STDIN>) {
    chomp $file;
    my $text = slurp ($file);
    (my $dir = $file) =~ s{/[^/]*$}{};
    my @targets = $file =~ /\.html$/ ? ($text =~ /(?:href|src)="([^"]*)"/g)
                                     : ($text =~ /\]\(([^)\s]+)(?:\s+"[^"]*")?\)/g);
    for my $target (@targets) {
      next if $target =~ /^[a-z]+:/;
      $links++;
      my ($path, $fragment) = $target =~ /^([^#]*)(?:#(.*))?$/;
      my $resolved = $path eq "" ? $file : "$dir/$path";
      1 while $resolved =~ s{/[^/]+/\.\./}{/};
      my $where = substr ($file, length ($root) + 1);
      if (! -f $resolved || index ($resolved, "$root/") != 0) {
        print "$where: link to $target leads nowhere\n"; $broken++; next;
      }
      if (defined $fragment && $fragment ne "" && $resolved =~ /\.html$/
          && slurp ($resolved) !~ /id="\Q$fragment\E"/) {
        print "$where: link to $target names no heading there\n"; $broken++;
      }
    }
    next unless $file =~ m{/docs/[^/]+\.md$};
    for my $paragraph (split /\n\s*\n/, $text) {
      next if $paragraph =~ /not in the archives/;
      for my $named ($paragraph =~ /`((?:bench|clap|cmake|docs|editor|engine|fuzz|lv2|packaging|presets|processor|scripts|tests|tools)\/[^`\s]+\.\w+)`/g) {
        $links++;
        next if -f "$root/$named";
        print substr ($file, length ($root) + 1) . ": names $named, which the folder does not hold\n"; $broken++;
      }
    }
  }
  print "check-links: $links local links, $broken broken\n";
  exit ($broken ? 1 : 0);
' "$folder"
