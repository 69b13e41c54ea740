#!/usr/bin/env bash
# tools/fresh-path over a made-up machine: a fake dpkg-query tells its packages (their priority,
# dependencies and files, in a folder of this test's own), and the PATH folders searched are
# that folder's. Checks which programs a fresh machine's PATH gets, that a command run under it
# finds only those, that an import from a package outside the fresh set is refused, and when the
# folder is made again.
#
# Usage: fresh-path-test.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/machine
fresh_path=("$source_dir/tools/fresh-path" --list "$work/packages"
    --search "$root/usr/local/bin:$root/usr/bin:$root/bin")

# The machine: its /bin is /usr/bin, as on a merged-/usr Debian, and packages name their files
# under either.
mkdir -p "$root/usr/bin" "$root/usr/local/bin" "$root/etc/alternatives" "$work/lists" "$work/fake"
ln -s usr/bin "$root/bin"
site=$(PYTHONUSERBASE="$root/user" /usr/bin/python3 -c 'import site; print(site.getusersitepackages())')
mkdir -p "$site"
program() {
    printf '#!/bin/sh\necho %s\n' "$(basename "$1")" >"$1"
    chmod 755 "$1"
}
for name in basetool tool helper other provtool pretool stray realcc local-only; do
    program "$root/usr/bin/$name"
done
# What a fresh machine lacks can lie before what it has in the PATH.
program "$root/usr/local/bin/tool"
program "$root/usr/local/bin/local-only"
# An alternative: a link that no package holds, to a program that one does.
ln -s "$root/etc/alternatives/cc" "$root/usr/bin/cc"
ln -s "$root/usr/bin/realcc" "$root/etc/alternatives/cc"
for module in packaged unpackaged strays; do
    echo "NAME = '$module'" >"$site/$module.py"
done

# Each package, its fields separated by ";": name, priority, Pre-Depends, Depends, Provides and
# its files.
packages=(
    "base;required;;;base-virtual;$root/bin/basetool"
    "libbase;optional;;;;"
    "tool;optional;pre (>= 1);helper | other, virtual-thing, libbase:any;;$root/usr/bin/tool $root/usr/bin/realcc $site/packaged.py"
    "helper;optional;;libbase;;$root/usr/bin/helper"
    "other;optional;;;;$root/usr/bin/other"
    "prov;optional;;;virtual-thing (= 2);$root/usr/bin/provtool"
    "pre;optional;;;;$root/bin/pretool"
    "stray;optional;;tool;;$root/usr/bin/stray $root/usr/bin/local-only $site/strays.py"
)
: >"$work/fake/installed"
for entry in "${packages[@]}"; do
    IFS=';' read -r name priority pre depends provides files <<<"$entry"
    printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$priority" "$pre" "$depends" "$provides" \
        >>"$work/fake/installed"
    printf '/.\n' >"$work/lists/$name"
    for file in $files; do
        printf '%s\n' "$file" >>"$work/lists/$name"
    done
done
# The required package holds the real interpreter's standard library too.
find "$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_paths()["stdlib"])')" -type f \
    >>"$work/lists/base"
cat >"$work/fake/dpkg-query" <<FAKE
#!/bin/sh
# -W: the packages, in the fields fresh-path asks for; -L: their files. Each call is logged.
echo "\$1" >>"$work/fake/calls"
case \$1 in
-W) cat "$work/fake/installed" ;;
-L)
    shift
    for package in "\$@"; do
        cat "$work/lists/\$package"
        echo "diversion by someone from: /nowhere"
    done
    ;;
esac
FAKE
chmod 755 "$work/fake/dpkg-query"
export PATH="$work/fake:$PATH"

failures=0
fail() {
    echo "FAILED $1"
    failures=$((failures + 1))
}
expect() {
    local name=$1 got=$2 want=$3
    if [ "$got" != "$want" ]; then
        fail "$name"
        echo "  got:"; printf '%s\n' "$got" | sed 's/^/    /'
        echo "  wanted:"; printf '%s\n' "$want" | sed 's/^/    /'
    else
        echo "ok $name"
    fi
}

# The list names tool; base is required. helper is taken for "helper | other", prov for the
# virtual package, pre for tool's Pre-Depends; stray depends on tool but nothing on it.
echo "tool  # a remark" >"$work/packages"
folder="$work/guard"
bin=$("${fresh_path[@]}" "$folder")
expect "prints its PATH" "$bin" "$folder/bin"
expect "programs" "$(cd "$bin" && ls)" "basetool
cc
helper
pretool
provtool
realcc
tool"
expect "each the first such program in the PATH" "$(readlink "$bin/tool") $(readlink "$bin/cc")" \
    "$root/usr/bin/tool $root/usr/bin/cc"

# A command run under it finds those programs and no other, and starts by name.
ran=$("${fresh_path[@]}" "$folder" /bin/sh -c \
    'echo "$PATH"; tool; cc; for p in other stray local-only sh; do command -v $p || echo "no $p"; done')
expect "a command's PATH" "$ran" "$bin
tool
realcc
no other
no stray
no local-only
no sh"
expect "a command by name" "$("${fresh_path[@]}" "$folder" helper)" "helper"
said=$("${fresh_path[@]}" "$folder" stray 2>&1) && status=0 || status=$?
expect "a program not there" "$status $said" \
    "1 fresh-path: stray: not a program of a fresh machine's packages"

# Python: a module of a listed package's files imports, one of an unlisted package's or of no
# package is not there, even in the interpreter's own library folders.
imports=$(PYTHONUSERBASE="$root/user" "${fresh_path[@]}" "$folder" /usr/bin/python3 -c '
import json
print(json.dumps("standard library"))
import packaged
print(packaged.NAME)
for name in ("strays", "unpackaged"):
    try:
        __import__(name)
        print(name, "imported")
    except ModuleNotFoundError as error:
        print(error)
' 2>&1) || true
expect "python modules" "$imports" "\"standard library\"
packaged
No module named 'strays' on a fresh machine: $site/strays.py comes from no package that .ci/packages brings in (tools/fresh-path)
No module named 'unpackaged' on a fresh machine: $site/unpackaged.py comes from no package that .ci/packages brings in (tools/fresh-path)"

# Made again only when what it is made from changes: not for a second run, but for a new list.
: >"$work/fake/calls"
"${fresh_path[@]}" "$folder" >/dev/null
expect "kept while nothing changes" "$(cat "$work/fake/calls")" "-W"
echo stray >>"$work/packages"
"${fresh_path[@]}" "$folder" >/dev/null
expect "made again for a new list" "$(cat "$work/fake/calls"; readlink "$bin/stray")" "-W
-W
-L
$root/usr/bin/stray"

# A listed package that is not installed, and a list that is not there.
echo absent >>"$work/packages"
said=$("${fresh_path[@]}" "$folder" 2>&1) && status=0 || status=$?
expect "a listed package not installed" "$status $said" \
    "1 fresh-path: absent, listed, not installed here: run tools/install-packages"
said=$("$source_dir/tools/fresh-path" --list "$work/none" "$folder" 2>&1) && status=0 || status=$?
expect "no list" "$status $said" "1 fresh-path: $work/none cannot be read: No such file or directory"

[ "$failures" = 0 ]
