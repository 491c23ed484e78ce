#!/usr/bin/env python3
"""Writes docs/benchmarks.md from one `make bench` run.

    report.py state STATE.json SOURCE_DIR
        records, before anything is built or timed, what the run measures:
        the date, the commit (and any uncommitted changes), the machine's
        CPU, the compiler and Octave.
    report.py write OUT.md STATE.json BUILD_DIR OCTAVE.md WINDOW.md FILE.json...
        writes the page: that record, the kernel table from the Google
        Benchmark JSON files, the table of bench/octave/compare.m (OCTAVE.md)
        and the output of bench/octave/window_cost.m (WINDOW.md). A missing
        OCTAVE.md or WINDOW.md is said so on the page.

The kernel table: for each kernel case, the time of every variant, its speed
against the plain path (plain time / its time), against memcpy of the same
bytes (memcpy time / its time; 1.0 is memcpy's rate), and against the same
path of the baseline modules timed in the same run (variant "<path> (before)"):
"vs before" is the baseline's time over this one's, so below 1.00 is slower
than before. Medians of the repetitions are used; the rows keep the order in
which the benchmarks are registered. Vector paths under SLOWER_THAN are listed
after the table.

The bounds table: for each kernel case whose benchmark carries a bound model
(counters elements, bound_ops, bound_bytes, bound_bytes_written;
bench/bench_support.h), on each path, cycles per element and the fraction of
the bound reached, the bound taken from the add, read and copy rates that the
same executable measured in the
same run (the "calibration/..." rows of bench/bounds.h, left out of the
kernel table).
"""
import datetime
import json
import os
import platform
import subprocess
import sys
from collections import OrderedDict

BEFORE = " (before)"
SLOWER_THAN = 0.95
VECTOR_PATHS = ("avx2", "avx512", "neon")
PAGE = "docs/benchmarks.md"
CALIBRATION = "calibration"


def run(command, cwd=None, strip=True):
    """The command's standard output (stripped unless told); empty if it cannot run."""
    try:
        result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.SubprocessError):
        return ""
    if result.returncode != 0:
        return ""
    return result.stdout.strip() if strip else result.stdout


def cpu_description():
    """The CPU's model name (from /proc/cpuinfo, else lscpu), with its family,
    model and stepping and any hypervisor lscpu names."""
    fields = {}
    try:
        with open("/proc/cpuinfo") as handle:
            for line in handle:
                key, _, value = line.partition(":")
                key = key.strip()
                if key and key not in fields:
                    fields[key] = value.strip()
    except OSError:
        pass
    lscpu = {}
    for line in run(["lscpu"]).splitlines():
        key, _, value = line.partition(":")
        lscpu[key.strip()] = value.strip()
    model = fields.get("model name") or lscpu.get("Model name") or platform.processor() or "unknown CPU"
    details = []
    family = fields.get("cpu family") or lscpu.get("CPU family")
    if family:
        details.append("family %s, model %s, stepping %s" % (
            family, fields.get("model") or lscpu.get("Model", "?"), fields.get("stepping") or lscpu.get("Stepping", "?")))
    if lscpu.get("Hypervisor vendor"):
        details.append("a virtual machine under %s" % lscpu["Hypervisor vendor"])
    count = os.cpu_count()
    if count:
        details.append("%d CPUs" % count)
    return model + (" (%s)" % "; ".join(details) if details else "")


