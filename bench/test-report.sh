#!/usr/bin/env bash
# A very short bench/report.sh run into a scratch folder, for CTest: every kind of figure must
# reach results.tsv, and both plots must be whole PNG images drawn from it.
#
#   bench/test-report.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
REPORT_SIZES=640x480 REPORT_FIRST_SIZES=640x480 REPORT_FIRST_ROUNDS=1 REPORT_STEPS=20 REPORT_FIRST_STEPS=20 REPORT_RUNS=1 REPORT_MOVES=5 REPORT_BENCH_TIME=0.001 \
    REPORT_BENCH_FILTER='/640/|Memory' "$here/report.sh" "$build" "$out" >"$out.log" 2>&1 ||
    { cat "$out.log"; echo "test-report.sh: report.sh failed"; exit 1; }

status=0
for measure in memory_bandwidth_gbps draw_us step_us client_cpu_us server_cpu_us ratio \
    changed_px_median sent_px_median boxes_mean first_step_us first_ratio open_ms peak_memory_kb scaled_step_us latency_ms_median \
    latency_ms_p99; do
    grep -q "^$measure	" "$out/results.tsv" || { echo "results.tsv has no $measure"; status=1; }
done
for program in headless window xlib cairo; do
    grep -qE "^step_us	$program	640	480	big	[0-9.]+$" "$out/results.tsv" ||
        { echo "results.tsv has no big step for $program"; status=1; }
done
for program in headless window; do
    grep -qE "^sent_px_mean	$program	640	480	big	[0-9.]+$" "$out/results.tsv" ||
        { echo "results.tsv has no pixels sent for $program"; status=1; }
done
for plot in step-cost step-split; do
    python3 - "$out/$plot.png" <<'PY' || status=1
# A PNG is whole when its signature, every chunk's CRC and the image data's size agree.
import struct, sys, zlib
name = sys.argv[1]
try:
    data = open(name, "rb").read()
except OSError as e:
    sys.exit(f"{name}: {e.strerror}")
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit(f"{name}: not a PNG file")
at, chunks, idat = 8, [], b""
while at < len(data):
    if at + 12 > len(data):
        sys.exit(f"{name}: cut short")
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    if at + 12 + length > len(data):
        sys.exit(f"{name}: cut short in a {kind!r} chunk")
    body = data[at + 8:at + 8 + length]
    (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
    if zlib.crc32(kind + body) != crc:
        sys.exit(f"{name}: bad CRC in a {kind!r} chunk")
    chunks.append(kind)
    if kind == b"IDAT":
        idat += body
    at += 12 + length
if not chunks or chunks[0] != b"IHDR" or chunks[-1] != b"IEND":
    sys.exit(f"{name}: chunks out of order")
width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
row = 1 + (width * channels * depth + 7) // 8
if width < 100 or height < 100 or len(zlib.decompress(idat)) != row * height:
    sys.exit(f"{name}: image data does not match its {width}x{height} header")
PY
done
[ $status = 0 ] && echo "report and plots: ok"
exit $status
