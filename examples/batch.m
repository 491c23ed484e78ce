function results = batch(images, processes)
%BATCH Run the mapmex pipeline over many images, several processes at once.
%   results = batch(images) runs the pipeline on every image of the cell
%   array images (real double matrices, or names of image files, read with
%   imread, an RGB image as the mean of its channels, and scaled to gray
%   values in [0, 1]) and returns a struct array
%   with one element per image:
%      levels    the pyramid: the image, then pyrHalve of each level until a
%                side is under 11
%      variance  windowVariance of the image with a 5-by-5 window
%      peaks     [mean, count, sum] = peakStats(variance, t), where t is half
%                the largest variance
%
%   results = batch(images, processes) uses that many Octave processes at
%   once, through parcellfun of the parallel package (pkg install -forge
%   parallel, or Debian's octave-parallel); the default is nproc(). With 1
%   it is a plain loop in this process, and the parallel package is not
%   needed. The mapmex modules are single-threaded and keep no state, so
%   processes are how many images run at once; the results are the same,
%   bit for bit, however many there are. The modules and this folder must be
%   on the path, which parcellfun hands to its processes.
%
%   r = batch(A), with A one matrix or one file name, runs the pipeline on
%   that image alone; the pipeline itself is batchPipeline, beside this file.
%
%   MATLAB has no parcellfun: run the loop with parfor instead,
%      parfor i = 1:numel(images), results(i) = batch(images{i}); end
%
%   Example (from the source tree, modules built with make):
%      addpath build/mex
%      addpath(fullfile(pwd, 'examples'), '-end')
%      images = arrayfun(@(s) rand(256 + s), 1:8, 'UniformOutput', false);
%      results = batch(images, 4);
%      [results.peaks]

  if isnumeric(images) || ischar(images)
    results = batchPipeline(images);
    return;
  end
  if nargin < 2
    processes = nproc();
  end
  if processes <= 1
    results = cellfun(@batch, images);
  else
    pkg('load', 'parallel');
    % A handle to this file's function: the processes find it on the path.
    parts = parcellfun(processes, @batch, images, 'UniformOutput', false, 'VerboseLevel', 0);
    results = [parts{:}];
  end
  results = reshape(results, size(images));
end
