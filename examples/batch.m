function summary = batch(images, outdir, processes)
%BATCH Run the mapmex pipeline over a folder or a list of image files.
%   summary = batch(images, outdir) runs mapmexBatchPipeline (a pyramid, a
%   variance map and its peak statistics) on every image file of the cell
%   array images, or of the folder images, in as many processes as the
%   machine has cores, writes each image's results to outdir/<name>.mat and
%   returns one summary row per file. It is mapmexBatch with its defaults:
%   see help mapmexBatch for the options (shards for a cluster, a pipeline
%   of one's own, progress) and examples/slurm_batch.sh for a SLURM job array.
%
%   summary = batch(images, outdir, processes) uses that many processes; 0
%   or 1 is the plain loop in this process.
%
%   Example (from the source tree, modules built with make):
%      addpath build/mex
%      addpath(fullfile(pwd, 'examples'))
%      summary = batch('photos', 'results', 4);
%      vertcat(summary.peaks)                       % [mean, count, sum], a row per image
%      r = load(summary(1).output)                  % levels, variance, peaks of the first
%
%   See also mapmexBatch, mapmexBatchPipeline.

  options = {};
  if nargin >= 3
    options = {'processes', processes};
  end
  summary = mapmexBatch(images, outdir, options{:});
end
