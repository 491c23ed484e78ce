%SUMTOONE Divide every column of a matrix, in place, by its sum.
%   sumToOne(A) replaces each element of A by the element divided by the
%   sum of its column. Each column's sum is taken first, adding its
%   elements in row order starting from 0, before any of them changes; each
%   element is then divided by it (a true division, rounded to double).
%   Afterwards every column sums to one within double precision, not
%   necessarily exactly.
%
%   A column whose sum is zero, Inf or NaN is divided by it all the same:
%   [1; -1] becomes [Inf; -Inf], a column of zeros or one holding a NaN
%   becomes all NaN, and with an Inf in a column its finite elements become
%   zeros and the Inf a NaN. In a single row every finite non-zero element
%   becomes 1. An empty matrix is left as it is.
%
%   sumToOne returns nothing: it changes A in place. Every variable that
%   shares A's data changes with it, and so can a constant written in the
%   code (A = [1 3]) whose data A still shares, which then holds the new
%   values the next time that line runs: give A a matrix of its own when
%   only A should change. In Octave a range such as 1:3 holds no data of
%   its own and is not changed. Requesting an output is an error; a refused
%   call leaves A unchanged. A must be a real, full double array.
%
%   Example:
%      A = magic(2);       % [4 3; 1 2], a matrix of its own
%      B = A;              % B shares A's data
%      sumToOne(A);
%      B                   % A and B both changed
%      % B =
%      %      0.8000    0.6000
%      %      0.2000    0.4000
%
%   See also pairLinks.

function sumToOne(varargin) %#ok<INUSD>
  error('mapmex:sumToOne:notBuilt', ...
        'the compiled sumToOne module is not on the path: run mapmex_build, then addpath the folder it names');
end

%!demo
%! % Every column of a count matrix becomes a distribution, in place.
%! P = [2 0 1; 1 3 1; 1 1 2];
%! sumToOne(P);
%! disp(P)
%! disp(sum(P, 1))
