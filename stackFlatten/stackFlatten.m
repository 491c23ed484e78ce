%STACKFLATTEN Gather the valid parts of a padded stack of maps into one column.
%   v = stackFlatten(stack, sizes) takes K maps of different sizes stored in
%   equal slots of a padded stack and returns their valid elements as one
%   column vector: all of map 1 column by column, each column top to bottom,
%   then all of map 2, and so on, with no gaps. Row k of the K-row table
%   sizes gives map k's rows (column 1) and columns (column 2); further
%   columns are ignored.
%
%   Every slot is shaped like map 1: R = fix(sizes(1,1)) rows by
%   C = fix(sizes(1,2)) columns, and slot k starts (k-1)*R*C elements into
%   the stack's data. An R-by-C-by-K array whose page k holds map k in its
%   top-left corner has this layout; the stack's own size is not read, so
%   pages larger than map 1 are not the slots: the levels 256, 128 and 64
%   of a pyramid in a 512x512x3 stack are read across the pages, and such a
%   call warns (mapmex:stackFlatten:pagesNotSlots). Pass the slots instead:
%      v = stackFlatten(st(1:256, 1:256, :), [256 256; 128 128; 64 64]);
%   Of each slot only the top-left fix(rows)-by-fix(cols) block is copied, and
%   every element arrives bit for bit (signed zeros, NaN payloads).
%
%   The length of v is the sum of fix(rows*cols) over the maps: the product
%   is truncated, not its factors, so fractional sizes can make v longer
%   than what is copied; the elements left over are 0 at the end of v. A map
%   with 0 rows or columns adds nothing, and the next map still starts at its
%   own slot. A table with no rows gives a 0-by-1 result.
%
%   Sizes must be finite and not negative, every map must fit its slot and
%   the stack must hold K*R*C elements; other calls are refused.
%
%   Ctrl-C stops a long call (near 2^31 values, 16 GiB, it takes seconds)
%   within about a second, in Octave and MATLAB, with the error
%   mapmex:stackFlatten:interrupted: no output, the inputs unchanged.
%
%   Example:
%      stack = reshape(1:12, 3, 2, 2);   % two 3-by-2 slots
%      v = stackFlatten(stack, [3 2; 2 2])'
%      % v =
%      %      1     2     3     4     5     6     7     8    10    11
%
%   See also binSpread, gridReshape.

function varargout = stackFlatten(varargin) %#ok<STOUT,INUSD>
  error('mapmex:stackFlatten:notBuilt', ...
        'the compiled stackFlatten module is not on the path: run mapmex_build, then addpath the folder it names');
end

%!demo
%! % Three maps of different sizes in 4-by-3 slots, gathered into one column.
%! stack = zeros(4, 3, 3);
%! stack(:, :, 1) = reshape(1:12, 4, 3);
%! stack(1:2, 1:2, 2) = [21 23; 22 24];
%! stack(1:3, 1, 3) = [31; 32; 33];
%! v = stackFlatten(stack, [4 3; 2 2; 3 1]);
%! printf('%d values: %s\n', numel(v), num2str(v'))
