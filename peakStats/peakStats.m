%PEAKSTATS Mean, count and sum of a map's interior local maxima.
%   [m, n, s] = peakStats(A, t) finds every interior element of the real
%   double map A (not in the first or last row or column) whose value v is
%   at least the threshold t and at least each of its four edge neighbours
%   (up, down, left, right; diagonals play no part), and returns their count
%   n, their sum s and the mean m = s/n. Only the first element of t is read.
%
%   All comparisons are non-strict, so ties count: every interior element of
%   a flat region at or above t is a peak. Border elements are never peaks
%   but serve as neighbours. A NaN is never a peak and keeps its neighbours
%   from being one; a NaN threshold gives no peaks. The peaks are summed row
%   by row, each row left to right. The mean is s/n only when s > 0, and 0
%   otherwise: with a negative threshold, negative peaks are still counted
%   and summed. A map with 2 or fewer rows or columns gives 0, 0, 0.
%   A plateau counts each of its interior elements, and a sum of 0 or below
%   gives the mean 0 even with peaks:
%      [m, n, s] = peakStats([0 0 0 0; 0 2 2 0; 0 0 0 0], 1)   % 2, 2, 4
%      A = -ones(3); A(2, 2) = -0.5;
%      [m, n, s] = peakStats(A, -1)      % 0, 1, -0.5: s <= 0 gives m = 0
%
%   [m, n, s, idx] = peakStats(A, t) also returns the peaks' places: idx
%   is an n-by-1 column of linear indices into A (counted from 1), in the
%   order in which their values are summed, row by row, so A(idx) are the
%   peak values and adding them one at a time in that order gives s, bit
%   for bit. [r, c] = ind2sub(size(A), idx) gives rows and columns; sort(idx)
%   gives the order of find. idx is computed only when asked for.
%
%   Ctrl-C stops a long call (a map of many millions of elements) within
%   about a second, with the error mapmex:peakStats:interrupted and no
%   output; A is left as it was.
%
%   A is only read. Both inputs must be real, full double arrays, and A a
%   matrix: a map with pages (M-by-N-by-3) is refused, not read as M-by-3N.
%   Take it one page at a time:
%      for p = 1:size(A, 3), [m(p), n(p), s(p)] = peakStats(A(:, :, p), t); end
%
%   Example:
%      A = ones(3); A(2, 2) = 5;
%      [m, n, s] = peakStats(A, 2)
%      % m = 5
%      % n = 1
%      % s = 5
%      B = [0 0 0 0; 0 3 1 0; 0 2 4 0; 0 0 0 0];
%      [m, n, s, idx] = peakStats(B, 1);
%      idx.'
%      % ans =
%      %     6    11
%
%   See also windowVariance, pyrHalve.

function varargout = peakStats(varargin) %#ok<STOUT,INUSD>
  error('mapmex:peakStats:notBuilt', ...
        'the compiled peakStats module is not on the path: run mapmex_build, then addpath the folder it names');
end

%!demo
%! % Interior local maxima of a bumpy surface, growing from left to right,
%! % at or above three thresholds.
%! [x, y] = meshgrid(linspace(0, 6 * pi, 90));
%! A = sin(x) .* cos(y) .* (x / (6 * pi));
%! for t = [0, 0.5, 0.9]
%!   [m, n, s] = peakStats(A, t);
%!   printf('threshold %.1f: %d peaks, mean %.4f, sum %.4f\n', t, n, m, s);
%! end
