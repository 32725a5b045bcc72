#!/usr/bin/env bash
# Installs the build into a temporary prefix (DESTDIR), moves the tree elsewhere, and starts the
# installed program there under a temporary home: it must seed its data folder under the home's XDG
# data folder from the shipped database, and leave the installed tree exactly as it was.
#   installed_tree_test.sh BUILD [INSTALLED_PREFIX]
# With INSTALLED_PREFIX (a package already installed, e.g. /usr) it checks that tree instead.
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -n "${2:-}" ]; then
  prefix=$2
else
  DESTDIR="$work/root" cmake --install "$build" --prefix /opt/tallicor >/dev/null
  # a relocated copy: the program finds everything from its own location
  mkdir -p "$work/elsewhere"
  mv "$work/root/opt/tallicor" "$work/elsewhere/tallicor"
  prefix="$work/elsewhere/tallicor"
fi

for f in bin/tallicor lib/tallicor/tallicor lib/tallicor/firebird/firebird.conf share/tallicor/Tallicor.mdb \
         share/tallicor/Demo.mdb share/tallicor/help share/applications/org.tallicor.Tallicor.desktop \
         share/metainfo/org.tallicor.Tallicor.metainfo.xml share/icons/hicolor/scalable/apps/org.tallicor.Tallicor.svg \
         share/icons/hicolor/48x48/apps/org.tallicor.Tallicor.png share/man/man1/tallicor.1.gz; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done

"$prefix/bin/tallicor" --version | grep -q "^Tallicor Personal Finance " || fail "--version"
"$prefix/bin/tallicor" --help | grep -q "decrypt-file" || fail "--help does not list the commands"

snapshot() { (cd "$prefix" && find . -printf '%p %s %m %T@\n' | sort); }
snapshot > "$work/before"
home="$work/home"
mkdir -p "$home"
# A sanitizer build's program reads its options (and the suppressions) from the environment.
sanitizer_env=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!name:-}" ] && sanitizer_env+=("$name=${!name}")
done
env -i PATH="$PATH" HOME="$home" QT_QPA_PLATFORM=offscreen "${sanitizer_env[@]}" \
  "$prefix/bin/tallicor" --screenshot "$work/shot.png" </dev/null >"$work/log" 2>&1 || { cat "$work/log"; fail "the installed program did not start and close"; }
snapshot > "$work/after"
diff "$work/before" "$work/after" >/dev/null || fail "the program wrote into its installed tree: $(diff "$work/before" "$work/after" | head -5)"

data="$home/.local/share/Tallicor"
[ -f "$data/Tallicor.mdb" ] || fail "no database in $data"
cmp -s "$data/Demo.mdb" "$prefix/share/tallicor/Demo.mdb" || fail "the demo database was not copied"
[ -f "$data/Tallicor.ini" ] || fail "no settings written at close"
[ -s "$work/shot.png" ] || fail "no picture"
[ "$(stat -c %a "$data")" = 700 ] || fail "the data folder is not private: $(stat -c %a "$data")"
[ "$(stat -c %a "$data/Tallicor.mdb")" = 600 ] || fail "the database is not private"
echo "installed tree at $prefix: started, seeded $data, left itself unchanged"
