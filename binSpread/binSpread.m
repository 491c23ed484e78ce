%BINSPREAD Histogram of values, each shared equally among its listed bins.
%   totals = binSpread(values, table, B) returns the B-by-1 column of bin
%   totals. values holds K values in its first K elements, K being its row
%   count. Row k of table belongs to value k: column 1 is ignored, column 2
%   holds the bin count c = fix(table(k, 2)), and columns 3 to 2+c the bins,
%   as offsets counted from 0 (0 is totals(1), B-1 is totals(B)), each
%   truncated with fix. Columns past 2+c are not read.
%
%   Each value with c >= 1 is divided once by c (a count of 2.9 divides by
%   2) and that share is added to each of its bins; a bin listed twice gets
%   two shares. Every total starts from +0 and adds its shares one at a time,
%   values in order and each value's bins in order, in double precision, so
%   the rounding is fixed. A count below 1 adds nothing. NaN values turn
%   their bins into NaN; +Inf and -Inf meeting in one bin give NaN.
%
%   B must not be negative, table must hold every entry that is read (its
%   column stride is K) and every bin read must lie from 0 to B-1; other
%   calls are refused. A table of several columns whose row count is not K
%   is read across its rows, and a row of values gives K = 1: such calls
%   warn (mapmex:binSpread:tableRowsNotValues, rowOfValues). Pass values as
%   a column, values(:), with one table row each.
%
%   Ctrl-C stops a long call (a table near 2^31 elements, 16 GiB, takes
%   seconds to check and to spread) within about a second, in Octave and
%   MATLAB, with the error mapmex:binSpread:interrupted: no output, the
%   inputs unchanged.
%
%   Example:
%      totals = binSpread([4; 6], [0 2 0 1 0; 0 3 1 2 3], 5)
%      % totals =
%      %      2
%      %      4
%      %      2
%      %      2
%      %      0
%
%   See also stackFlatten, gridReshape.

function varargout = binSpread(varargin) %#ok<STOUT,INUSD>
  error('mapmex:binSpread:notBuilt', ...
        'the compiled binSpread module is not on the path: run mapmex_build, then addpath the folder it names');
end

%!demo
%! % A histogram of 1000 values in 10 bins: one bin per value, count 1.
%! x = mod((1:1000)' * 0.618034, 1);
%! table = [zeros(1000, 1), ones(1000, 1), floor(10 * x)];
%! totals = binSpread(ones(1000, 1), table, 10);
%! disp(totals')
%! % Value 6 shared by bins 0, 2 and 2: bin 2 gets two shares.
%! disp(binSpread(6, [0 3 0 2 2], 3)')
