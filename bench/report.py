#!/usr/bin/env python3
"""Turns Google Benchmark JSON files into a table of ratios.

For each kernel case: the time of every variant, its speed against the plain
path (plain time / its time) and against memcpy of the same bytes (memcpy
time / its time; 1.0 is memcpy's rate), and against the same path of the
baseline modules timed in the same run (variant "<path> (before)"): "vs
before" is the baseline's time over this one's, so below 1.00 is slower than
before. Medians of the repetitions are used; the rows keep the order in which
the benchmarks are registered. Ratios of the vector paths under SLOWER_THAN
are listed after the table.

    report.py OUT.md FILE.json...
"""
import json
import sys
from collections import OrderedDict

BEFORE = " (before)"
SLOWER_THAN = 0.95
VECTOR_PATHS = ("avx2", "avx512", "neon")


def main():
    out_path, inputs = sys.argv[1], sys.argv[2:]
    times = OrderedDict()  # (kernel, case) -> {variant: microseconds}
    context = None
    baselines = OrderedDict()  # what each executable was built with -> executables
    same_source = []  # modules whose source is the baseline's: "vs before" is noise there
    program_of = {}  # (kernel, case) -> module
    for path in inputs:
        with open(path) as handle:
            data = json.load(handle)
        context = context or data.get("context", {})
        program = data.get("context", {}).get("executable", path).split("/")[-1]
        note = data.get("context", {}).get("mapmex_baseline", "none: built without a baseline")
        baselines.setdefault(note, []).append(program)
        module = program[:-len("_bench")] if program.endswith("_bench") else program
        if data.get("context", {}).get("mapmex_baseline_same_source") == "yes":
            same_source.append(module)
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
            program_of[(kernel, case)] = module

    lines = ["| kernel | case | variant | time (us) | vs plain | vs memcpy | before (us) | vs before |",
             "|---|---|---|---:|---:|---:|---:|---:|"]
    slower = []
    for (kernel, case), variants in times.items():
        plain = variants.get("plain")
        copy = variants.get("memcpy")
        for variant, t in variants.items():
            if variant == "memcpy":
                continue
            if variant.endswith(BEFORE) and variant[:-len(BEFORE)] in variants:
                continue  # shown in its path's row
            before = variants.get(variant + BEFORE)
            vs_plain = "%.2fx" % (plain / t) if plain and not variant.endswith(BEFORE) else ""
            vs_copy = "%.2f" % (copy / t) if copy else ""
            before_text = "%.1f" % before if before else ""
            vs_before = "%.2fx" % (before / t) if before else ""
            lines.append("| %s | %s | %s | %.1f | %s | %s | %s | %s |" %
                         (kernel, case, variant, t, vs_plain, vs_copy, before_text, vs_before))
            if before and variant in VECTOR_PATHS and before / t < SLOWER_THAN:
                control = " (source unchanged: noise)" if program_of[(kernel, case)] in same_source else ""
                slower.append("%s %s %s: %.2fx (%.1f us, before %.1f us)%s" %
                              (kernel, case, variant, before / t, t, before, control))
    lines.append("")
    for note, programs in baselines.items():
        if note.startswith("none"):
            lines.append("No baseline for %s (%s): no \"before\" times." % (", ".join(programs), note))
        else:
            which = "" if len(baselines) == 1 else " (%s)" % ", ".join(programs)
            lines.append("Before: the modules of commit %s, built into the same executables%s and timed interleaved "
                         "with the current ones." % (note, which))
    if same_source:
        lines.append("Module source and kernel header unchanged since the baseline: %s; their \"vs before\" "
                     "is two builds of the same code, and shows the run's noise." % ", ".join(same_source))
    if slower:
        lines.append("")
        lines.append("Vector paths slower than before (vs before under %.2f):" % SLOWER_THAN)
        lines.extend("- " + entry for entry in slower)
    elif any(not note.startswith("none") for note in baselines):
        lines.append("")
        lines.append("No vector path is slower than before (vs before under %.2f)." % SLOWER_THAN)
    if context:
        lines.append("")
        lines.append("Machine: %s CPUs at %s MHz; one thread." % (context.get("num_cpus"), context.get("mhz_per_cpu")))
    table = "\n".join(lines) + "\n"
    with open(out_path, "w") as handle:
        handle.write(table)
    sys.stdout.write(table)


if __name__ == "__main__":
    main()
