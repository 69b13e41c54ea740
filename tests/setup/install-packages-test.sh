#!/usr/bin/env bash
# tools/install-packages run against a fake apt-get, and a fake sudo where a case has one, that
# record how they were called; nothing is installed. Root calls apt-get directly, with or without
# sudo at hand; another user goes through sudo; a user without sudo is told what to do. With
# --sources, deb-src lines are added beside the machine's sources (a fake apt-config says where
# they are), through sudo where apt-get goes through it, unless the machine has some. tools/as-root,
# which the README's other commands that need root go through, runs its command the same way.
#
# Root cases run as root when the test does, and otherwise as root of a new user namespace
# (skipped where there is none); the other cases run as the test's user, or as nobody when the
# test runs as root.
#
# Usage: install-packages-test.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# A copy of the script beside its package list, where any user may run it.
mkdir -p "$work/repo/tools" "$work/repo/.ci"
cp "$source_dir/tools/install-packages" "$source_dir/tools/as-root" "$work/repo/tools/"
cp "$source_dir/.ci/packages" "$work/repo/.ci/"
packages=$(sed 's/#.*//' "$source_dir/.ci/packages" | xargs)

# PATH holds only these folders: the few real commands the script uses, the fake apt-get and
# apt-config (but for one case), and the fake sudo where a case asks for it.
mkdir "$work/bin" "$work/apt" "$work/sudo"
for tool in sh id dirname sed env grep tee; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
cat >"$work/apt/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get DEBIAN_FRONTEND=${DEBIAN_FRONTEND-} $*" >>"$LOG"
exit "$APT_STATUS"
FAKE
cat >"$work/sudo/sudo" <<'FAKE'
#!/bin/sh
echo "sudo $*" >>"$LOG"
exec "$@"
FAKE
cat >"$work/apt/apt-config" <<'FAKE'
#!/bin/sh
# apt-config shell NAME KEY...: the machine's sources are under $APT_ETC.
shift
while [ "$#" -ge 2 ]; do
    case $2 in
    Dir::Etc::sourcelist/f) echo "$1='$APT_ETC/sources.list'" ;;
    Dir::Etc::sourceparts/d) echo "$1='$APT_ETC/sources.list.d/'" ;;
    esac
    shift 2
done
FAKE
chmod 755 "$work/apt/apt-get" "$work/apt/apt-config" "$work/sudo/sudo"

skipped=0
if [ "$(id -u)" = 0 ]; then
    as_root=()
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    as_root=(unshare --map-root-user)
    as_user=()
    if ! unshare --map-root-user true 2>/dev/null; then
        as_root=()
        skipped=1
    fi
fi

direct="apt-get DEBIAN_FRONTEND=noninteractive update -q
apt-get DEBIAN_FRONTEND=noninteractive install -y -q --no-install-recommends $packages"
through_sudo="sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
apt-get DEBIAN_FRONTEND=noninteractive update -q
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $packages
apt-get DEBIAN_FRONTEND=noninteractive install -y -q --no-install-recommends $packages"
no_sudo="install-packages: installing packages needs root, and sudo is not installed: run this again as root (for example su -c $work/repo/tools/install-packages), or install sudo first"
failed_update="apt-get DEBIAN_FRONTEND=noninteractive update -q"
no_apt="install-packages: apt-get not found: this installs Debian's packages, on Debian or a system like it"

failures=0
run=("$work/repo/tools/install-packages")
# A case: who runs the script, the fakes on PATH, the fake apt-get's status, the expected status,
# calls and errors.
check() {
    local name=$1 who=$2 fakes=$3 apt_status=$4 want_status=$5 want_calls=$6 want_errors=$7
    local log="$work/$name.log" errors="$work/$name.err" path="$work/bin" status=0 fake
    local -n runner="as_$who"
    if [ "$who" = root ] && [ "$skipped" = 1 ]; then
        echo "skipped $name: not root, and no user namespace to be root in"
        return
    fi
    : >"$log"
    chmod 666 "$log"
    for fake in $fakes; do
        path="$work/$fake:$path"
    done
    "${runner[@]}" env -i PATH="$path" LOG="$log" APT_STATUS="$apt_status" APT_ETC="$work/etc" \
        "${run[@]}" >/dev/null 2>"$errors" </dev/null ||
        status=$?
    local calls
    calls=$(cat "$log")
    if [ "$status" != "$want_status" ] || [ "$calls" != "$want_calls" ] ||
        [ "$(cat "$errors")" != "$want_errors" ]; then
        echo "FAILED $name: status $status (wanted $want_status)"
        echo "  calls:"; sed 's/^/    /' "$log"
        echo "  wanted:"; printf '%s\n' "$want_calls" | sed 's/^/    /'
        echo "  errors:"; sed 's/^/    /' "$errors"
        failures=$((failures + 1))
    else
        echo "ok $name"
    fi
}

