function r = mapmexBatchPipeline(A)
%MAPMEXBATCHPIPELINE The pipeline mapmexBatch runs on each image by default.
%   r = mapmexBatchPipeline(A) runs it on the real double matrix A (gray
%   values, as mapmexBatch reads them) and returns a struct with:
%      levels    the pyramid: A, then pyrHalve of each level until a side is
%                under 11
%      variance  windowVariance(A, 5)
%      peaks     [mean, count, sum] = peakStats(variance, t), where t is half
%                the largest variance
%
%   Example:
%      r = mapmexBatchPipeline(rand(64));
%      r.peaks
%
%   See also mapmexBatch, pyrHalve, windowVariance, peakStats.

  levels = {A};
  while min(size(levels{end})) >= 11
    levels{end + 1} = pyrHalve(levels{end});
  end
  V = windowVariance(A, 5);
  [m, n, s] = peakStats(V, max(V(:)) / 2);
  r = struct('levels', {levels}, 'variance', V, 'peaks', [m, n, s]);
end
