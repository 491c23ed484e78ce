#!/usr/bin/env bash
# mapmexBatch over a folder of images on a SLURM cluster: a job array, one
# shard of the files per task, then a collecting step.
#
#   id=$(sbatch --parsable examples/slurm_batch.sh IMAGES RESULTS [MODULES])
#   sbatch --dependency=afterany:$id --wrap "bash examples/slurm_batch.sh IMAGES RESULTS [MODULES]"
#
# IMAGES is the folder of image files, RESULTS the output folder (one .mat per
# image), MODULES the folder of the built modules and mapmexBatch (default:
# build/mex of this tree; with the package installed, leave it out and the
# script loads the package). Every folder must be on a file system that all
# nodes share. Task k of an array of n takes files k, k+n, k+2n, ... (the
# array's task ids and count come from SLURM's environment); a task runs one
# process on the one CPU it asks for. Change --array for more tasks.
#
# Run without a job array (the second line above, or plain bash), the script
# collects: it runs mapmexBatch over the whole folder, which skips every
# image whose result is complete and runs any image a task left undone, and
# saves the summary of every image to RESULTS/mapmexBatch_summary.mat.
#SBATCH --job-name=mapmex-batch
#SBATCH --array=0-3
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=mapmex-batch-%A_%a.out
set -euo pipefail
images=$1
results=$2
modules=${3:-}
if [ -z "$modules" ] && [ -d "$(dirname "$0")/../build/mex" ]; then
  modules=$(cd "$(dirname "$0")/../build/mex" && pwd)
fi
quote() { printf "'%s'" "${1//\'/\'\'}"; }
if [ -n "$modules" ]; then
  setup="addpath($(quote "$modules"));"
else
  setup="pkg load mapmex;"
fi
if [ -n "${SLURM_ARRAY_TASK_ID:-}" ]; then
  run="s = mapmexBatch($(quote "$images"), $(quote "$results"), 'shard', 'slurm', 'processes', 1, 'progress', false);"
else
  run="s = mapmexBatch($(quote "$images"), $(quote "$results"), 'processes', 1, 'progress', false);
       save('-v7', fullfile($(quote "$results"), 'mapmexBatch_summary.mat'), 's');"
fi
report="printf('%d done, %d skipped, %d failed\n', sum(strcmp({s.status}, 'done')), sum(strcmp({s.status}, 'skipped')), sum(strcmp({s.status}, 'failed')));
        for f = s(strcmp({s.status}, 'failed')), printf('failed: %s: %s %s\n', f.file, f.identifier, f.message); end
        exit(any(strcmp({s.status}, 'failed')));"
# One thread for image reading, as mapmexBatch's own workers have.
export OMP_NUM_THREADS=1 MAGICK_THREAD_LIMIT=1
exec octave-cli --no-gui --norc --no-history --no-window-system --eval "$setup $run $report"
