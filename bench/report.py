#!/usr/bin/env python3
"""Turns Google Benchmark JSON files into a table of ratios.

For each kernel case: the time of every variant, its speed against the plain
path (plain time / its time) and against memcpy of the same bytes (memcpy
time / its time; 1.0 is memcpy's rate). Medians of the repetitions are used;
the rows keep the order in which the benchmarks are registered.

    report.py OUT.md FILE.json...
"""
import json
import sys
from collections import OrderedDict


def main():
    out_path, inputs = sys.argv[1], sys.argv[2:]
    times = OrderedDict()  # (kernel, case) -> {variant: microseconds}
    context = None
    for path in inputs:
        with open(path) as handle:
            data = json.load(handle)
        context = context or data.get("context", {})
        # Registration order: with random interleaving the runs come shuffled.
        benches = sorted(data["benchmarks"],
                         key=lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0)))
        for bench in benches:
            if bench.get("run_type") == "aggregate" and bench.get("aggregate_name") != "median":
                continue
            name = bench.get("run_name", bench["name"]).split("/")
            if name and name[-1] == "real_time":
                name = name[:-1]
            if len(name) < 3:
                continue
            kernel, case, variant = name[0], "/".join(name[1:-1]), name[-1]
            times.setdefault((kernel, case), {})[variant] = bench["real_time"]

    lines = ["| kernel | case | variant | time (us) | vs plain | vs memcpy |",
             "|---|---|---|---:|---:|---:|"]
    for (kernel, case), variants in times.items():
        plain = variants.get("plain")
        copy = variants.get("memcpy")
        for variant, t in variants.items():
            if variant == "memcpy":
                continue
            vs_plain = "%.2fx" % (plain / t) if plain else ""
            vs_copy = "%.2f" % (copy / t) if copy else ""
            lines.append("| %s | %s | %s | %.1f | %s | %s |" % (kernel, case, variant, t, vs_plain, vs_copy))
    if context:
        lines.append("")
        lines.append("Machine: %s CPUs at %s MHz; one thread." % (context.get("num_cpus"), context.get("mhz_per_cpu")))
    table = "\n".join(lines) + "\n"
    with open(out_path, "w") as handle:
        handle.write(table)
    sys.stdout.write(table)


if __name__ == "__main__":
    main()
