#!/usr/bin/env python3
"""The drag benchmark on a Wayland compositor: elastrack-bench on the window host, in a private
headless sway (the one the end-to-end tests use), over the same paths as on X11.

    bench/wayland.py [BUILD_DIR] [WxH] [CASE...] [--steps N] [--runs R]

Prints elastrack-bench's RESULT line for each case, and the compositor's processor time per
step of the same runs: `COMPOSITOR W H CASE us_per_step`. Defaults: build 1920x1080 big small far,
2000 steps, 3 runs.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import waylandtest  # noqa: E402


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("size", nargs="?", default="1920x1080")
    parser.add_argument("cases", nargs="*", default=["big", "small", "far"])
    parser.add_argument("--steps", type=int, default=2000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    width, height = map(int, args.size.split("x"))
    bench = os.path.join(args.build, "bench", "elastrack-bench")
    # Room for the window and its place on the output.
    with waylandtest.Compositor(width + 200, height + 200) as compositor:
        env = compositor.env(SDL_VIDEODRIVER="wayland")
        for case in args.cases:
            before = cpu_seconds(compositor.sway.pid)
            done = subprocess.run([bench, "--host", "sdl", "--size", args.size, "--case", case,
                                   "--steps", str(args.steps), "--runs", str(args.runs)],
                                  env=env, capture_output=True, text=True, timeout=600)
            used = cpu_seconds(compositor.sway.pid) - before
            if done.returncode != 0:
                sys.exit(f"wayland.py: elastrack-bench failed: {done.stderr.strip()}")
            print(next(line for line in done.stdout.splitlines() if line.startswith("RESULT")))
            steps = args.steps * args.runs
            print(f"COMPOSITOR {width} {height} {case} {used * 1e6 / steps:.2f}")


if __name__ == "__main__":
    main()
