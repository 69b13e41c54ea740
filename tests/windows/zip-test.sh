#!/bin/sh
# The zip a Windows user unpacks and double-clicks, made from the build as `cpack -G ZIP` makes
# it: one folder holding the program with everything it reads beside it, the read-me and the
# licences; and the program, unpacked into a new folder and started from another, runs there
# headless to its normal end, finding its templates and its font, saying nothing.
#
#   zip-test.sh BUILD_FOLDER CPACK WINE64
set -eu
build=$1
cpack=$2
wine64=$3

cd "$build"
rm -f elastrack-*-windows-x64.zip
"$cpack" -G ZIP >/dev/null
zip=$(ls elastrack-*-windows-x64.zip)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
python3 -m zipfile -e "$zip" "$unpacked"
folder=$(echo "$unpacked"/elastrack-*-windows-x64)
for file in elastrack.exe dialogs.json DejaVuSans.ttf README.txt DejaVu-copyright.txt \
    FreeType-copyright.txt; do
    if [ ! -f "$folder/$file" ]; then
        echo "$zip has no $file in its folder"
        exit 1
    fi
done

cd /
status=0
said=$(TOOLBOX_HOST=headless "$wine64" "$folder/elastrack.exe" </dev/null 2>&1) || status=$?
if [ "$status" != 0 ] || [ -n "$said" ]; then
    printf 'the unpacked program ended with status %s, saying:\n%s\n' "$status" "$said"
    exit 1
fi
echo "$zip: unpacked, ran to its end from another folder"