def cmake_cache_value(build_dir, name):
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as handle:
            for line in handle:
                if line.startswith(name + ":"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return ""


def record_state(state_path, source_dir):
    commit = run(["git", "rev-parse", "--short", "HEAD"], cwd=source_dir)
    subject = run(["git", "log", "-1", "--format=%s"], cwd=source_dir)
    changed = []
    for line in run(["git", "status", "--porcelain", "--untracked-files=no"], cwd=source_dir, strip=False).splitlines():
        path = line[3:]
        if path != PAGE:
            changed.append(path)
    os_name = ""
    try:
        with open("/etc/os-release") as handle:
            for line in handle:
                if line.startswith("PRETTY_NAME="):
                    os_name = line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    state = {
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "commit": commit,
        "subject": subject,
        "changed": changed,
        "cpu": cpu_description(),
        "os": os_name or platform.platform(),
        "octave": run(["octave-cli", "--version"]).splitlines()[0:1],
    }
    os.makedirs(os.path.dirname(state_path) or ".", exist_ok=True)
    with open(state_path, "w") as handle:
        json.dump(state, handle, indent=1)


def kernel_table(inputs):
    """The kernel table's lines, the notes on the baseline and the list of
    vector paths slower than before."""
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
        for (kernel, case, variant), bench in median_runs(data).items():
            if kernel == CALIBRATION:
                continue  # the machine's rates: the bounds table's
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
    notes = []
    for note, programs in baselines.items():
        if note.startswith("none"):
            notes.append("")
            notes.append("No baseline for %s (%s): no \"before\" times." % (", ".join(programs), note))
        else:
            which = "" if len(baselines) == 1 else " (%s)" % ", ".join(programs)
            notes.append("")
            notes.append("Before: the modules of commit %s, built into the same executables%s and timed "
                         "interleaved with the current ones." % (note, which))
    if same_source:
        notes.append("")
        notes.append("Module source and kernel header unchanged since the baseline: %s; their \"vs before\" "
                     "is two builds of the same code, and shows the run's noise." % ", ".join(same_source))
    if slower:
        notes.append("")
        notes.append("Vector paths slower than before (vs before under %.2f):" % SLOWER_THAN)
        notes.append("")
        notes.extend("- " + entry for entry in slower)
    elif any(not note.startswith("none") for note in baselines):
        notes.append("")
        notes.append("No vector path is slower than before (vs before under %.2f)." % SLOWER_THAN)
    return lines, notes, context or {}


def median_runs(data):
    """(kernel, case, variant) -> the median (or only) run of each benchmark of
    one file, in registration order (with random interleaving the runs come
    shuffled)."""
    runs = OrderedDict()
    benches = sorted(data["benchmarks"],
                     key=lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0)))
    for bench in benches:
        if bench.get("run_type") == "aggregate" and bench.get("aggregate_name") != "median":
            continue
        name = bench.get("run_name", bench["name"]).split("/")
        if name and name[-1] == "real_time":
            name = name[:-1]
        if len(name) >= 3:
            runs[(name[0], "/".join(name[1:-1]), name[-1])] = bench
    return runs


