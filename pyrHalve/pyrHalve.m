%PYRHALVE Next, coarser level of an image pyramid (six-tap low-pass, halved).
%   B = pyrHalve(A) low-pass filters the real double image A with the
%   binomial six-tap kernel [1 5 10 10 5 1]/32 and keeps one sample per pair
%   of rows and of columns. An M-by-N image gives a floor(M/2)-by-floor(N/2)
%   image. Output (k, l) lies midway between input rows 2k-1, 2k and columns
%   2l-1, 2l (counted from 1).
%
%   The columns are halved first, then the rows; the image passes through
%   single precision, so B holds single-precision values widened to double.
%   At the borders the taps that fall outside the image are dropped and the
%   remaining weights divided by their own sum (26 or 31 instead of 32).
%
%   Images with fewer than 11 rows or fewer than 11 columns are not filtered:
%   B is then an exact copy of A, bit for bit, with the same size.
%
%   A is only read. It must be a real, full double array.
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
