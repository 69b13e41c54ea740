#!/usr/bin/env bash
# tools/install-packages run against a fake apt-get, and a fake sudo where a case has one, that
# record how they were called; nothing is installed. Root calls apt-get directly, with or without
# sudo at hand; another user goes through sudo; a user without sudo is told what to do.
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
cp "$source_dir/tools/install-packages" "$work/repo/tools/"
cp "$source_dir/.ci/packages" "$work/repo/.ci/"
packages=$(sed 's/#.*//' "$source_dir/.ci/packages" | xargs)

# PATH holds only these folders: the few real commands the script uses, the fake apt-get (but
# for one case), and the fake sudo where a case asks for it.
mkdir "$work/bin" "$work/apt" "$work/sudo"
for tool in sh id dirname sed env; do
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
chmod 755 "$work/apt/apt-get" "$work/sudo/sudo"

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
    "${runner[@]}" env -i PATH="$path" LOG="$log" APT_STATUS="$apt_status" \
        "$work/repo/tools/install-packages" >/dev/null 2>"$errors" </dev/null || status=$?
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

[ "$failures" = 0 ] || exit 1
[ "$skipped" = 0 ] || exit 77
