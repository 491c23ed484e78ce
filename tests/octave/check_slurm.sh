#!/usr/bin/env bash
# examples/slurm_batch.sh on a real SLURM: starts munged, slurmctld and
# slurmd on localhost (one node with this machine's cores, everything in a
# temporary folder, ports of its own), runs a job array of 4 tasks over 16
# generated images and its collecting step, and checks every result and the
# collected summary bit for bit against mapmexBatch's plain loop. Stops the
# daemons whatever happens. Exits 77 (skipped, with the reason) where SLURM
# cannot be started. Ends with "N passed, N failed".
#
#   tests/octave/check_slurm.sh [moduleDir]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
modules=$(cd "${1:-$root/build/mex}" && pwd)

skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "not root: slurmd must run as root to start jobs as their user"
for tool in munged slurmctld slurmd sbatch sinfo squeue octave-cli; do
  command -v "$tool" >/dev/null || skip "$tool not found (Debian: slurm-wlm, munge)"
done

scratch=$(mktemp -d /tmp/mapmex-slurm.XXXXXX)
pids=()
stop_daemons() {
  # Our own daemons only, by the pids we started them with.
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$scratch"
}
trap stop_daemons EXIT
trap 'exit 1' INT TERM

# Two free ports for slurmctld and slurmd, from a place of their own in a
# wide range: runs side by side (fresh roots share the network) must not
# pick the same two.
free_port() {
  local port
  for port in $(seq "$1" $(($1 + 200))); do
    if ! ss -ltnH "sport = :$port" 2>/dev/null | grep -q .; then
      echo "$port"
      return
    fi
  done
}
ctld_port=$(free_port $((20000 + ($$ * 7 + RANDOM) % 20000)))
slurmd_port=$(free_port $((ctld_port + 1)))
# Every client call is bounded: a controller that does not answer must not
# hold the test beyond its own deadlines.
client() {
  timeout 10 "$@"
}

started=$(date +%s%N)
mkdir -p "$scratch"/{munge,state,spool,logs,in,out,plain}
chmod 700 "$scratch/munge"
head -c 1024 /dev/urandom >"$scratch/munge/munge.key"
chmod 400 "$scratch/munge/munge.key"
socket="$scratch/munge/munge.socket"
munged -F --force --key-file="$scratch/munge/munge.key" --socket="$socket" \
  --pid-file="$scratch/munge/munged.pid" --log-file="$scratch/logs/munged.log" \
  --seed-file="$scratch/munge/munged.seed" >"$scratch/logs/munged.out" 2>&1 &
pids+=($!)

export SLURM_CONF="$scratch/slurm.conf"
cat >"$SLURM_CONF" <<CONF
ClusterName=mapmextest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/logs/slurmctld.log
SlurmdLogFile=$scratch/logs/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
MpiDefault=none
MessageTimeout=5
ReturnToService=2
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
# SLURM 23.02 and later want cgroups for slurmd unless told otherwise; a
# chroot or container may have none mounted. 22.05 (Debian 12) has no such
# setting and needs none.
version=$(slurmd -V 2>/dev/null | sed -n 's/^slurm[-a-z]* \([0-9]*\)\.\([0-9]*\).*/\1 \2/p')
read -r major minor <<<"${version:-0 0}"
if [ "$major" -gt 23 ] || { [ "$major" -eq 23 ] && [ "$minor" -ge 2 ]; }; then
  echo "CgroupPlugin=disabled" >"$scratch/cgroup.conf"
fi
for _ in $(seq 50); do
  [ -S "$socket" ] && break
  sleep 0.1
done
[ -S "$socket" ] || skip "munged did not start: $(tail -n 3 "$scratch/logs/munged.log" 2>/dev/null)"
slurmctld -D -f "$SLURM_CONF" >"$scratch/logs/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N localhost -f "$SLURM_CONF" >"$scratch/logs/slurmd.out" 2>&1 &
pids+=($!)
state=""
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  state=$(client sinfo -h -n localhost -o %T 2>/dev/null)
  [ "$state" = idle ] && break
  sleep 0.1
