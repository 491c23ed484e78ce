%PYRHALVE Next, coarser level of an image pyramid (six-tap low-pass, halved).
%   B = pyrHalve(A) low-pass filters the real double image A with the
%   binomial six-tap kernel [1 5 10 10 5 1]/32 and keeps one sample per pair
%   of rows and of columns. An M-by-N image gives a floor(M/2)-by-floor(N/2)
%   image. Output (k, l) lies midway between input rows 2k-1, 2k and columns
%   2l-1, 2l (counted from 1).
%
%   The columns are halved first, then the rows; the image passes through
%   single precision, so B holds only single-precision values widened to
%   double (double(single(B)) is B), and values beyond single's range
%   (about 3.4e38) become Inf: pyrHalve(1e39 * rand(20)) is all Inf. Scale
%   such an image into range first.
%   At the borders the taps that fall outside the image are dropped and the
%   remaining weights divided by their own sum (26 or 31 instead of 32).
%
%   The arithmetic, to the bit (indices from 1). A is rounded to single
%   precision (to nearest, ties to even). Each of its rows is then a line
%   x(1), ..., x(n) of n = N samples, which gives h = floor(n/2) outputs:
%      y(1)            = (10*(x(1)+x(2)) + 5*x(3) + x(4)) / 26
%      y(k), 1 < k < h = (5*(x(2k-2)+x(2k+1)) + 10*(x(2k-1)+x(2k)) + (x(2k-3)+x(2k+2))) / 32
%      y(h), n odd     = (5*(x(n-3)+x(n)) + 10*(x(n-2)+x(n-1)) + x(n-4)) / 31
%      y(h), n even    = (x(n-3) + 5*x(n-2) + 10*(x(n-1)+x(n))) / 26
%   Each sum in inner brackets, a pair of samples of equal weight, is added
%   in single precision. Every pair sum and every lone sample is widened
%   exactly to double and multiplied by its weight in double; the three
%   terms are added in double, left to right as written; the sum is
%   divided by 32, 26 or 31 in double, and the quotient is rounded to single
%   precision. This x pass gives an M-by-floor(N/2) single-precision image,
%   whose columns, lines of n = M samples, then go through the same rule
%   (the y pass), giving floor(M/2)-by-floor(N/2); that is widened exactly
%   to double. In Octave, for a line x held as a single column and with
%   d = @double, the interior outputs are
%      k = (2:h-1)';
%      y(k) = single((5*d(x(2*k-2) + x(2*k+1)) + 10*d(x(2*k-1) + x(2*k)) ...
%                     + d(x(2*k-3) + x(2*k+2))) / 32);
%   and the first and last outputs follow their lines of the table alike.
%
%   Images with fewer than 11 rows or fewer than 11 columns are not filtered:
%   B is then an exact copy of A, bit for bit, with the same size. A loop
%   that builds a pyramid must therefore stop by its own test, as pyrHalve
%   of a small image returns that image again: while min(size(A)) > 1
%   never ends, since A stops shrinking at under 11 rows or columns. Stop
%   at 11:
%      levels = {A};
%      while min(size(A)) >= 11         % not > 1: that loop never ends
%        A = pyrHalve(A);
%        levels{end + 1} = A;
%      end
%
%   A is only read. It must be a real, full double matrix: an image with
%   pages (an RGB image, M-by-N-by-3) is refused, not read as M-by-3N.
%   Halve it one page at a time:
%      for p = 1:size(A, 3), B(:, :, p) = pyrHalve(A(:, :, p)); end
%
%   Ctrl-C stops a long call (near 2^31 elements, 16 GiB, it takes
%   seconds) within about a second, in Octave and MATLAB, with the error
%   mapmex:pyrHalve:interrupted: no output, A unchanged.
%
%   Example:
%      A = zeros(12); A(5, 5) = 1;
%      B = pyrHalve(A);          % 6-by-6
%      B(2:4, 2:4) * 1024
%      % ans =
%      %     25    50     5
%      %     50   100    10
%      %      5    10     1
%
%   See also windowVariance, peakStats.

function varargout = pyrHalve(varargin) %#ok<STOUT,INUSD>
  error('mapmex:pyrHalve:notBuilt', ...
        'the compiled pyrHalve module is not on the path: run mapmex_build, then addpath the folder it names');
end

%!demo
%! % A pyramid of a 200-by-300 scene, level by level, until a side is under 11.
%! [x, y] = meshgrid(linspace(0, 1, 300), linspace(0, 1, 200));
%! A = double(hypot(x - 0.5, y - 0.5) < 0.3) + 0.1 * sin(40 * x);
%! levels = {A};
%! while min(size(A)) >= 11
%!   A = pyrHalve(A);
%!   levels{end + 1} = A;
%! end
%! for k = 1:numel(levels)
%!   printf('level %d: %3d x %-3d  mean %.4f\n', k - 1, rows(levels{k}), columns(levels{k}), mean(levels{k}(:)));
%! end
%! % The last level is under 11 rows: pyrHalve would return it unchanged.
%! isequal(pyrHalve(levels{end}), levels{end})
