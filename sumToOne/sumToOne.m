%SUMTOONE Divide every column of a matrix by its sum, in a copy or in place.
%   B = sumToOne(A) returns A with each element divided by the sum of its
%   column, with A's dimensions, and changes nothing else. Each column's sum
%   is taken first, adding its elements in row order starting from 0; each
%   element is then divided by it (a true division, rounded to double).
%   Afterwards every column sums to one within double precision, not
%   necessarily exactly. sumToOne takes no dimension: sumToOne(A, 2) warns
%   (mapmex:sumToOne:extraInputs) and still scales the columns; for rows,
%   take sumToOne(A.').'.
%
%   A column whose sum is zero, Inf or NaN is divided by it all the same:
%   [1; -1] becomes [Inf; -Inf], a column of zeros or one holding a NaN
%   becomes all NaN, and with an Inf in a column its finite elements become
%   zeros and the Inf a NaN. In a single row every finite non-zero element
%   becomes 1. An empty matrix is returned as it is.
%
%   As a statement, sumToOne(A) returns nothing and writes the same bits
%   into A in place, into A's data: every variable that shares that data
%   changes with it (B = A taken before the call; a column slice,
%   col = M(:, 2), changes M), as do the caller's variable passed to a
%   function, struct fields, cell contents and globals, and a constant
%   written in the code (A = [2 6; 2 2]) whose data A still shares, which
%   then holds the new values the next time that line runs: use it only
%   where the in-place update is wanted, on a matrix of A's own:
%      A = magic(2);       % [4 3; 1 2], a matrix of its own
%      B = A;              % B shares A's data
%      sumToOne(A);        % A and B both changed
%   Ctrl-C stops B = sumToOne(A) within about a second, in Octave and
%   MATLAB, with the error mapmex:sumToOne:interrupted: no output, A
%   unchanged (a call of 2^31 elements, 16 GiB, runs for seconds; Octave 7
%   to 10 first make a large result themselves, and a Ctrl-C then is
%   answered once it is made). The statement form cannot stop half way
%   without leaving A half scaled, so Ctrl-C waits for its end: use the
%   value form for a call you may want to stop.
%
%   In Octave a range (1:3) or a diagonal matrix (eye(3)) holds no data of
%   its own: only a temporary copy changes. A refused call leaves A
%   unchanged. A must be a real, full double array; an N-D array is scaled
%   column by column, as A(:, :) would be. More than one output is an
%   error.
%
%   Example:
%      B = sumToOne([4 3; 1 2])
%      % B =
%      %      0.8000    0.6000
%      %      0.2000    0.4000
%
%   See also pairLinks.

function varargout = sumToOne(varargin) %#ok<STOUT,INUSD>
  error('mapmex:sumToOne:notBuilt', ...
        'the compiled sumToOne module is not on the path: run mapmex_build, then addpath the folder it names');
end

%!demo
%! % Every column of a count matrix becomes a distribution.
%! counts = [2 0 1; 1 3 1; 1 1 2];
%! P = sumToOne(counts);
%! disp(P)
%! disp(sum(P, 1))
