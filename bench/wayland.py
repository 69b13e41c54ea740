#!/usr/bin/env python3
"""The drag benchmark on a Wayland compositor: elastrack-bench on the window host, in a private
headless sway (the one the end-to-end tests use), over the same paths as on X11.

    bench/wayland.py [BUILD_DIR] [WxH] [CASE...] [--steps N] [--runs R] [--x11] [--rounds K]

Prints the memory bandwidth, then elastrack-bench's RESULT line for each case, and the
compositor's processor time per step of the same runs: `COMPOSITOR W H CASE us_per_step`.
Defaults: build 1920x1080 big small far, 2000 steps, 3 runs, one round.

With --x11, a private Xvfb runs beside the compositor and every round runs each case on both,
alternating, the lines labelled `wayland:` and `x11:`, with the display server's processor
time per step (`SERVER W H CASE us_per_step`); then, over the rounds, the medians of both and
the Wayland step over the X11 one: `WAYLAND_RATIO W H CASE wayland_us x11_us ratio`.
"""

import argparse
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import waylandtest  # noqa: E402
import x11test  # noqa: E402


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def bandwidth(build):
    return subprocess.run([os.path.join(build, "bench", "membw")], capture_output=True,
                          text=True, check=True).stdout.strip()


def drag(bench, args, case, env, server_pid):
    """Runs elastrack-bench once; returns its RESULT line and the server's us per step."""
    before = cpu_seconds(server_pid)
    done = subprocess.run([bench, "--host", "sdl", "--size", args.size, "--case", case,
                           "--steps", str(args.steps), "--runs", str(args.runs)],
                          env=env, capture_output=True, text=True, timeout=600)
    used = cpu_seconds(server_pid) - before
    if done.returncode != 0:
        sys.exit(f"wayland.py: elastrack-bench failed: {done.stderr.strip()}")
    result = next(line for line in done.stdout.splitlines() if line.startswith("RESULT"))
    return result, used * 1e6 / (args.steps * args.runs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("size", nargs="?", default="1920x1080")
    parser.add_argument("cases", nargs="*", default=["big", "small", "far"])
    parser.add_argument("--steps", type=int, default=2000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--x11", action="store_true")
    args = parser.parse_args()
    width, height = map(int, args.size.split("x"))
    bench = os.path.join(args.build, "bench", "elastrack-bench")
    print(bandwidth(args.build), flush=True)
    # Room for the window and its place on the output.
    with waylandtest.Compositor(width + 200, height + 200) as compositor:
        wayland_env = compositor.env(SDL_VIDEODRIVER="wayland")
        if not args.x11:
            for _ in range(args.rounds):
                for case in args.cases:
                    result, used = drag(bench, args, case, wayland_env, compositor.sway.pid)
                    print(result)
                    print(f"COMPOSITOR {width} {height} {case} {used:.2f}", flush=True)
            return
        with x11test.XServer(width + 200, height + 200) as xserver:
            x11_env = xserver.env(BENCH_SERVER_PID=str(xserver.process.pid))
            hosts = [("wayland", wayland_env, compositor.sway.pid),
                     ("x11", x11_env, xserver.process.pid)]
            steps = {(host, case): [] for host, _, _ in hosts for case in args.cases}
            for _ in range(args.rounds):
                for case in args.cases:
                    for host, env, pid in hosts:
                        result, used = drag(bench, args, case, env, pid)
                        steps[(host, case)].append(float(result.split()[6]))
                        print(f"{host + ':':9}{result}")
                        print(f"{host + ':':9}SERVER {width} {height} {case} {used:.2f}",
                              flush=True)
            for case in args.cases:
                ours = statistics.median_low(steps[("wayland", case)])
                theirs = statistics.median_low(steps[("x11", case)])
                print(f"WAYLAND_RATIO {width} {height} {case} {ours:.2f} {theirs:.2f} "
                      f"{ours / theirs:.2f}")
    print(bandwidth(args.build))


if __name__ == "__main__":
    main()
