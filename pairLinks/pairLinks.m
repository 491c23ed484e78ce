%PAIRLINKS Weights of all ordered node pairs, in a copy of a target or in place.
%   W = pairLinks(VALUES, FACTORS, W0, RULE) gives every ordered pair of the
%   n nodes a weight and returns the weights in W(r, c), for the row node r
%   and the column node c: W is a copy of W0 with the weights in it, and no
%   input changes. W0 = [] gives a fresh n-by-n target of zeros. VALUES
%   holds one value per node, v(r), as a column: n is its row count, and
%   only its first column is used. FACTORS holds one factor per pair,
%   F(r, c). RULE is a number, truncated toward zero, that selects:
%      1   W(r, c) = F(r, c) * v(r)
%      2   W(r, c) = abs(v(r) - v(c)) * F(r, c)
%      3   W(r, c) = abs(log(v(r) / v(c))) * F(r, c)
%      4   W(r, c) = F(r, c) / (abs(v(r) - v(c)) + 1e-12)
%   each operation rounded to double in the order written. Any other rule
%   code (0, 5, -3, 0.7, NaN, ...) writes nothing: W is W0's copy. Every
%   pair is computed, the diagonal included, with no symmetry shortcut;
%   division by zero, log of zero or of a negative number, Inf and NaN give
%   the IEEE 754 results (rule 4 gives F(r, c) / 1e-12 for equal values,
%   not Inf).
%
%   Rule 3's log is the correctly rounded natural logarithm, the double
%   nearest to the exact value, computed by the module itself: it gives the
%   same bits on every platform, and it differs in the last bit from the
%   platform's own log (Octave's or MATLAB's), deliberately, for about one
%   pair in 1,100 on values from photographs (fewer where values repeat).
%
%   W0 is addressed as an n-by-n matrix whatever its own shape, and must
%   hold at least n*n elements (unless it is [] in the form above); FACTORS
%   too. A row of values (it gives n = 1), or FACTORS or W0 of another shape
%   than n-by-n, is read as said but rarely meant: such a call warns, with
%   mapmex:pairLinks:rowOfValues, factorsNotSquare or targetNotSquare;
%   warning('off', id) silences one.
%
%   As a statement, pairLinks(VALUES, FACTORS, W, RULE) returns nothing and
%   writes the same bits into W in place (W = [] is refused there): it
%   writes into W's data, and every variable that shares that data changes
%   with it (B = W taken before the call, a column slice of a matrix, the
%   caller's variable passed to a function, struct fields, cell contents,
%   globals), and so can a constant written in the code (W = [0 0; 0 0])
%   whose data W still shares, which then holds the weights the next time
%   that line runs: use it only where the in-place update is wanted, on a
%   matrix of W's own, e.g. from zeros(n):
%      W = zeros(2); B = W;                % B shares W's data
%      pairLinks([1; 3], [1 2; 3 4], W, 2);
%      B                                   % W and B both hold the weights
%
%   Ctrl-C stops the value form within about a second, in Octave and
%   MATLAB, with the error mapmex:pairLinks:interrupted: no output, and no
%   input changed (rule 3 at n = 10000 takes about a second, at n = 46340
%   about half a minute; Octave 7 to 10 first make a large result
%   themselves, and a Ctrl-C then is answered once it is made). The
%   statement form cannot stop half way without leaving W half written, so
%   Ctrl-C waits for its end: use the value form for a call you may want to
%   stop.
%
%   Passing the same matrix as FACTORS and W is fine: each factor is read
%   before its weight replaces it. Otherwise W must not share data with
%   VALUES or FACTORS (in Octave, X(2:end) and its reshapes share X's
%   data): such a call is refused, in either form, as are calls that would
%   read or write outside the arrays and more than one output; a refused
%   call leaves W unchanged. All inputs must be real, full double arrays.
%
%   Example:
%      W = pairLinks([1; 3], [1 2; 3 4], [], 2)
%      % W =
%      %      0     4
%      %      6     0
%
%   See also sumToOne.

function varargout = pairLinks(varargin) %#ok<STOUT,INUSD>
  error('mapmex:pairLinks:notBuilt', ...
        'the compiled pairLinks module is not on the path: run mapmex_build, then addpath the folder it names');
end

%!demo
%! % Rule 2: |v(r) - v(c)| * F(r, c), in a fresh 3-by-3 target.
%! v = [1; 4; 9];
%! W = pairLinks(v, ones(3), [], 2);
%! disp(W)
%! % Rule 1, as a statement, into W in place: F(r, c) * v(r).
%! pairLinks(v, [1 2 3; 4 5 6; 7 8 9], W, 1);
%! disp(W)
