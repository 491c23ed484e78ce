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

%!test  # a flat image: levels halved (floor) until a side is under 11, no variance, every interior element a peak
%! r = mapmexBatchPipeline(0.5 * ones(45, 23));
%! assert(fieldnames(r), {'levels'; 'variance'; 'peaks'});
%! assert(cellfun(@size, r.levels, 'UniformOutput', false), {[45 23], [22 11], [11 5]});
%! assert(r.levels{1}, 0.5 * ones(45, 23));
%! assert(r.variance, zeros(45, 23));
%! assert(r.peaks, [0, 43 * 21, 0]);   % the sum is 0, so the mean is 0

%!test  # an image under 11 on a side is its own pyramid
%! r = mapmexBatchPipeline(ones(10, 40));
%! assert(numel(r.levels), 1);
