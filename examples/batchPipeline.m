function r = batchPipeline(A)
%BATCHPIPELINE The pipeline batch runs on one image.
%   r = batchPipeline(A) runs it on A, one real double matrix or the name of
%   one image file (read with imread; an RGB image becomes the mean of its
%   three channels, and the values are scaled to gray values in [0, 1]),
%   and returns the struct of levels, variance and peaks that help batch
%   describes.
%
%   batch calls it for each image, in one process or in several; it is a
%   file of its own so that a check can run the same pipeline in a plain
%   loop and compare.
%
%   See also batch, pyrHalve, windowVariance, peakStats.

  if ischar(A)
    A = double(imread(A));
    if ndims(A) == 3
      A = mean(A, 3);
    end
    A = A / max(max(A(:)), 1);
  end
  levels = {A};
  while min(size(levels{end})) >= 11
    levels{end + 1} = pyrHalve(levels{end});
  end
  V = windowVariance(A, 5);
  [m, n, s] = peakStats(V, max(V(:)) / 2);
  r = struct('levels', {levels}, 'variance', V, 'peaks', [m, n, s]);
end