check root-without-sudo root apt 0 0 "$direct" ""
check root-with-sudo root "apt sudo" 0 0 "$direct" ""
check user-with-sudo user "apt sudo" 0 0 "$through_sudo" ""
check user-without-sudo user apt 0 1 "" "$no_sudo"
check failed-update root apt 100 100 "$failed_update" ""
check without-apt-get root sudo 0 1 "" "$no_apt"

# The source-line cases: the machine's sources (a file name and its text), the deb-src file the
# case must add (none: nothing added) and its text.
deb822="Types: deb
URIs: http://deb.example/debian
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: http://deb.example/debian-security
Suites: bookworm-security
Components: main"
deb822_src="${deb822//Types: deb/Types: deb-src}"
one_line="# the archive
deb http://deb.example/debian bookworm main
deb [arch=amd64] http://deb.example/debian-security bookworm-security main"
one_line_src="deb-src http://deb.example/debian bookworm main
deb-src [arch=amd64] http://deb.example/debian-security bookworm-security main"
both="${deb822/Types: deb/Types: deb deb-src}"
no_sources="install-packages: no Debian sources in $work/etc/sources.list.d/debian.sources or $work/etc/sources.list to add deb-src lines beside"
parts="$work/etc/sources.list.d"
check_sources() {
    local name=$1 who=$2 given=$3 text=$4 want_added=$5 want_text=$6 want_status=$7 want_calls=$8
    local want_errors=$9 fakes=apt
    rm -rf "$work/etc"
    mkdir -p "$parts"
    chmod -R 777 "$work/etc"
    [ -z "$given" ] || printf '%s\n' "$text" >"$work/etc/$given"
    [ "$who" = root ] || fakes="apt sudo"
    run+=(--sources)
    check "$name" "$who" "$fakes" 0 "$want_status" "$want_calls" "$want_errors"
    unset 'run[-1]'
    local added
    added=$(cd "$parts" && ls | grep -v '^debian.sources$' || true)
    if [ "$added" != "$want_added" ] ||
        { [ -n "$want_added" ] && [ "$(cat "$parts/$want_added")" != "$want_text" ]; }; then
        echo "FAILED $name: added '$added' (wanted '$want_added')"
        [ -z "$added" ] || sed 's/^/    /' "$parts/$added"
        failures=$((failures + 1))
    fi
}
added_by_sudo="sudo tee $parts/elastrack-deb-src.sources
$through_sudo"
check_sources sources-deb822 root sources.list.d/debian.sources "$deb822" \
    elastrack-deb-src.sources "$deb822_src" 0 "$direct" ""
check_sources sources-deb822-through-sudo user sources.list.d/debian.sources "$deb822" \
    elastrack-deb-src.sources "$deb822_src" 0 "$added_by_sudo" ""
check_sources sources-one-line root sources.list "$one_line" \
    elastrack-deb-src.list "$one_line_src" 0 "$direct" ""
check_sources sources-already-there root sources.list.d/debian.sources "$both" "" "" 0 "$direct" ""
check_sources sources-none root "" "" "" "" 1 "" "$no_sources"

# tools/as-root, with the README's command that installs the Debian package.
run=("$work/repo/tools/as-root" apt-get install ./elastrack.deb)
as_root_direct="apt-get DEBIAN_FRONTEND= install ./elastrack.deb"
as_root_no_sudo="as-root: apt-get needs root, and sudo is not installed: run it as root (for example su -c 'apt-get install ./elastrack.deb'), or install sudo first"
check as-root-root root "apt sudo" 0 0 "$as_root_direct" ""
check as-root-user-with-sudo user "apt sudo" 0 0 "sudo apt-get install ./elastrack.deb
$as_root_direct" ""
check as-root-user-without-sudo user apt 0 1 "" "$as_root_no_sudo"
check as-root-status root apt 100 100 "$as_root_direct" ""

[ "$failures" = 0 ] || exit 1
[ "$skipped" = 0 ] || exit 77
