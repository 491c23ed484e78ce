%WINDOWVARIANCE Local variance map over a square window clipped to the image.
%   V = windowVariance(A, w) returns, for every element of the real double
%   image A, the population variance of the values in the square window of
%   side 2h+1 centred on it, where h = fix(w)/2 rounded toward zero (the
%   fraction of w is dropped first, then the integer is halved). V has A's
%   size. Only the first element of w is read.
%
%   Each window is summed column by column, each column top to bottom, into
%   S1 (the values), S2 (their squares) and K (how many there are); then
%   m = S1/K, p = (K*m)*m and V = (S2 - p)/K, in that order. The variance
%   is not clamped, so rounding can leave tiny negative values where the
%   window is flat or nearly so (-1.97e-16 on a constant 0.7 image,
%   -4.9e-16 on a photograph at w = 3): take max(V, 0) before sqrt, as in
%      S = sqrt(max(windowVariance(A, w), 0));   % local standard deviation
%
%   At the borders the window is clipped to the image: positions outside it
%   are skipped, with no padding, so border elements use fewer values.
%   An even width w gives the window of side w + 1: w = 2 gives the 3-by-3
%   window, as w = 3 does, and widths 4 and 5 the same 5-by-5 window.
%   -2 < w < 2 gives h = 0, so every element whose square is finite gives 0
%   (others give NaN); w <= -2 gives an all-zero map. A width that is NaN,
%   infinite or beyond the 32-bit range is refused
%   (mapmex:windowVariance:badSize). A NaN in a window makes that element
%   NaN.
%
%   Every window is summed afresh from A, (2h+1)^2 values for an element
%   away from the borders, so the time grows with the square of the width:
%   on a 1024-by-1024 image w = 5 takes about 3 ms and w = 201 about 2.8 s
%   (2.6 GHz AMD EPYC, one thread, AVX-512; the README has more widths). In
%   return no sums are carried from one element to the next: the bits of
%   each element depend only on the values in its own window, never on the
%   rest of the image.
%
%   A is only read. Both inputs must be real, full double arrays, and A a
%   matrix: an image with pages (an RGB image, M-by-N-by-3) is refused,
%   not read as M-by-3N. Take it one page at a time:
%      for p = 1:size(A, 3), V(:, :, p) = windowVariance(A(:, :, p), w); end
%
%   Example:
%      V = windowVariance([1 2 3; 4 5 6; 7 8 9], 3);
%      V * 12
%      % ans =
%      %     30    35    30
%      %     75    80    75
%      %     30    35    30
%
%   See also peakStats, pyrHalve.

function varargout = windowVariance(varargin) %#ok<STOUT,INUSD>
  error('mapmex:windowVariance:notBuilt', ...
        'the compiled windowVariance module is not on the path: run mapmex_build, then addpath the folder it names');
end

%!demo
%! % Variance in 5-by-5 windows: flat regions give 0, an edge stands out.
%! A = [zeros(8, 4), ones(8, 4)];
%! V = windowVariance(A, 5);
%! disp(V(4:5, :))
%! % Windows are clipped at the borders: the corner sees a 3-by-3 block.
%! windowVariance(magic(4), 5)(1, 1) == var(magic(4)(1:3, 1:3)(:), 1)