def bounds_table(inputs):
    """The lines of the bounds table: each kernel case with a bound model
    (the counters elements, bound_ops, bound_bytes) on each path, against the
    add and read rates its own executable measured in the same run."""
    rows = []
    machine = []
    for path in inputs:
        with open(path) as handle:
            data = json.load(handle)
        context = data.get("context", {})
        program = context.get("executable", path).split("/")[-1]
        runs = median_runs(data)
        try:
            hz = float(context.get("mapmex_cycle_hz", ""))
        except ValueError:
            hz = None
        adds = {variant: run.get("items_per_second") for (kernel, case, variant), run in runs.items()
                if kernel == CALIBRATION and case == "adds"}
        divides = {variant: run.get("items_per_second") for (kernel, case, variant), run in runs.items()
                   if kernel == CALIBRATION and case == "divides"}
        reads = {case[len("read_"):]: run.get("bytes_per_second") for (kernel, case, variant), run in runs.items()
                 if kernel == CALIBRATION and case.startswith("read_")}
        copies = {case[len("copy_"):]: run.get("bytes_per_second") for (kernel, case, variant), run in runs.items()
                  if kernel == CALIBRATION and case.startswith("copy_")}
        cases = [(key, run) for key, run in runs.items()
                 if key[0] != CALIBRATION and run.get("elements") and not key[2].endswith(BEFORE)
                 and key[2] != "memcpy"]
        if not cases:
            continue
        per_cycle = (lambda rate: "%.1f" % (rate / hz)) if hz else (lambda rate: "%.3g/s" % rate)
        unit = "per cycle" if hz else "per second (no cycle rate)"
        rates = ", ".join("%s %s" % (variant, per_cycle(rate)) for variant, rate in adds.items() if rate)
        divide_rates = ", ".join("%s %s" % (variant, per_cycle(rate)) for variant, rate in divides.items() if rate)
        read_text = ", ".join("%s bytes: %s" % (size, per_cycle(rate)) for size, rate in reads.items() if rate)
        copy_text = ", ".join("%s bytes: %s" % (size, per_cycle(rate)) for size, rate in copies.items() if rate)
        memory_text = "; ".join(text for text in (
            "read-only pass, bytes %s: %s" % (unit, read_text) if read_text else "",
            "copy, bytes moved %s: %s" % (unit, copy_text) if copy_text else "") if text) or "no memory rate measured"
        machine.append("- %s: double adds %s (lanes): %s; divides %s (lanes): %s; %s%s" % (
            program, unit, rates or "not measured", unit, divide_rates or "not measured", memory_text,
            "; cycles: %s at %.0f MHz" % (context.get("mapmex_cycle_source", "?"), hz / 1e6) if hz else ""))
        for (kernel, case, variant), run in cases:
            seconds = run["real_time"] * 1e-6  # the benchmarks report microseconds
            elements = run["elements"]
            ops = run.get("bound_ops", 0)
            moved = str(int(run.get("bound_bytes", 0)))
            # Bytes that include stores are set against a copy, others
            # against a read-only pass.
            memory = ("copy", copies.get(moved)) if run.get("bound_bytes_written") else ("read", reads.get(moved))
            add_rate = max([rate for name, rate in adds.items() if name in (variant, variant + "_fma") and rate] or [0])
            parts = []
            if ops:
                parts.append((ops / add_rate, "adds") if add_rate else (None, "adds"))
            if run.get("bound_divides"):
                divide_rate = divides.get(variant)
                parts.append((run["bound_divides"] / divide_rate, "divides") if divide_rate else (None, "divides"))
            if run.get("bound_bytes"):
                parts.append((run["bound_bytes"] / memory[1], memory[0]) if memory[1] else (None, memory[0]))
            if any(t is None for t, _ in parts) or not parts:
                bound, what = None, "no rate measured"
            else:
                bound, what = max(parts)
            cycles = "%.2f" % (seconds * hz / elements) if hz else "-"
            bound_cycles = "%.2f" % (bound * hz / elements) if hz and bound else "-"
            fraction = "%.2f" % (bound / seconds) if bound else "-"
            rows.append("| %s | %s | %s | %.1f | %s | %s (%s) | %s |" % (
                kernel, case, variant, run["real_time"], cycles, bound_cycles, what, fraction))
    if not rows:
        return ["(No kernel case with a bound model in this run.)"]
    lines = ["| kernel | case | path | time (us) | cycles per element | bound, cycles per element (limit) | fraction reached |",
             "|---|---|---|---:|---:|---:|---:|"] + rows
    return lines + ["", "Rates measured in the same run:", ""] + machine


def read_table(path, what):
    """The markdown lines of a table another step wrote, or a line saying it is missing."""
    try:
        with open(path) as handle:
            lines = [line.rstrip("\n") for line in handle if line.startswith("|")]
    except OSError:
        return ["(No %s: %s was not written in this run.)" % (what, path)]
    if len(lines) >= 1 and (len(lines) < 2 or not set(lines[1]) <= set("|-: ")):
        # window_cost.m prints a header and rows only: add the separator.
        columns = lines[0].count("|") - 1
        lines.insert(1, "|" + "---:|" * columns)
    return lines