done
[ "$state" = idle ] || skip "the SLURM node did not come up (state '$state'): $(tail -n 3 "$scratch/logs/slurmd.log" "$scratch/logs/slurmctld.log" 2>/dev/null)"
up=$(date +%s%N)
echo "SLURM up in $(((up - started) / 1000000)) ms (munged, slurmctld, slurmd; node idle with $(nproc) CPUs)"

octave() {
  octave-cli --no-gui --norc --no-history --no-window-system "$@"
}
# 16 images of both parities, gray and RGB.
octave --eval "rand('state', 16);
  for k = 1:16
    A = rand(40 + 7 * k, 61 + 3 * k);
    if mod(k, 4) == 0, A = cat(3, A, A .^ 2, 1 - A); end
    imwrite(uint8(255 * A), fullfile('$scratch/in', sprintf('im%02d.png', k)));
  end" || exit 1

cd "$scratch"
array=$(client sbatch --parsable --array=0-3 "$root/examples/slurm_batch.sh" "$scratch/in" "$scratch/out" "$modules")
collect=$(client sbatch --parsable --dependency=afterany:"$array" --output="$scratch/collect.out" \
          --wrap "bash '$root/examples/slurm_batch.sh' '$scratch/in' '$scratch/out' '$modules'")
submitted=$(date +%s%N)
deadline=$((SECONDS + 180))
while [ "$SECONDS" -lt "$deadline" ]; do
  queued=$(client squeue -h -j "$array,$collect" 2>/dev/null) || queued=unknown
  [ -z "$queued" ] && break
  sleep 0.1
done
finished=$(date +%s%N)
echo "job array of 4 tasks and the collecting step: $(((finished - submitted) / 1000000)) ms"
for f in "$scratch"/mapmex-batch-*.out "$scratch/collect.out"; do
  echo "-- $(basename "$f"): $(tr '\n' ' ' <"$f")"
done

# Each task's shard, the results and the collected summary, against the plain loop.
octave --eval "
  addpath('$modules');
  passed = 0; failed = 0;
  tally = @(ok, what) printf('%-60s %s\n', what, merge(ok, 'ok', 'FAILED'));
  plain = mapmexBatch('$scratch/in', '$scratch/plain', 'processes', 0, 'progress', false);
  tasks = {};
  for k = 0:3
    tasks{end + 1} = fileread(sprintf('$scratch/mapmex-batch-${array}_%d.out', k));
  end
  ok = all(cellfun(@(t) ! isempty(strfind(t, '4 done, 0 skipped, 0 failed')), tasks));
  tally(ok, 'each of the 4 tasks did its 4 images'); passed += ok; failed += ! ok;
  ok = ! isempty(strfind(fileread('$scratch/collect.out'), '0 done, 16 skipped, 0 failed'));
  tally(ok, 'the collecting step found all 16 complete'); passed += ok; failed += ! ok;
  got = load('$scratch/out/mapmexBatch_summary.mat').s;
  same = isequal({got.file}, {plain.file}) && isequal({got.peaks}, {plain.peaks}) ...
         && isequal(typecast([got.peaks], 'uint64'), typecast([plain.peaks], 'uint64'));
  for k = 1:numel(plain)
    a = orderfields(load(got(k).output)); b = orderfields(load(plain(k).output));
    same = same && isequal(fieldnames(a), fieldnames(b)) && isequal(a.peaks, b.peaks) ...
           && isequal(typecast(a.variance(:), 'uint64'), typecast(b.variance(:), 'uint64')) ...
           && numel(a.levels) == numel(b.levels);
    for j = 1:min(numel(a.levels), numel(b.levels))
      same = same && isequal(size(a.levels{j}), size(b.levels{j})) ...
             && isequal(typecast(a.levels{j}(:), 'uint64'), typecast(b.levels{j}(:), 'uint64'));
    end
  end
  tally(same, 'every result and the summary: same bits as the plain loop'); passed += same; failed += ! same;
  printf('%d passed, %d failed\n', passed, failed);
  exit(failed > 0);"