def write_page(out_path, state_path, build_dir, octave_path, window_path, inputs):
    with open(state_path) as handle:
        state = json.load(handle)
    compiler_path = cmake_cache_value(build_dir, "CMAKE_CXX_COMPILER")
    compiler = run([compiler_path, "--version"]).splitlines()[0:1] if compiler_path else []
    build_type = cmake_cache_value(build_dir, "CMAKE_BUILD_TYPE")
    kernels, notes, context = kernel_table(inputs)

    commit = state.get("commit") or "unknown (not a git checkout)"
    if state.get("subject"):
        commit += " (%s)" % state["subject"]
    if state.get("changed"):
        commit += ", with uncommitted changes in " + ", ".join(state["changed"])
    mhz = context.get("mhz_per_cpu")
    page = [
        "# Benchmarks",
        "",
        "Written by `make bench` (`bench/report.py`) from one run; run it again to",
        "replace this page. Times come from a single run on the machine below; on a",
        "shared or busy machine they move between runs, so compare the ratios within",
        "this page rather than the times with another run's.",
        "",
        "- Machine: %s%s; one thread used" % (state.get("cpu", "unknown CPU"),
                                             ", %s MHz" % mhz if mhz else ""),
        "- System: %s" % state.get("os", "unknown"),
        "- Date: %s" % state.get("date", "unknown"),
        "- Commit: %s" % commit,
        "- Compiler: %s%s" % (compiler[0] if compiler else (compiler_path or "unknown"),
                              ", CMake build type %s" % build_type if build_type else ""),
        "- Octave: %s" % (state["octave"][0] if state.get("octave") else "not found"),
        "",
        "The plain path is the portable C++ code every vector path equals bit for",
        "bit; a module takes the widest path the CPU has at each call",
        "(`MAPMEX_SIMD` caps it).",
        "",
        "## Kernels: each path against the plain path, a memcpy and the kernels before",
        "",
        "`make bench` runs each `build/bench-build/<fn>_bench` (Google Benchmark,",
        "medians of 5 repetitions run in random interleaved order, so that the",
        "variants of a case share the machine's changing states). The columns:",
        "",
        "- time: the median time of one call of the kernel, in microseconds.",
        "- vs plain: the plain path's time over this row's; above 1.00 the row is",
        "  faster than the plain path.",
        "- vs memcpy: the time of a `memcpy` of the bytes the kernel reads (for",
        "  copies: the bytes copied) over this row's; 1.00 is memcpy's rate.",
        "- before, vs before: the same path of the module as it was at the",
        "  baseline commit, and its time over this row's; below 1.00 the kernel",
        "  is slower than it was. CMake extracts that commit's module sources,",
        "  kernel headers and `common/*.h` with `git show` into the build tree",
        "  (the cache variable `MAPMEX_BENCH_BASELINE`; `make bench",
        "  BENCH_BASELINE=<commit>` picks another, an empty one none) and compiles",
        "  each benchmark once more against them, in namespace `mapmexBaseline`,",
        "  so the old and the new kernels run interleaved in one process, on the",
        "  same buffers (where each compile had buffers of its own, an unchanged",
        "  kernel measured up to 30% apart from itself, by where its memory lay). Without",
        "  git or that commit (an unpacked package, a shallow clone) the",
        "  benchmarks build without it and these columns stay empty.",
        "",
        "Rows other than the paths: `separatePasses` is the pyramid step as four",
        "passes over the whole image; `std_log` is pairLinks' rule 3 loop with the",
        "C library's `log` instead of the correctly rounded one.",
        "",
    ]
    page += kernels + notes + [""]
    page += [
        "## localVariance and getLocalMaxima against the machine's bound",
        "",
        "For these two kernels the page also gives cycles per element and the",
        "fraction of the bound reached: the bound is the time the kernel's",
        "definition needs at least on this machine, from rates the same",
        "executable measures in the same run (`bench/bounds.h`, rows",
        "`calibration/...`, timed interleaved with the kernels): the double add",
        "rate of each path (independent chains of vector adds; on the vector",
        "paths where the CPU has FMA, also with half the chains on the",
        "multiply-add unit used as an adder, `v * 1.0 + s`: the larger rate",
        "counts), and a pass over as many bytes as the kernel moves: a",
        "read-only pass (a vector sum) for a kernel that only reads, a copy",
        "with plain stores (half the bytes read, half written) for one that",
        "writes a map; all per second of CPU time (so that time lost to",
        "other processes on a shared machine does not lower the bound; the",
        "kernels' times are wall time). Cycles are time-stamp counter cycles: `rdtsc`",
        "against `steady_clock` (no hardware cycle counter is used); the add",
        "rates are measured in the same cycles, so the fraction does not",
        "depend on the clock. The divide rate of each path (independent",
        "chains of vector divisions) is measured the same way. The bound is",
        "the largest of these limits:",
        "",
        "- localVariance at half-width h: each window summed afresh in its own",
        "  order (no sums shared between overlapping windows), so K additions",
        "  to S1 and K squares added to S2 for a window of K values (K = (2h+1)^2",
        "  inside, fewer where the window is clipped, averaged over the image);",
        "  each value squared once, its square reusable by every window it lies",
        "  in; the count K needs no additions (the product of the clipped row",
        "  and column lengths); the finish m = S1/K, p = (K*m)*m, (S2 - p)/K as",
        "  three operations and two divisions. So 2K + 4 lane operations per",
        "  element at the add rate (multiplies counted as adds, which keeps the",
        "  bound a lower limit), 2 divisions per element at the divide rate, or",
        "  the image read and the map written at the copy rate, whichever takes",
        "  longest.",
        "- getLocalMaxima: a read-only pass over the map.",
        "",
    ]
    page += bounds_table(inputs) + [""]
    page += [
        "## In Octave: each function against the vectorised Octave code",
        "",
        "`bench/octave/compare.m` times each mapmex call and the vectorised Octave",
        "code a user would write instead, in the same run and alternating, as the",
        "median of 5 loops of at least 0.2 s each; it first checks that both give",
        "the same result (bit for bit, or within the stated tolerance where the",
        "Octave code adds in another order). The ratio is the Octave time over",
        "the mapmex time: above 1, mapmex is faster. \"target\" is the ratio the",
        "project aims at for that row, and \"met\" whether this run reached it.",
        "",
        "Every mapmex call also pays the host's cost of taking over a MEX result;",
        "where the host copies the result (Octave 7 does), that cost is large for",
        "large results, and the last stackFlatten row shows it: it times",
        "`gridReshape`, a call that only copies as many values into a new result.",
        "gridReshape itself has no target, as Octave's reshape of a leading range",
        "shares the data instead of copying it. The 2048x2048 windowVariance row",
        "is against a reference, not a formulation: the 2047x2048 call (a result",
        "under 32 MiB, whose memory glibc reuses) plus `zeros(2048)`. The pyrHalve",
        "row is a timing comparison: the conv2 code pads with zeros at the",
        "borders and works in double, and the check says how far apart they are.",
        "",
    ]
    page += read_table(octave_path, "Octave table") + [""]
    page += [
        "## windowVariance: the cost of the width",
        "",
        "Every window is summed afresh, so that each element's bits depend only on",
        "the values in its own window; the cost is (2h+1)^2 values per element and",
        "grows with the square of the width. `bench/octave/window_cost.m`: a",
        "1024x1024 image of `rand`, the best of 3 calls, on each path this CPU runs",
        "(`MAPMEX_SIMD`), in seconds per call:",
        "",
    ]
    page += read_table(window_path, "width table") + [""]
    text = "\n".join(page)
    os.makedirs(os.path.dirname(out_path) or ".", exist_ok=True)
    with open(out_path, "w") as handle:
        handle.write(text)
    sys.stdout.write("\n".join(kernels + notes) + "\n\nwrote %s\n" % out_path)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "state":
        record_state(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 7 and sys.argv[1] == "write":
        write_page(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7:])
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main()
